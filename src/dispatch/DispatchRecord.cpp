#include "dispatch/DispatchRecord.h"

namespace vt::dispatch {
} // namespace vt::dispatch
