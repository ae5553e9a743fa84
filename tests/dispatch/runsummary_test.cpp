// "İletim Özeti" from hand-made run outcomes: the rows in the summary's order,
// the details of the selected supplier and their copy, the run's notes, and
// "resend only what failed", all by real clicks and keys.
#include "Find.h"
#include "OnScreen.h"

#include "dispatch/RunSummaryDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::dispatch;
using vt::test::child;

namespace {

// Builds one channel's attempt at a set moment with one set line, so a test passes only what it
// checks. The arguments are stored as given: nothing here ties kind or reason to accepted, and the
// dry-run case relies on that by passing accepted false with kind None.
ChannelAttempt attempt(Channel channel, const QStringList& to, bool accepted, FailureKind kind = FailureKind::None,
                       const QString& reason = {}, const QString& technical = {}, const QString& code = {})
{
    ChannelAttempt a;
    a.channel = channel;
    a.recipients = to;
    a.accepted = accepted;
    a.kind = kind;
    a.reason = reason;
    a.technical = technical;
    a.code = code;
    // The details test compares "Zaman: 15.12.2026 11:05" word for word, so a change here has to
    // be made there too.
    a.at = QDateTime(QDate(2026, 12, 15), QTime(11, 5));
    // The fractional quantity exercises the decimal comma: 2.5 has to appear in the details as "
    // - Domates 2,5 KG (Merkez)".
    a.lines = {CarriedLine{11, 1, 2.5, QStringLiteral("Domates"), QStringLiteral("KG"), QStringLiteral("Merkez")}};
    return a;
}

// Keeps the attempts in the order given, which is also the order of the channel lines inside a
// row. With no attempts the supplier counts as having nothing to send, not as failed.
SupplierOutcome outcome(int id, const QString& title, const QString& method, QList<ChannelAttempt> attempts)
{
    SupplierOutcome s;
    s.supplierId = id;
    s.title = title;
    s.method = method;
    s.attempts = std::move(attempts);
    return s;
}

// Reason of the thirty suppliers added by the screen-size test, so that their last column holds
// two whole sentences.
const QString loginRefused = QStringLiteral("Mail sunucusu kullanıcı adını veya şifreyi kabul etmedi. Ayarlar'daki "
                                            "mail kullanıcı adını ve şifresini kontrol ediniz.");
const QString gatewayRefused = QStringLiteral("SMS servisi mesajı kabul etmedi (yanıt kodu 30). SMS bakiyesini "
                                              "kontrol ediniz.");

// Four suppliers: accepted by mail, refused by the gateway, nothing to send,
// and a "Tümü" whose SMS failed and whose mail went.
RunSummary mixedRun()
{
    RunSummary r;
    r.day = QDate(2026, 12, 15);
    // The ids 7, 3, 9, 4 are neither rising nor falling, so a grid sorted by id could not pass the
    // row checks. Tests address suppliers by position: row 1 is id 3, row 3 is id 4.
    r.suppliers = {
        outcome(7, QStringLiteral("Anadolu Gıda"), QStringLiteral("Mail"),
                {attempt(Channel::Mail, {QStringLiteral("a@firma.test"), QStringLiteral("b@firma.test")}, true,
                         FailureKind::None, {}, {}, QStringLiteral("<m1@velmora.test>"))}),
        outcome(3, QStringLiteral("Bakkal Ali"), QStringLiteral("Sms"),
                {attempt(Channel::Sms, {QStringLiteral("905321112233")}, false, FailureKind::GatewayRefused,
                         gatewayRefused, QStringLiteral("result_code 30, Yetersiz bakiye"), QStringLiteral("30"))}),
        outcome(9, QStringLiteral("Cemil Un"), QStringLiteral("Mail"), {}),
        outcome(4, QStringLiteral("Demir Et"), QStringLiteral("Tümü"),
                {attempt(Channel::Sms, {QStringLiteral("905329998877")}, false, FailureKind::TimedOut,
                         QStringLiteral("SMS servisi yanıt vermedi."), QStringLiteral("Operation timed out")),
                 attempt(Channel::Mail, {QStringLiteral("d@firma.test")}, true)}),
    };
    return r;
}

QStringList rowTexts(const QTableWidget* grid, int row)
{
    // QTableWidget::item() is null for a cell that was never filled, so this also needs every cell
    // of the row to hold an item, if only one with no text, as in the row of "Cemil Un".
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->item(row, c)->text();
    return out;
}

void clickCell(QTableWidget* grid, int row, int column)
{
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the table itself. A row scrolled out of view would give a point outside it.
    const QRect cell = grid->visualItemRect(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Holds a dialog that is open while the test body runs: show() returns at once, where exec() would
// block until the dialog closed. The summary passed in may be a temporary, as in Shown
// s(mixedRun()), which is gone once the constructor returns.
struct Shown {
    explicit Shown(const RunSummary& summary) : dialog(summary)
    {
        dialog.show();
        // Sizes, visibility and click positions mean something only once the window is on screen.
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    RunSummaryDialog dialog;
};

// One mixed run covers the columns, the rows, the headline's counts, the cell sizes and the row
// selected at the start.
TEST(RunSummaryDialog, OneRowPerSupplierInTheSummarysOrder)
{
    Shown s(mixedRun());
    RunSummaryDialog& d = s.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("İletim Özeti"));
    auto* grid = child<QTableWidget>(&d, "summaryGrid");
    // This has to stop the test on a mismatch, because the loops below dereference the items of
    // these rows.
    ASSERT_EQ(grid->rowCount(), 4);
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Tedarikçi"), QStringLiteral("Kanal"), QStringLiteral("Alıcı"),
                           QStringLiteral("Sonuç"), QStringLiteral("Neden")}));
    // With one channel the result and the reason stand alone. With two, each line is prefixed by
    // its channel, and only the failed channel gives a reason: "Demir Et" has two lines under
    // "Sonuç" but one under "Neden".
    const QList<QStringList> want{
        {QStringLiteral("Anadolu Gıda"), QStringLiteral("E-posta"), QStringLiteral("a@firma.test, b@firma.test"),
         QStringLiteral("Kabul edildi"), QString()},
        {QStringLiteral("Bakkal Ali"), QStringLiteral("SMS"), QStringLiteral("905321112233"),
         QStringLiteral("Gönderilemedi"), gatewayRefused},
        {QStringLiteral("Cemil Un"), QString(), QString(), QStringLiteral("Gönderilecek satır yok"), QString()},
        {QStringLiteral("Demir Et"), QStringLiteral("SMS\nE-posta"), QStringLiteral("905329998877\nd@firma.test"),
         QStringLiteral("SMS: Gönderilemedi\nE-posta: Kabul edildi"),
         QStringLiteral("SMS: SMS servisi yanıt vermedi.")},
    };
    for (int r = 0; r < want.size(); ++r)
        EXPECT_EQ(rowTexts(grid, r), want.at(r)) << "row " << r;
    // The counts add up to the four suppliers: 2 accepted, 1 failed and 1 with nothing to send.
    // "Demir Et" is among the accepted because its mail went, and the bracket names it as the one
    // with a failed channel.
    EXPECT_EQ(child<QLabel>(&d, "headline")->text(),
              QStringLiteral("Toplu iletim · 15.12.2026 · 4 tedarikçi: 2 kabul edildi (1 uyarıyla: bir kanalı "
                             "gönderilemedi), 1 gönderilemedi, 1 için gönderilecek satır yok."));
    // Every row shows its whole text: rows grow for two channels.
    for (int r = 0; r < grid->rowCount(); ++r) {
        // The last column, "Neden", is left out of the size checks.
        for (int c = 0; c < grid->columnCount() - 1; ++c) {
            const QString text = grid->item(r, c)->text();
            const QRect cell = grid->visualItemRect(grid->item(r, c));
            // In so large a rectangle nothing wraps, and line breaks in the text still count, so a
            // cell with two channels needs the height of two lines.
            const QRect need = grid->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, text);
            EXPECT_GE(cell.height(), need.height()) << "row " << r << " column " << c;
            // A column has to show its text whole only up to 200 pixels. A text needing 350 passes
            // in a cell of 200, one needing 120 has to get its 120.
            EXPECT_GE(cell.width(), qMin(need.width(), 200)) << "row " << r << " column " << c;
        }
    }
    // The first failed supplier is selected and explained.
    EXPECT_EQ(grid->currentRow(), 1);
    // "Yetersiz bakiye" occurs only in the technical text of row 1, not in its reason, so finding
    // it shows that the details are filled before any click.
    EXPECT_TRUE(child<QPlainTextEdit>(&d, "details")->toPlainText().contains(QStringLiteral("Yetersiz bakiye")));
    // mixedRun() sets none of the fields that produce a note, and the label then takes no room.
    EXPECT_FALSE(child<QLabel>(&d, "notes")->isVisible());
}

// A click on a row shows its technical text, selectable and copied by "Kopyala".
TEST(RunSummaryDialog, DetailsOfTheClickedRowAreCopied)
{
    Shown s(mixedRun());
    RunSummaryDialog& d = s.dialog;
    auto* grid = child<QTableWidget>(&d, "summaryGrid");
    auto* details = child<QPlainTextEdit>(&d, "details");
    // Row 3 has two attempts, so its details have to hold both channels, the failed one and the
    // accepted one.
    clickCell(grid, 3, 0);
    const QString text = details->toPlainText();
    for (const QString& part :
         {QStringLiteral("Tedarikçi: Demir Et (no 4), yöntem: Tümü"), QStringLiteral("SMS → 905329998877"),
          QStringLiteral("Neden: SMS servisi yanıt vermedi."), QStringLiteral("Teknik ayrıntı: Operation timed out"),
          QStringLiteral("E-posta → d@firma.test"), QStringLiteral("Zaman: 15.12.2026 11:05"),
          QStringLiteral("  - Domates 2,5 KG (Merkez)")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(details->isReadOnly());
    // Read-only alone would not promise that the text can be marked with the mouse, so that flag
    // is checked separately.
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The click lands on the recipient column this time: a row is chosen by a click on another
    // cell than its first too.
    clickCell(grid, 1, 2);
    // The attempt's code is labelled by channel: "Sonuç kodu: 30" for this SMS, "Message-ID: ..."
    // for the mail of row 0 below.
    EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Sonuç kodu: 30")));
    // Emptied first, so text left by an earlier copy cannot pass for the result of this click.
    QApplication::clipboard()->clear();
    auto* copy = child<QPushButton>(&d, "copyButton");
    // The helper gives the reason a widget cannot be clicked, and no text when it can. Without
    // that the click below would prove nothing.
    ASSERT_EQ(vt::test::whyNotReachable(copy), QString());
    vt::test::clickWhereShown(copy);
    EXPECT_EQ(QApplication::clipboard()->text(), details->toPlainText());

    clickCell(grid, 0, 0);
    EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Message-ID: <m1@velmora.test>")));
}

// The resend button says which suppliers failed and closes the summary.
TEST(RunSummaryDialog, ResendOnlyWhatFailed)
{
    Shown s(mixedRun());
    RunSummaryDialog& d = s.dialog;
    // Both spies have to be in place before the click, since they record only signals sent after
    // they were made.
    QSignalSpy resend(&d, &RunSummaryDialog::resendRequested);
    QSignalSpy finished(&d, &QDialog::finished);
    auto* button = child<QPushButton>(&d, "resendButton");
    EXPECT_EQ(button->text(), QStringLiteral("Yalnızca Başarısızları Yeniden Gönder"));
    ASSERT_EQ(vt::test::whyNotReachable(button), QString());
    vt::test::clickWhereShown(button);
    ASSERT_EQ(resend.size(), 1);
    // Ids 3 and 4, in the summary's order. "Demir Et" (4) is included although its mail was
    // accepted: one failed channel is enough here, while the headline counts the same supplier as
    // accepted.
    EXPECT_EQ(resend.at(0).at(0).value<QList<int>>(), (QList<int>{3, 4}));
    ASSERT_EQ(finished.size(), 1);
    // The result code separates a resend from an ordinary close, which Escape ends with
    // QDialog::Rejected.
    EXPECT_EQ(finished.at(0).at(0).toInt(), RunSummaryDialog::Resend);
    EXPECT_FALSE(d.isVisible());
}

struct NoFailureCase {
    const char* name;
    bool dryRun;
    const char* result;
};

// Runs with a single supplier that leave nothing to resend, so the disabled button cannot be due
// to an empty list of suppliers.
class NothingToResend : public ::testing::TestWithParam<NoFailureCase> { };

// All accepted, or a dry run (nothing was sent): the resend button is off.
TEST_P(NothingToResend, ResendIsDisabled)
{
    const NoFailureCase& c = GetParam();
    RunSummary r;
    r.day = QDate(2026, 12, 15);
    r.dryRun = c.dryRun;
    // In the dry run the attempt is marked as not accepted, just like a failed one. Only r.dryRun
    // keeps it out of the failed suppliers and turns its result into "Gönderilecekti (deneme)".
    r.suppliers = {outcome(1, QStringLiteral("Anadolu"), QStringLiteral("Sms"),
                           {attempt(Channel::Sms, {QStringLiteral("905321112233")}, !c.dryRun)})};
    Shown s(r);
    EXPECT_FALSE(child<QPushButton>(&s.dialog, "resendButton")->isEnabled());
    // Column 3 is "Sonuç".
    EXPECT_EQ(child<QTableWidget>(&s.dialog, "summaryGrid")->item(0, 3)->text(), QString::fromUtf8(c.result));
    EXPECT_TRUE(s.dialog.failedSupplierIds().isEmpty());
}

// The names become part of the test names, where GoogleTest takes only ASCII letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Runs, NothingToResend,
                         ::testing::Values(NoFailureCase{"allAccepted", false, "Kabul edildi"},
                                           NoFailureCase{"dryRun", true, "Gönderilecekti (deneme)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run's notes under the grid, each in words the user can act on.
TEST(RunSummaryDialog, NotesOfTheRun)
{
    RunSummary r = mixedRun();
    // The whole quantity 3 has to read "3 KG" in the details, with no decimals. This line is kept
    // apart from the attempt's own carried lines.
    r.suppliers[0].changedInFlight = {
        CarriedLine{12, 1, 3, QStringLiteral("Biber"), QStringLiteral("KG"), QStringLiteral("Merkez")}};
    r.suppliers[0].marksJournaled = true;
    r.linesWithoutSupplier = 2;
    r.journalLinesApplied = 5;
    r.recordProblem = QStringLiteral("veritabanı kilitli");
    Shown s(r);
    auto* notes = child<QLabel>(&s.dialog, "notes");
    ASSERT_TRUE(notes->isVisible());
    // Each field set above gives one line, in the label's own order and not in the order of the
    // assignments: the 5 marks written from the journal come before the 2 lines without a
    // supplier.
    EXPECT_EQ(
        notes->text().split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("1 satır iletim sırasında değiştirildiği ya da silindiği için iletildi olarak "
                                    "işaretlenmedi; bir sonraki iletimde yeniden gönderilecek."),
                     QStringLiteral("Anadolu Gıda kabul etti ama işaretler veritabanına yazılamadı. İşaretler yerel "
                                    "günlükte saklandı ve bir sonraki iletimden önce yazılacak; aynı sipariş iki kez "
                                    "gönderilmez."),
                     QStringLiteral("Önceki bir iletimin yazılamamış 5 satır işareti bu iletimden önce yazıldı."),
                     QStringLiteral("Bu günün 2 satırının tedarikçisi yok; bu satırlar hiçbir tedarikçiye iletilmedi. "
                                    "Ürün kartında tedarikçi seçip yeniden deneyin."),
                     QStringLiteral("İletim kaydı yazılamadı: veritabanı kilitli")}));
    // The notes wrap, so their height depends on their width. At the width it got, the label has
    // to be at least as tall as the wrapped text, or the last lines would be cut off.
    EXPECT_GE(notes->height(), notes->heightForWidth(notes->width()));
    clickCell(child<QTableWidget>(&s.dialog, "summaryGrid"), 0, 0);
    const QString details = child<QPlainTextEdit>(&s.dialog, "details")->toPlainText();
    EXPECT_TRUE(
        details.contains(QStringLiteral("İletim sırasında değişen, işaretlenmeyen satırlar:\n  - Biber 3 KG (Merkez)")))
        << details.toStdString();
}

// Within a 1366 x 800 screen, resizable, every button whole and reachable, and
// the keyboard alone goes from the grid to "Kapat", which Escape also does.
TEST(RunSummaryDialog, FitsTheScreenAndWorksByKeyboard)
{
    RunSummary r = mixedRun();
    // With the four of mixedRun() this makes 34 rows with long titles, addresses and reasons,
    // which would push a dialog sized by its content past the screen. The ids from 100 up do not
    // collide with the first four.
    for (int i = 0; i < 30; ++i)
        r.suppliers << outcome(100 + i, QStringLiteral("ANADOLU UN SANAYİ VE TİCARET A.Ş. ŞUBE %1").arg(i),
                               QStringLiteral("Mail"),
                               {attempt(Channel::Mail, {QStringLiteral("siparis%1@anadolu-un-sanayi.test").arg(i)},
                                        false, FailureKind::LoginRefused, loginRefused)});
    Shown s(r);
    RunSummaryDialog& d = s.dialog;
    EXPECT_LE(d.width(), 1366);
    // The frame's height includes the title bar, which has to fit on the screen too.
    EXPECT_LE(d.frameGeometry().height(), 800);
    EXPECT_LE(d.minimumWidth(), 800);
    // Equal limits would mean a dialog that cannot be resized.
    EXPECT_LT(d.minimumHeight(), d.maximumHeight());
    for (const char* name : {"copyButton", "resendButton", "closeButton"})
        EXPECT_EQ(vt::test::whyNotReachable(child<QPushButton>(&d, name)), QString()) << name;
    auto* grid = child<QTableWidget>(&d, "summaryGrid");
    EXPECT_TRUE(grid->hasFocus());
    // Arrow keys move the selection and its details.
    QTest::keyClick(grid, Qt::Key_Down);
    // The selection starts on row 1, the first failed supplier, so one step down leads to "Cemil
    // Un" in row 2.
    EXPECT_TRUE(child<QPlainTextEdit>(&d, "details")->toPlainText().contains(QStringLiteral("Cemil Un")));

    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        // Each Tab goes to the widget that has the focus at that moment. The second one is pressed
        // inside the details text, where it has to move the focus on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    // The resend button is in this chain only because the run has failures: a disabled button is
    // skipped by Tab.
    EXPECT_EQ(reached,
              (QStringList{QStringLiteral("details"), QStringLiteral("copyButton"), QStringLiteral("resendButton"),
                           QStringLiteral("closeButton")}));
    QSignalSpy finished(&d, &QDialog::finished);
    // The focus is on "Kapat" by now, and Escape still has to end the dialog as rejected rather
    // than press the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

} // namespace
