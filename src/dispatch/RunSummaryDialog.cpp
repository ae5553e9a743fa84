/*
 * Turns the summary of a run into strings, a coloured grid, a details area and a row of buttons,
 * and sends or marks nothing itself. The free functions compute the texts. The constructor copies
 * the summary and builds every widget from that copy. Grid row r always stands for
 * m_summary.suppliers.at(r), and this index is what showDetails(), detailsText() and the decision
 * buttons work with, so the grid must keep the summary's order. A change of row passes through
 * showDetails(), which fills the details and enables the buttons for that supplier. The choice
 * reaches the caller as the dialog's result code, together with m_failed or m_decided.
 */
#include "dispatch/RunSummaryDialog.h"

#include "db/DateText.h"
#include "dispatch/DispatchRun.h"
#include "output/QuantityText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vt::dispatch {

namespace {

// The order must match both the header labels and the list of cells built per row in the
// constructor. ColCount stays last because it sizes the grid and bounds the column loops.
enum Col { ColSupplier, ColChannel, ColRecipients, ColResult, ColReason, ColCount };

QString channelName(Channel channel)
{
    return channelCaption(channel);
}

bool failed(const SupplierOutcome& s)
{
    return s.anyFailed();
}

// An empty unit or branch is left out together with its separator, so no double blank or empty
// pair of brackets appears. With unit "kg" and branch "Merkez" the text ends in " kg (Merkez)".
QString lineText(const CarriedLine& line)
{
    QString text = line.product + QLatin1Char(' ') + output::RunSummaryQuantityText(line.quantity);
    if (!line.unit.isEmpty())
        text += QLatin1Char(' ') + line.unit;
    if (!line.branch.isEmpty())
        text += QStringLiteral(" (") + line.branch + QLatin1Char(')');
    return text;
}

// A row's result: one word when every channel went the same way, else one per channel.
QString resultText(const SupplierOutcome& s, bool dryRun)
{
    // The order of these tests decides which word wins. An unknown earlier outcome hides
    // everything else, even new attempts on other channels. headlineText() sorts suppliers by the
    // same order, so a change here has to be made there too, or the counts no longer fit the rows.
    if (!s.unknown.isEmpty())
        return RunSummaryDialog::unknownText();
    if (!s.claimedBy.isEmpty())
        return RunSummaryDialog::claimedText();
    if (s.nothingToSend())
        return RunSummaryDialog::nothingText();
    // Tested only after the three cases above, so a dry run still shows suppliers that are
    // undecided, claimed by another run or without lines.
    if (dryRun)
        return RunSummaryDialog::dryRunText();
    const auto word = [](const ChannelAttempt& a) {
        return a.accepted ? RunSummaryDialog::acceptedText() : RunSummaryDialog::failedText();
    };
    // Each attempt is compared with the first one. Two accepted attempts give a single word; one
    // accepted and one failed give two lines, each led by its channel. The list must not be empty
    // here: all_of() is true for an empty list and first() needs an element.
    const bool same = std::all_of(s.attempts.cbegin(), s.attempts.cend(),
                                  [&](const ChannelAttempt& a) { return a.accepted == s.attempts.first().accepted; });
    if (same)
        return word(s.attempts.first());
    QStringList parts;
    for (const ChannelAttempt& a : s.attempts)
        parts << channelName(a.channel) + QStringLiteral(": ") + word(a);
    return parts.join(QLatin1Char('\n'));
}

// Gives the time and the channel of an attempt, with "?" in place of a time that was not recorded.
QString unknownWhen(const ChannelAttempt& a)
{
    return QStringLiteral("%1, %2").arg(a.at.isValid() ? dateTimeText(a.at) : QStringLiteral("?"),
                                        channelName(a.channel));
}

// Collects one line for each thing the user should know about the supplier. The parts are
// independent of each other, so a row can show several, and a supplier whose attempts were all
// accepted with nothing else to tell gets an empty cell.
QString reasonText(const SupplierOutcome& s)
{
    QStringList parts;
    if (!s.claimedBy.isEmpty())
        parts << s.claimedBy + QStringLiteral("; bu tedarikçi o iletimde gidiyor.");
    for (const ChannelAttempt& a : s.unknown)
        parts << QStringLiteral("Önceki iletimin sonucu alınamadı (%1): tedarikçi iletiyi almış olabilir. "
                                "Tedarikçiyle görüşüp \"Yeniden Gönder\" ya da \"Gönderildi Say\" seçiniz.")
                     .arg(unknownWhen(a));
    for (const ChannelAttempt& a : s.attempts) {
        // A failed attempt without a reason adds no line here; the result column still shows that
        // it failed.
        if (a.accepted || a.reason.isEmpty())
            continue;
        // The channel is named as soon as there is more than one attempt, counting the accepted
        // ones. If one of two channels failed, its reason is still led by the channel, since the
        // row lists both.
        parts << (s.attempts.size() > 1 ? channelName(a.channel) + QStringLiteral(": ") : QString()) + a.reason;
    }
    if (!s.changedInFlight.isEmpty())
        parts << QStringLiteral("%1 satır iletim sırasında değiştiği için işaretlenmedi; sonraki iletimde gider.")
                     .arg(s.changedInFlight.size());
    if (s.marksJournaled)
        parts << QStringLiteral("İşaretler yerel günlükte bekliyor; sonraki iletimden önce yazılacak.");
    return parts.join(QLatin1Char('\n'));
}

// Builds the single sentence above the grid: kind of run, day, reference, then the counts. Day and
// reference are left out when not set, and a dry run ends early with its own remark instead of
// counts.
QString headlineText(const RunSummary& summary)
{
    const QString kind = summary.kind == RunSummary::Kind::Single ? QStringLiteral("Tek tedarikçi iletimi")
        : summary.kind == RunSummary::Kind::Resend ? QStringLiteral("Başarısızların yeniden gönderimi")
                                                   : QStringLiteral("Toplu iletim");
    QString text = kind;
    if (summary.day.isValid())
        text += QStringLiteral(" · ") + dateText(summary.day);
    if (!summary.reference.isEmpty())
        text += QStringLiteral(" · Gönderim no: ") + summary.reference;
    int accepted = 0, failures = 0, nothing = 0, unknown = 0, elsewhere = 0, warned = 0;
    // Each supplier lands in exactly one of five buckets, so these add up to the number of
    // suppliers. The first matching test wins: a supplier with an unknown outcome and a failed
    // attempt counts as unknown, not as failed.
    for (const SupplierOutcome& s : summary.suppliers) {
        if (!s.unknown.isEmpty())
            ++unknown;
        else if (!s.claimedBy.isEmpty())
            ++elsewhere;
        else if (s.nothingToSend())
            ++nothing;
        else if (failed(s))
            ++failures;
        else
            ++accepted;
        // Counted outside the chain above, so a supplier can add to its bucket and to the warnings
        // as well.
        if (!s.channelWarnings().isEmpty())
            ++warned;
    }
    if (summary.dryRun) {
        text += QStringLiteral(" · Deneme: hiçbir şey gönderilmedi, işaretlenmedi.");
        return text;
    }
    // Accepted and failed are shown even when zero, the other counts only when there are some.
    // Five suppliers, of which three were accepted, one failed and one is unknown, read "5
    // tedarikçi: 3 kabul edildi, 1 gönderilemedi, 1 için önceki iletimin sonucu bilinmiyor."
    text += QStringLiteral(" · %1 tedarikçi: %2 kabul edildi").arg(summary.suppliers.size()).arg(accepted);
    if (warned > 0)
        text += QStringLiteral(" (%1 uyarıyla: bir kanalı gönderilemedi)").arg(warned);
    text += QStringLiteral(", %1 gönderilemedi").arg(failures);
    if (unknown > 0)
        text += QStringLiteral(", %1 için önceki iletimin sonucu bilinmiyor").arg(unknown);
    if (elsewhere > 0)
        text += QStringLiteral(", %1 başka bir iletimde").arg(elsewhere);
    if (nothing > 0)
        text += QStringLiteral(", %1 için gönderilecek satır yok").arg(nothing);
    return text + QLatin1Char('.');
}

// Sums up for the whole run what reasonText() says per supplier, and adds what belongs to no row,
// such as lines without a supplier or a run record that was not written. An empty result makes the
// constructor hide the notes label.
QString notesText(const RunSummary& summary)
{
    QStringList notes;
    int changed = 0;
    QStringList journaled;
    // Changed lines are added up over all suppliers into one number, while journaled suppliers are
    // listed by title. Two suppliers with 2 and 3 changed lines give one note about 5 lines.
    for (const SupplierOutcome& s : summary.suppliers) {
        changed += int(s.changedInFlight.size());
        if (s.marksJournaled)
            journaled << s.title;
    }
    if (changed > 0)
        notes << QStringLiteral("%1 satır iletim sırasında değiştirildiği ya da silindiği için iletildi olarak "
                                "işaretlenmedi; bir sonraki iletimde yeniden gönderilecek.")
                     .arg(changed);
    if (!journaled.isEmpty())
        notes << QStringLiteral("%1 kabul etti ama işaretler veritabanına yazılamadı. İşaretler yerel günlükte "
                                "saklandı ve bir sonraki iletimden önce yazılacak; aynı sipariş iki kez "
                                "gönderilmez.")
                     .arg(journaled.join(QStringLiteral(", ")));
    if (summary.journalLinesApplied > 0)
        notes << QStringLiteral("Önceki bir iletimin yazılamamış %1 satır işareti bu iletimden önce yazıldı.")
                     .arg(summary.journalLinesApplied);
    if (summary.linesWithoutSupplier > 0)
        notes << QStringLiteral("Bu günün %1 satırının tedarikçisi yok; bu satırlar hiçbir tedarikçiye iletilmedi. "
                                "Ürün kartında tedarikçi seçip yeniden deneyin.")
                     .arg(summary.linesWithoutSupplier);
    if (!summary.recordProblem.isEmpty())
        notes << QStringLiteral("İletim kaydı yazılamadı: ") + summary.recordProblem;
    if (summary.anyUnknown())
        notes << QStringLiteral("Sonucu bilinmeyen iletiler yeniden gönderilmedi: tedarikçi onları almış olabilir. "
                                "Satırı seçip tedarikçiyle görüştükten sonra \"Yeniden Gönder\" ya da "
                                "\"Gönderildi Say\" düğmesine basınız.");
    return notes.join(QLatin1Char('\n'));
}

} // namespace

RunSummaryDialog::RunSummaryDialog(const RunSummary& summary, QWidget* parent) : QDialog(parent), m_summary(summary)
{
    setWindowTitle(caption());
    setSizeGripEnabled(true);
    // A dry run leaves m_failed empty. That in turn keeps the resend button disabled further down,
    // so the list has to be set before the buttons are built.
    if (!m_summary.dryRun)
        m_failed = RunOptions::resendFailed(m_summary).suppliers;

    auto* root = new QVBoxLayout(this);
    // The single run's outcome, in this window instead of a box before it.
    m_outcome = new QWidget(this);
    m_outcome->setObjectName(QStringLiteral("outcomePanel"));
    auto* outcomeRow = new QHBoxLayout(m_outcome);
    outcomeRow->setContentsMargins(0, 0, 0, 4);
    m_outcomeIcon = new QLabel(m_outcome);
    m_outcomeIcon->setObjectName(QStringLiteral("outcomeIcon"));
    outcomeRow->addWidget(m_outcomeIcon, 0, Qt::AlignTop);
    auto* outcomeTexts = new QVBoxLayout;
    m_outcomeTitle = new QLabel(m_outcome);
    m_outcomeTitle->setObjectName(QStringLiteral("outcomeTitle"));
    QFont titleFont = m_outcomeTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_outcomeTitle->setFont(titleFont);
    m_outcomeText = new QLabel(m_outcome);
    m_outcomeText->setObjectName(QStringLiteral("outcomeText"));
    m_outcomeText->setWordWrap(true);
    m_outcomeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcomeTexts->addWidget(m_outcomeTitle);
    outcomeTexts->addWidget(m_outcomeText);
    outcomeRow->addLayout(outcomeTexts, 1);
    // Stays hidden until showOutcome() fills it, so a caller that never calls that sees the
    // headline at the top.
    m_outcome->hide();
    root->addWidget(m_outcome);

    m_headline = new QLabel(headlineText(m_summary), this);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_headline->setWordWrap(true);
    QFont bold = m_headline->font();
    bold.setBold(true);
    m_headline->setFont(bold);
    root->addWidget(m_headline);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    root->addWidget(splitter, 1);

    m_grid = new QTableWidget(int(m_summary.suppliers.size()), ColCount, splitter);
    m_grid->setObjectName(QStringLiteral("summaryGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Tedarikçi"), QStringLiteral("Kanal"), QStringLiteral("Alıcı"),
                                       QStringLiteral("Sonuç"), QStringLiteral("Neden")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->hide();
    // Tab then leaves the grid instead of walking through its cells, which lets the tab order set
    // below be reached from the keyboard.
    m_grid->setTabKeyNavigation(false);
    const QColor failedBackground(255, 205, 210);
    const QColor unknownBackground(255, 224, 130);
    const QColor warningBackground(255, 243, 205);
    for (int r = 0; r < m_summary.suppliers.size(); ++r) {
        const SupplierOutcome& s = m_summary.suppliers.at(r);
        QStringList channels, recipients;
        // Channels and recipients are gathered in the same pass, so line n of both cells belongs
        // to the same message. New attempts come first, then the earlier ones of unknown outcome.
        for (const ChannelAttempt& a : s.attempts + s.unknown) {
            channels << channelName(a.channel);
            recipients << a.recipients.join(QStringLiteral(", "));
        }
        const QStringList cells{s.title, channels.join(QLatin1Char('\n')), recipients.join(QLatin1Char('\n')),
                                resultText(s, m_summary.dryRun), reasonText(s)};
        for (int c = 0; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(cells.at(c));
            // The first match gives the colour: red for a failed attempt, then amber for an
            // unknown outcome, then pale yellow for a warning. A row with both a failure and an
            // unknown outcome is therefore red, although its result cell names the unknown
            // outcome. In a dry run only the amber can appear.
            if (!m_summary.dryRun && failed(s)) {
                item->setBackground(failedBackground);
                // The backgrounds are fixed light colours, so the text is fixed too; the light
                // text of a dark theme would be hard to read on them.
                item->setForeground(Qt::black);
            } else if (!s.unknown.isEmpty()) {
                item->setBackground(unknownBackground);
                item->setForeground(Qt::black);
            } else if (!m_summary.dryRun && !s.channelWarnings().isEmpty()) {
                item->setBackground(warningBackground);
                item->setForeground(Qt::black);
            }
            m_grid->setItem(r, c, item);
        }
    }
    QHeaderView* header = m_grid->horizontalHeader();
    m_grid->resizeColumnsToContents();
    // Sizes are first fitted to the contents and then capped, so one long title or recipient list
    // can't push the reason out of view. A title column of 400 pixels is cut to 260, one of 150
    // stays as it is. The last column, the reason, takes the space left over.
    header->resizeSection(ColSupplier, qMin(header->sectionSize(ColSupplier), 260));
    header->resizeSection(ColRecipients, qMin(header->sectionSize(ColRecipients), 380));
    header->resizeSection(ColResult, qMin(header->sectionSize(ColResult), 200));
    header->setStretchLastSection(true);
    // Has to follow the column widths, because wrapped text needs more or less height depending on
    // them.
    m_grid->resizeRowsToContents();
    // The grid is added before the lower part; the stretch factors below address the two by this
    // position, 0 for the grid and 1 for the details.
    splitter->addWidget(m_grid);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* detailsLabel = new QLabel(QStringLiteral("Seçili tedarikçinin ayrıntıları (destek için):"), lower);
    lowerLayout->addWidget(detailsLabel);
    auto* detailsRow = new QHBoxLayout;
    m_details = new QPlainTextEdit(lower);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setReadOnly(true);
    // Must come after setReadOnly(), which sets the interaction flags itself. The keyboard flag
    // lets the text be selected without a mouse.
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detailsLabel->setBuddy(m_details);
    detailsRow->addWidget(m_details, 1);
    m_copy = new QPushButton(QStringLiteral("Kopyala"), lower);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setAutoDefault(false);
    auto* copyColumn = new QVBoxLayout;
    copyColumn->addWidget(m_copy);
    copyColumn->addStretch(1);
    detailsRow->addLayout(copyColumn);
    lowerLayout->addLayout(detailsRow, 1);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    m_notes = new QLabel(notesText(m_summary), this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without notes the label would remain as an empty yellow bar.
    m_notes->setVisible(!m_notes->text().isEmpty());
    m_notes->setStyleSheet(QStringLiteral("QLabel { background: #ffe082; color: black; padding: 4px; }"));
    root->addWidget(m_notes);

    auto* buttons = new QHBoxLayout;
    m_resend = new QPushButton(QStringLiteral("Yalnızca Başarısızları Yeniden Gönder"), this);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    m_resend->setEnabled(!m_failed.isEmpty());
    m_resend->setAutoDefault(false);
    m_resendUnknown = new QPushButton(QStringLiteral("Yeniden Gönder"), this);
    m_resendUnknown->setObjectName(QStringLiteral("resendUnknownButton"));
    m_resendUnknown->setToolTip(
        QStringLiteral("Sonucu bilinmeyen iletinin satırlarını bu tedarikçiye yeniden gönderir."));
    m_resendUnknown->setAutoDefault(false);
    m_countAsSent = new QPushButton(QStringLiteral("Gönderildi Say"), this);
    m_countAsSent->setObjectName(QStringLiteral("countAsSentButton"));
    m_countAsSent->setToolTip(QStringLiteral("Tedarikçi iletiyi aldıysa: satırları gönderildi olarak işaretler."));
    m_countAsSent->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("Kapat"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // Close is the default button and the others have autoDefault switched off, so pressing Enter
    // closes the window and never starts a resend or marks lines as sent.
    m_close->setDefault(true);
    buttons->addWidget(m_resend);
    buttons->addWidget(m_resendUnknown);
    buttons->addWidget(m_countAsSent);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    root->addLayout(buttons);

    setTabOrder(m_grid, m_details);
    setTabOrder(m_details, m_copy);
    setTabOrder(m_copy, m_resend);
    setTabOrder(m_resend, m_resendUnknown);
    setTabOrder(m_resendUnknown, m_countAsSent);
    setTabOrder(m_countAsSent, m_close);

    // Connected only after all widgets exist, since showDetails() uses the details area, the copy
    // button and both decision buttons. Selecting the first row below already triggers it.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showDetails(row); });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_details->toPlainText()); });
    connect(m_resend, &QPushButton::clicked, this, [this] {
        // The signal goes out while the dialog is still open; exec() returns only after done(). A
        // caller can use either the signal or the result code with failedSupplierIds(), and acting
        // on both would handle the same request twice.
        Q_EMIT resendRequested(m_failed);
        done(Resend);
    });
    // Shared by the two decision buttons, which differ only in the result code. A missing row or a
    // supplier without unknown outcomes leaves the dialog open.
    const auto decide = [this](int result) {
        const int row = m_grid->currentRow();
        if (row < 0 || row >= m_summary.suppliers.size() || m_summary.suppliers.at(row).unknown.isEmpty())
            return;
        // Copied before done(), so that decided() already holds the supplier when exec() returns
        // to the caller.
        m_decided = m_summary.suppliers.at(row);
        done(result);
    };
    connect(m_resendUnknown, &QPushButton::clicked, this, [decide] { decide(ResendUnknown); });
    connect(m_countAsSent, &QPushButton::clicked, this, [decide] { decide(CountAsSent); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The first supplier waiting for a decision, else the first failed one,
    // is the one to read about first.
    int first = 0;
    for (int r = 0; r < m_summary.suppliers.size(); ++r) {
        if (!m_summary.suppliers.at(r).unknown.isEmpty()) {
            first = r;
            break;
        }
        if (m_failed.contains(m_summary.suppliers.at(r).supplierId)) {
            first = r;
            break;
        }
    }
    if (!m_summary.suppliers.isEmpty())
        m_grid->setCurrentCell(first, 0);
    // Needed for an empty summary, where no cell becomes current and no signal arrives. Row -1
    // then clears the details and disables the copy and decision buttons.
    showDetails(m_summary.suppliers.isEmpty() ? -1 : first);
    m_grid->setFocus();

    // Wide enough for the columns, within a 1366 x 800 screen.
    int wanted = 40;
    for (int c = 0; c < ColCount; ++c)
        wanted += header->sectionSize(c);
    // The width is 40 plus all columns, held between 760 and 1280. Columns of 900 in total give
    // 940, while 1500 would give 1540 and is cut to 1280.
    resize(qBound(760, wanted, 1280), 560);
    setMinimumSize(600, 400);
}

// Writes the full account of one supplier as plain text: unknown earlier messages first, then this
// run's attempts, then changed lines and journaled marks, with blank lines between the blocks. Any
// row outside the summary, including the -1 of an empty grid, gives an empty string.
QString RunSummaryDialog::detailsText(int row) const
{
    if (row < 0 || row >= m_summary.suppliers.size())
        return {};
    const SupplierOutcome& s = m_summary.suppliers.at(row);
    QStringList out;
    out << QStringLiteral("Tedarikçi: %1 (no %2), yöntem: %3").arg(s.title).arg(s.supplierId).arg(s.method);
    if (s.nothingToSend())
        out << nothingText() + QLatin1Char('.');
    if (!s.claimedBy.isEmpty())
        out << s.claimedBy + QStringLiteral("; bu tedarikçi bu iletimde gönderilmedi.");
    for (const ChannelAttempt& a : s.unknown) {
        out << QString();
        // Both values go into one arg() call, which fills the markers in a single pass, so a
        // percent sign followed by a digit in the recipients stays as it is.
        out << QStringLiteral("%1 → %2").arg(channelName(a.channel), a.recipients.join(QStringLiteral(", ")));
        out << QStringLiteral("Sonuç: %1 (ileti %2 yola çıktı; yanıtı alınamadan gönderim kesildi)")
                   .arg(unknownText(), a.at.isValid() ? dateTimeText(a.at) : QStringLiteral("?"));
        if (!a.lines.isEmpty()) {
            out << QStringLiteral("Taşıdığı satırlar (%1):").arg(a.lines.size());
            for (const CarriedLine& line : a.lines)
                out << QStringLiteral("  - ") + lineText(line);
        }
    }
    for (const ChannelAttempt& a : s.attempts) {
        out << QString();
        out << QStringLiteral("%1 → %2").arg(channelName(a.channel), a.recipients.join(QStringLiteral(", ")));
        out << QStringLiteral("Sonuç: %1")
                   .arg(m_summary.dryRun ? dryRunText()
                            : a.accepted ? acceptedText()
                                         : failedText());
        if (a.at.isValid())
            out << QStringLiteral("Zaman: %1").arg(dateTimeText(a.at));
        if (!a.reason.isEmpty())
            out << QStringLiteral("Neden: %1").arg(a.reason);
        // The code's label depends on the channel: a result code for SMS, a Message-ID for
        // anything else.
        if (!a.code.isEmpty())
            out << (a.channel == Channel::Sms ? QStringLiteral("Sonuç kodu: %1") : QStringLiteral("Message-ID: %1"))
                       .arg(a.code);
        if (!a.technical.isEmpty())
            out << QStringLiteral("Teknik ayrıntı: %1").arg(a.technical);
        if (!a.lines.isEmpty()) {
            out << QStringLiteral("Taşıdığı satırlar (%1):").arg(a.lines.size());
            for (const CarriedLine& line : a.lines)
                out << QStringLiteral("  - ") + lineText(line);
        }
    }
    if (!s.changedInFlight.isEmpty()) {
        out << QString();
        out << QStringLiteral("İletim sırasında değişen, işaretlenmeyen satırlar:");
        for (const CarriedLine& line : s.changedInFlight)
            out << QStringLiteral("  - ") + lineText(line);
    }
    if (s.marksJournaled) {
        out << QString();
        out << QStringLiteral("İşaretler veritabanına yazılamadı; yerel günlükte saklandı, bir sonraki iletimden "
                              "önce yazılacak.");
    }
    return out.join(QLatin1Char('\n'));
}

// Keeps the details and the buttons in step with the selected row. The decision buttons are
// enabled only for a supplier with unknown outcomes, the same condition that the click handler
// checks again.
void RunSummaryDialog::showDetails(int row)
{
    m_details->setPlainText(detailsText(row));
    // Reads the text back from the widget, so the button is enabled exactly when a click would
    // have something to copy.
    m_copy->setEnabled(!m_details->toPlainText().isEmpty());
    const bool undecided =
        row >= 0 && row < m_summary.suppliers.size() && !m_summary.suppliers.at(row).unknown.isEmpty();
    m_resendUnknown->setEnabled(undecided);
    m_countAsSent->setEnabled(undecided);
}

// Can be called again, as each call replaces icon, title and text. Any kind other than warning or
// error is shown as information.
void RunSummaryDialog::showOutcome(const RunMessage& message)
{
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    QString kind = QStringLiteral("Bilgi");
    if (message.kind == RunMessage::Kind::Warning) {
        pixmap = QStyle::SP_MessageBoxWarning;
        kind = QStringLiteral("Uyarı");
    } else if (message.kind == RunMessage::Kind::Error) {
        pixmap = QStyle::SP_MessageBoxCritical;
        kind = QStringLiteral("Hata");
    }
    // The size comes from the style's message box metric, so the icon looks as it would in a
    // standard message box.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_outcomeIcon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    // A pixmap has no text, so the accessible name tells a screen reader whether this is
    // information, a warning or an error.
    m_outcomeIcon->setAccessibleName(kind);
    m_outcomeTitle->setText(message.title);
    m_outcomeText->setText(message.text);
    m_outcome->setAccessibleName(message.title);
    m_outcome->show();
}

} // namespace vt::dispatch
