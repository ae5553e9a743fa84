#pragma once

#include <QFlags>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace vt {

enum class PromptIcon { None, Information, Warning, Error, Question };

// Retry and Exit read "Tekrar Dene" and "Çıkış".
enum class PromptButton { None = 0x0, Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8, Retry = 0x10, Exit = 0x20 };
Q_DECLARE_FLAGS(PromptButtons, PromptButton)

// Fixed titles of the program's message boxes.
namespace titles {
inline const QString error = QStringLiteral("Hata");
inline const QString confirm = QStringLiteral("Onay");
inline const QString success = QStringLiteral("İşlem Başarılı");
inline const QString failure = QStringLiteral("İşlem Başarısız");
inline const QString warning = QStringLiteral("Uyarı");
inline const QString info = QStringLiteral("Bilgi");
inline const QString noPermission = QStringLiteral("İzin Yok");
inline const QString noRight = QStringLiteral("Yetki Yok");
} // namespace titles

// The title of plain boxes that carry no title of their own.
QString applicationTitle();

// The width a window needs so that the window manager's title bar shows its
// whole title: the title in bold beside the window icon and the title-bar
// buttons. Message boxes and small dialogs are at least this wide.
int titleBarWidth(const QString& title);

// The one seam for every modal interaction: message boxes, questions, modal
// dialogs, the text-input box, file and print dialogs. Windows call
// Prompts::instance(); tests install a scripted double that checks every prompt.
class Prompts {
public:
    virtual ~Prompts();

    // A message box; returns the button that closed it.
    virtual PromptButton message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                                 PromptButtons buttons, PromptButton defaultButton = PromptButton::None) = 0;

    // Runs a dialog modally; returns QDialog::exec()'s result.
    virtual int execDialog(QDialog& dialog) = 0;

    // The text-input box; nothing when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& label,
                                             const QString& text) = 0;

    // Save and open dialogs. `filter` is "Description|*.ext" (several pairs joined
    // by '|'). An empty result means the dialog was cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& fileName = {}) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter) = 0;

    // The print dialog for `printer`; true when the user chose to print.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;

    // Convenience forms over message(). Work on another thread may call them:
    // the box is shown on the UI thread while the caller waits.
    void error(QWidget* parent, const QString& text); // "Hata", error icon, OK
    void information(QWidget* parent, const QString& text, const QString& title);
    void warning(QWidget* parent, const QString& text, const QString& title);
    bool confirm(QWidget* parent, const QString& text); // "Onay", Yes/No
    void plain(QWidget* parent, const QString& text); // application title, no icon, OK

    static Prompts& instance();
    // Installs `prompts` (not owned) for the whole program; nullptr restores the
    // real dialogs. Returns the previous one.
    static Prompts* install(Prompts* prompts);
};

// The real dialogs (Qt's message boxes and file dialogs).
class WidgetPrompts final : public Prompts {
public:
    PromptButton message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons, PromptButton defaultButton) override;
    int execDialog(QDialog& dialog) override;
    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& label,
                                     const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& fileName) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
};

// "Adobe Pdf Dosyaları|*.pdf" -> "Adobe Pdf Dosyaları (*.pdf)" (pairs become ";;"-joined).
QString toQtFileFilter(const QString& filter);

} // namespace vt

Q_DECLARE_OPERATORS_FOR_FLAGS(vt::PromptButtons)
