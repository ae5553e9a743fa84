#include "dispatch/RunSummary.h"

namespace vt::dispatch {
} // namespace vt::dispatch
