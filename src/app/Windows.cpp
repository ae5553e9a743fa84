#include "app/Windows.h"

#include "app/DataModule.h"
#include "app/FAyarlar.h"
#include "app/MainForm.h"
#include "app/ReportWindows.h"
#include "dispatch/FSipGonder.h"
#include "masterdata/FSubeler.h"
#include "masterdata/FTedarikciler.h"
#include "masterdata/FUrunListe.h"
#include "orders/FYeniSiparis.h"

#include <memory>

namespace vt {

// Each window is created with the main window's business connection
// (main.data()) and reads who is logged in from main.CurrentLogin().
void RegisterWindows(TMain& main)
{
    // "Şube Tanımları": the branches window.
    main.setWindowFactory(TMain::WindowKind::Subeler,
                          [](TMain& m) -> EmbeddedWindow* { return new masterdata::TSubeler(m.data()); });

    // "Tedarikçi Tanımları": the suppliers window.
    main.setWindowFactory(TMain::WindowKind::Tedarikciler,
                          [](TMain& m) -> EmbeddedWindow* { return new masterdata::TTedarikciler(m.data()); });

    // "Stok Tanımları": the products window.
    main.setWindowFactory(TMain::WindowKind::UrunListe,
                          [](TMain& m) -> EmbeddedWindow* { return new masterdata::TUrunListe(m.data()); });

    // "Sipariş Oluştur": the order entry window.
    main.setWindowFactory(TMain::WindowKind::YeniSiparis, [](TMain& m) -> EmbeddedWindow* {
        auto* window = new orders::TYeniSiparis(m.data(), m.business(), m.CurrentLogin());
        // Its countdown to the cut-off also in the status bar, while it is open.
        QObject::connect(window, &orders::TYeniSiparis::cutOffNoticeChanged, &m, &TMain::showCutOffNotice);
        QObject::connect(window, &QObject::destroyed, &m, [&m] { m.showCutOffNotice(QString(), false); });
        return window;
    });

    // "Sipariş Yönetimi": the dispatch window. Its runs work on connections of
    // their own, opened on the run's thread.
    main.setWindowFactory(TMain::WindowKind::SipGonder, [](TMain& m) -> EmbeddedWindow* {
        auto* window = new dispatch::TSipGonder(m.data(), m.business(),
                                                [](const QString& name) { return Dm().openConnection(name); });
        window->setUser(m.CurrentLogin().UserName);
        return window;
    });

    // The three analysis reports, from their own library (ReportWindows.h).
    const auto report = [](ReportKind kind) {
        return [kind](TMain& m) -> EmbeddedWindow* {
            return CreateReportWindow(kind, m.data(), m.business(), m.CurrentLogin());
        };
    };
    main.setWindowFactory(TMain::WindowKind::UrunAnaliz, report(ReportKind::Urun));
    main.setWindowFactory(TMain::WindowKind::SubeAnaliz, report(ReportKind::Sube));
    main.setWindowFactory(TMain::WindowKind::TedarikciAnaliz, report(ReportKind::Tedarikci));

    // "Ayarlar": the settings dialog.
    main.setSettingsFactory([](TMain& m) -> QDialog* {
        auto dialog = std::make_unique<TAyarlar>(m.business(), &m);
        dialog->FormCreate();
        return dialog.release();
    });

    Q_UNUSED(main)
}

} // namespace vt
