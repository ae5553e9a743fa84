#pragma once

#include <QString>

#include <optional>

namespace vt::masterdata {

// A text column as the editors and the save checks see it.
struct TextField {
    QString caption; // how a message names it: "Şube adı"
    int maxLength = 0; // characters of the column (UTF-16 units, as nvarchar counts them)
    bool multiLine = false; // line breaks belong to the text (memos)
    bool secret = false; // messages never show its characters
};

// The columns users type into. NOTLAR is nvarchar(max) on the server; the note
// is bounded all the same, by what the grids and the order sheet can show.
namespace fields {
inline const TextField branchName{QStringLiteral("Şube adı"), 200};
inline const TextField userName{QStringLiteral("Kullanıcı adı"), 50};
// 150 characters encode to the 200 of KULLANICILAR.PASSW.
inline const TextField userPassword{QStringLiteral("Program şifresi"), 150, false, true};
inline const TextField productName{QStringLiteral("Ürün adı"), 250};
inline const TextField department{QStringLiteral("Departman adı"), 100};
inline const TextField supplierTitle{QStringLiteral("Tedarikçi ünvanı"), 500};
inline const TextField mail{QStringLiteral("E-posta adresi"), 500};
inline const TextField mail2{QStringLiteral("E-posta adresi 2"), 500};
// Stored with CR LF line ends.
inline const TextField address{QStringLiteral("Açık adres"), 500, true};
inline const TextField orderNumber{QStringLiteral("Fiş numarası"), 100};
inline const TextField orderNote{QStringLiteral("Sipariş notu"), 4000, true};
inline const TextField smsUser{QStringLiteral("Sms kullanıcı adı"), 50};
inline const TextField smsPassword{QStringLiteral("Sms şifresi"), 50, false, true};
inline const TextField mailUser{QStringLiteral("Mail kullanıcı adı"), 50};
inline const TextField mailPassword{QStringLiteral("Mail şifresi"), 50, false, true};
inline const TextField smtpHost{QStringLiteral("Smtp adresi"), 50};
} // namespace fields

// Position (UTF-16 index) of the first character that a list would not show as
// it is: control characters (NUL, tab, escape; line breaks outside memos),
// format characters (right-to-left and other direction overrides, zero-width
// characters, the byte-order mark), line and paragraph separators, lone
// surrogates and non-characters. A zero-width joiner inside an emoji sequence
// is part of the emoji and allowed. -1 when there is none.
qsizetype FirstUnprintable(const QString& text, bool multiLine);

// When a text is checked: as it is typed or pasted into its editor (a refused
// edit is undone whole, so there is nothing left to delete), or when it is saved.
enum class TextMoment { Entering, Saving };

// Why `text` cannot be stored in `field`, as the Turkish message the user reads
// (what is wrong and what to do); nothing when it can be stored as it is.
std::optional<QString> TextProblem(const TextField& field, const QString& text, TextMoment moment = TextMoment::Saving);

// The memo's text with its lines joined by CR LF, as multi-line columns hold it.
QString WithCrLf(const QString& plain);

// The proposed order number "<branch>-<user>-<n>" fitted into SIPARISNO.
// When the full form is too long, the branch and user part is cut and followed
// by "~" and eight hex digits of a hash of the whole part, so that the cut form
// stays the same for the same branch and user and differs between them; the
// count is always kept whole.
QString FitOrderNumber(const QString& branchText, const QString& userName, long long count);

// The stored GSM value (ten positions) of a number pasted into the GSM editor:
// digits with optional spaces, parentheses, dashes and dots between them, 10
// digits, or 7 without the area code. Nothing for anything else.
std::optional<QString> GsmFromPastedText(const QString& text);
// The message for a paste GsmFromPastedText refuses.
QString GsmPasteRefused();

} // namespace vt::masterdata
