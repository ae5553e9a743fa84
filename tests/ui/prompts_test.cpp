/*
 * Checks the program's prompts in two ways: with real Qt boxes on the screen and with a script
 * that answers in their place. A real box blocks its caller, so those tests first arm a zero-delay
 * timer; its function runs in the box's own event loop, finds the box as the active modal widget,
 * records what it shows and closes it. What was recorded is compared after the blocking call has
 * returned. The scripted tests queue the expected prompts first and then ask through
 * Prompts::instance(). Two further tests check plain text functions, for file filters and window
 * captions.
 */
#include "ScriptedPrompts.h"

#include "ui/Captions.h"
#include "ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace vt;

TEST(Prompts, FileFiltersAreWrittenAsPairs)
{
    EXPECT_EQ(toQtFileFilter(QStringLiteral("Adobe Pdf Dosyaları|*.pdf")),
              QStringLiteral("Adobe Pdf Dosyaları (*.pdf)"));
    // Names and patterns alternate between the bars, so four parts make two filters, joined by the
    // ";;" that Qt's file dialogs split on.
    EXPECT_EQ(toQtFileFilter(QStringLiteral("Excel Dosyaları|*.xls|Tüm Dosyalar|*.*")),
              QStringLiteral("Excel Dosyaları (*.xls);;Tüm Dosyalar (*.*)"));
}

TEST(Prompts, RealMessageBoxSpeaksTurkishAndReportsTheButton)
{
    // Answers the box the way a user would: press "Hayır".
    QStringList captions;
    // Must be armed before message() is called: message() returns only once the box is closed, and
    // nothing else here closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Qt marks a button's shortcut letter with '&' in its text; it is removed so that only the
        // visible word is compared.
        for (QAbstractButton* b : box->buttons())
            captions << b->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    WidgetPrompts real;
    Prompts& prompts = real;
    const PromptButton answer = prompts.message(nullptr, QStringLiteral("Silinsin mi?"), titles::confirm,
                                                PromptIcon::Question, PromptButton::Yes | PromptButton::No);
    EXPECT_EQ(answer, PromptButton::No);
    // The order of the buttons follows the platform's style, so the captions are sorted before
    // they are compared.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
}

// The box offered when the server cannot be reached: the program's own words
// on its buttons, and Escape means "Çıkış".
TEST(Prompts, RetryAndExitButtonsReadTekrarDeneAndCikis)
{
    // One round presses the retry button, the other dismisses the box; each round needs its own
    // timer and box.
    for (const bool escape : {false, true}) {
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The texts are taken as they are, so a '&' shortcut mark in either caption would fail
            // the comparison below.
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            // reject() closes the box without a click on either button, and the answer must still
            // be Exit.
            if (escape)
                box->reject();
            else
                box->button(QMessageBox::Retry)->click();
        });
        WidgetPrompts real;
        const PromptButton answer =
            real.message(nullptr, QStringLiteral("Sunucuya bağlanılamadı."), QStringLiteral("Bağlantı Hatası"),
                         PromptIcon::Warning, PromptButton::Retry | PromptButton::Exit, PromptButton::Retry);
        EXPECT_EQ(answer, escape ? PromptButton::Exit : PromptButton::Retry);
        captions.sort();
        // Sorting goes by character code, which puts "Ç" after "T"; the expected list is written
        // in that order.
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Tekrar Dene"), QStringLiteral("Çıkış")}));
    }
}

// A short text must not make the box narrower than its title: the title bar
// shows the bold title beside the window icon and three buttons (the box used
// to show "H…iş" for "Hatalı Giriş"). The text stays whole as well.
TEST(Prompts, RealMessageBoxIsWideEnoughForItsTitle)
{
    struct Case {
        const char* title;
        const char* text;
    };
    // In the first three cases the text is short and the title has to set the width; in the last
    // the text is far longer than its title and must still show whole.
    const Case cases[] = {{"Hatalı Giriş", "Şifre Hatalı"},
                          {"İşlem Başarısız", "Yok."},
                          {"Kullanıcı Şifresi", "1234"},
                          {"Bağlantı Hatası",
                           "Veritabanına bağlanılamadı. Ağ bağlantısını kontrol edip programı "
                           "yeniden başlatınız."}};
    // The title's width is estimated with the application font in bold.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics titleFont(bold);
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        const QString text = QString::fromUtf8(c.text);
        int width = 0;
        bool textWhole = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Measured while the box is open, since it is out of reach once message() has
            // returned.
            width = box->width();
            // The label is found by its text, as a message box can hold other labels, such as its
            // icon. If none carries the text, textWhole stays false and the test fails.
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == text)
                    textWhole = label->isVisible() && label->width() >= label->sizeHint().width()
                        && box->rect().contains(label->geometry());
            }
            box->button(QMessageBox::Ok)->click();
        });
        WidgetPrompts real;
        real.message(nullptr, text, title, PromptIcon::Error, PromptButton::Ok, PromptButton::None);
        // The title, an icon and three title-bar buttons of at least 30 pixels each.
        EXPECT_GE(width, titleFont.horizontalAdvance(title) + 16 + 3 * 30) << c.title;
        EXPECT_TRUE(textWhole) << c.title;
    }
}

// The input box is as wide as its title needs ("Ürün departmanı" was cut in
// the middle by the title bar).
TEST(Prompts, InputBoxIsWideEnoughForItsTitle)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics titleFont(bold);
    const QString title = QStringLiteral("Ürün departmanı");
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->setTextValue(QStringLiteral("SEBZE"));
        box->accept();
    });
    WidgetPrompts real;
    // Compared as an optional, so a result without a value fails just as a wrong text does.
    EXPECT_EQ(real.inputText(nullptr, title, QStringLiteral("Departman adını yazınız :"), QString()),
              std::optional<QString>(QStringLiteral("SEBZE")));
    // For a title 100 pixels wide the box must measure at least 100 + 16 + 90 = 206 pixels.
    EXPECT_GE(width, titleFont.horizontalAdvance(title) + 16 + 3 * 30);
}

// A caption with a name: the name shortened in its middle where the whole
// would not show in the window's title bar; the head always whole.
TEST(Captions, LongNamesAreShortenedInTheirMiddle)
{
    const QString head = QStringLiteral("Tedarikçi Düzenleniyor : ");
    struct Case {
        QString name;
        bool whole;
    };
    // The empty name must give the head alone, with no ellipsis.
    const Case cases[] = {{QStringLiteral("ÖZ GIDA"), true},
                          {QStringLiteral("ANADOLU UN SANAYİ VE TİCARET A.Ş. İSTANBUL ŞUBESİ"), false},
                          {QString(), true}};
    for (const Case& c : cases) {
        const QString caption = captionFitting(head, c.name, 411);
        EXPECT_TRUE(caption.startsWith(head)) << caption.toStdString();
        // The limit holds for the caption as titleBarWidthFor() measures it, not for the name
        // alone.
        EXPECT_LE(titleBarWidthFor(caption), 411) << caption.toStdString();
        if (c.whole) {
            EXPECT_EQ(caption, head + c.name);
        } else {
            const QString shown = caption.mid(head.size());
            // U+2026 is the single ellipsis character; three separate dots would not pass.
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << caption.toStdString();
            // Both ends of the name stay readable.
            EXPECT_EQ(shown.left(3), c.name.left(3));
            // For the long name here the shown part begins with "ANA" and ends with "ESİ".
            EXPECT_EQ(shown.right(3), c.name.right(3));
        }
    }
}

TEST(ScriptedPrompts, AnswersInOrderAndChecksWhatWasShown)
{
    test::ScriptedPrompts prompts;
    prompts.expectQuestion(QStringLiteral("Kayıt silinsin mi ?"), PromptButton::Yes)
        .expectInput(QStringLiteral("Başlık"), QStringLiteral("Adı :"), QStringLiteral("YENİ"))
        .expectSaveFile(QStringLiteral("Adobe Pdf Dosyaları|*.pdf"), QStringLiteral("/tmp/x.pdf"))
        .expectPrintDialog(false)
        .expectDialog<QDialog>([](QDialog& d) { d.accept(); });
    // The script is not handed over anywhere: constructing it is enough for instance() to answer
    // from it, so it has to exist before these calls and outlive them.
    Prompts& p = Prompts::instance();
    EXPECT_TRUE(p.confirm(nullptr, QStringLiteral("Kayıt silinsin mi ?")));
    EXPECT_EQ(p.inputText(nullptr, QStringLiteral("Başlık"), QStringLiteral("Adı :"), QString()),
              QStringLiteral("YENİ"));
    EXPECT_EQ(p.saveFileName(nullptr, QString(), QStringLiteral("Adobe Pdf Dosyaları|*.pdf")),
              QStringLiteral("/tmp/x.pdf"));
    QPrinter printer;
    EXPECT_FALSE(p.printDialog(nullptr, printer));
    QDialog dialog;
    // The queued function receives this very dialog and accepts it, which gives the result without
    // a user.
    EXPECT_EQ(p.execDialog(dialog), QDialog::Accepted);
    // True only now that all five queued prompts have been used.
    EXPECT_TRUE(prompts.done());
}

TEST(ScriptedPrompts, FailsOnAnUnexpectedOrDifferentPrompt)
{
    // The macro passes only if its block raises exactly one non-fatal failure containing the given
    // words. The script lives inside the block so that failures raised when it is destroyed are
    // caught too.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            Prompts::instance().error(nullptr, QStringLiteral("Beklenmeyen"));
        },
        "unexpected prompt");
    // Text, title and button agree and only the icon differs, so the one failure must name the
    // icon.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            prompts.expectMessage(QStringLiteral("Metin"), titles::warning, PromptIcon::Warning, PromptButton::Ok);
            Prompts::instance().message(nullptr, QStringLiteral("Metin"), titles::warning, PromptIcon::Information,
                                        PromptButton::Ok);
        },
        "icon of: Metin");
    // Nothing is asked here; the failure comes when the script goes out of scope with a prompt
    // still queued.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            prompts.expectError(QStringLiteral("Hiç gösterilmedi"));
        },
        "never shown");
}
