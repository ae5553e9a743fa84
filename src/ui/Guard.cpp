#include "ui/Guard.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "ui/Prompts.h"

#include <exception>

namespace vt {

QString describeCurrentException()
{
    try {
        throw;
    } catch (const db::DbError& e) {
        // A known cause in Turkish first, the driver's own text under it.
        return e.userText();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Beklenmeyen hata.");
    }
}

bool guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const db::DbError& e) {
        // The user gave up waiting for the server: told already, nothing to show.
        if (e.isCancelled()) {
            qCInfo(lcDatabase, "İşlem bırakıldı: %s", qUtf8Printable(e.message()));
            return false;
        }
        const QString text = e.userText();
        qCWarning(lcDatabase, "Hata kutusu: %s", qUtf8Printable(text));
        Prompts::instance().message(parent, text, applicationTitle(), PromptIcon::Error, PromptButton::Ok);
        return false;
    } catch (...) {
        const QString text = describeCurrentException();
        qCWarning(lcDatabase, "Hata kutusu: %s", qUtf8Printable(text));
        Prompts::instance().message(parent, text, applicationTitle(), PromptIcon::Error, PromptButton::Ok);
        return false;
    }
}

} // namespace vt
