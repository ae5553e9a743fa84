#pragma once

#include "db/Connection.h"
#include "db/Query.h"
#include "masterdata/Picked.h"
#include "masterdata/PickerBar.h"

#include <QString>

#include <optional>

namespace vt::masterdata {

// The supplier picker: every supplier; the user chooses one with "Seç", a double
// click or Enter. The creator reads the list (readList) and may place it on a
// supplier before showing. Reads, never writes.
class TTedSec : public PickerDialog {
    Q_OBJECT
public:
    explicit TTedSec(const db::Connection& data, QWidget* parent = nullptr);

    // Reads the suppliers afresh, on the first row.
    void readList();
    // Places the list on the first supplier titled exactly `title`; false (and
    // on the first row) when none is.
    bool placeOn(const QString& title);
    // The supplier of the current row.
    PickedSupplier current() const;
    // Wider than designed where the font needs it, so that "Gsm" is not cut off.
    void fitWidth();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // "Seç" with an empty list is "Vazgeç".
    void onSelectClicked() override;

private:
    db::Query* TedSecQuery = nullptr; // object name "TedSecQuery"

    // Enter in the list chooses its current supplier; true when the key was Enter (consumed).
    bool chooseOnEnter(QKeyEvent* event);
};

// The caller's side of the supplier picker: creates it on `parent`, reads the list,
// places it on the first supplier titled exactly `currentTitle` when that is not
// empty (else, or when none matches, on the first row), shows it. Nothing on Cancel.
std::optional<PickedSupplier> PickSupplier(QWidget* parent, const db::Connection& data,
                                           const QString& currentTitle = QString());

} // namespace vt::masterdata
