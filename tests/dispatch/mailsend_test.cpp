// The supplier order e-mail against a real SMTP server with implicit TLS.
#include "ScriptedPrompts.h"
#include "SmtpTestServer.h"
#include "TempDatabase.h"

#include "db/DateText.h"
#include "db/LocalSettings.h"
#include "db/MemTable.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierMail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using namespace vt::dispatch;
using vt::test::SmtpTestServer;

namespace {

// The mail tests expect this one address as SMTP login, envelope sender, From header and both
// receipt headers.
const QString user = QStringLiteral("siparis@velmora.test");
// setAccount stores this unless a test passes another one, and the server accepts only this one.
// The tests also search for it in the raw message and in the error texts, where it must not turn
// up.
const QString password = QStringLiteral("Gizli-Parola-7");

// Certificates are made once for the suite, while each test gets its own database, order rows and,
// if it asks for one, server. A test that sends calls startServer first, because the port for
// setAccount is known only once the server runs. The mailer then reads the account from the
// database, and the test compares what the server recorded with what went in.
class MailSend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki = new test::TestPki();
        ASSERT_TRUE(pki->isValid()) << pki->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }

    void SetUp() override
    {
        // A fatal assertion leaves only the function it stands in, so the check in SetUpTestSuite
        // is repeated here before a test uses the certificate paths.
        ASSERT_TRUE(pki && pki->isValid());
        // setAccount issues an UPDATE without a WHERE, which writes to existing rows only, so
        // there has to be a row.
        db.exec(QStringLiteral("INSERT INTO AYARLAR (SMSUSER) VALUES ('x')"));
        db::MemTable tedHar;
        tedHar.setFieldNames({QStringLiteral("SUBESI"), QStringLiteral("URUNADI"), QStringLiteral("MIKTAR"),
                              QStringLiteral("BIRIM"), QStringLiteral("DURUM")});
        tedHar.open();
        // The values stand in the order of the field names above. Two branches, a fractional
        // quantity and letters such as İ, Ç and Ş give the PDF text check something to get wrong:
        // grouping, the decimal comma and the encoding.
        const QList<QVariantList> lines{
            {QStringLiteral("Ankara"), QStringLiteral("Domates"), 2.5, QStringLiteral("KG"), false},
            {QStringLiteral("Ankara"), QStringLiteral("Salatalık"), 5, QStringLiteral("ADET"), false},
            {QStringLiteral("İzmir"), QStringLiteral("Çilek"), 12, QStringLiteral("KOLİ"), false}};
        for (const auto& l : lines) {
            tedHar.append();
            // Fields are matched by position, so l[0] goes to SUBESI and l[4] to DURUM. A new
            // field needs its name and its value at the same index.
            for (int f = 0; f < l.size(); ++f)
                tedHar.setValue(tedHar.fieldName(f), l[f]);
            tedHar.post();
        }
        FillMailTable(tedHar, true, dxMail);
    }

    // Starts a fresh server for the test and replaces an earlier one. It runs with the suite's
    // certificate, and the mode picks TLS, plain text or a server that stays silent.
    void startServer(SmtpTestServer::Mode mode = SmtpTestServer::Mode::Tls)
    {
        SmtpTestServer::Options o;
        o.mode = mode;
        o.certFile = pki->certFile();
        o.keyFile = pki->keyFile();
        o.user = user;
        o.password = password;
        o.refusePrefix = QStringLiteral("refused");
        server = std::make_unique<SmtpTestServer>(o);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }

    // Writes the mail account the mailer will read. A null host or port becomes SQL NULL, which is
    // why the quotes around the host are part of the argument and not of the statement text: NULL
    // in quotes would be a string. The four-argument arg() fills all markers in one pass, so a
    // percent sign in a value is not taken for a marker.
    void setAccount(const QVariant& host, const QVariant& port, const QString& pass = password)
    {
        db.exec(
            QStringLiteral("UPDATE AYARLAR SET MAILSMTP=%1, MAILPORT=%2, MAILUSER='%3', MAILPASS='%4'")
                .arg(host.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + host.toString() + QLatin1Char('\''),
                     port.isNull() ? QStringLiteral("NULL") : QString::number(port.toInt()), user, pass));
    }

    // Transport settings for mailers that should not depend on the local settings. An empty
    // caBundle is passed on as it is, which the "system trust store only" case needs.
    SmtpOptions options(const QString& caBundle) const
    {
        SmtpOptions o;
        o.caBundle = caBundle;
        o.connectTimeout = 5;
        o.sendTimeout = 20;
        return o;
    }

    // Looks in the folder mailPdfFolder() names, which takes nothing from the test. A PDF put
    // there by something else would therefore also fail the checks that expect an empty list.
    static QStringList leftPdfs() { return QDir(mailPdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite, and only
    // borrowed by the tests.
    static inline test::TestPki* pki = nullptr;
    test::TempDatabase db;
    db::MemTable dxMail;
    // Null until startServer has run, so server->port() must not be used before it.
    std::unique_ptr<SmtpTestServer> server;
};

// Gets the text by writing the bytes to a temporary file and running pdftotext on it. simplified()
// turns line breaks and the padding of the layout mode into single spaces, so a test can compare
// one plain line. If the file cannot be opened or the program is not installed the result is
// empty, and the comparison fails.
QString pdfTextOf(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    // Closing flushes the data; the other process could otherwise read a shorter file.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

TEST_F(MailSend, SupplierMailReachesTheServerAsTheOrderListMessage)
{
    startServer();
    setAccount(QStringLiteral("localhost"), server->port());
    // The transport settings come from the installation's local settings.
    QTemporaryDir configDir;
    const QString ini = configDir.filePath(QStringLiteral("local.ini"));
    LocalSettings::setCurrent(ini);
    // A destructor puts the default settings back even when an ASSERT leaves the test early. It is
    // declared after configDir and so runs before that directory is removed.
    struct Restore {
        ~Restore() { LocalSettings::setCurrent(LocalSettings::defaultPath()); }
    } restore;
    LocalSettings::current().setValue(QStringLiteral("MailCaBundle"), pki->caFile());
    // No SmtpOptions are passed here, unlike in the other tests, so the CA file can reach the
    // mailer only through the setting written just above.
    SupplierMail mailer(db.business(), dxMail);

    test::ScriptedPrompts prompts;
    ASSERT_TRUE(mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QStringLiteral("ikinci@firma.test")))
        << mailer.lastError().toStdString();
    EXPECT_TRUE(leftPdfs().isEmpty());

    const auto received = server->messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject got = received[0];
    EXPECT_EQ(got[QStringLiteral("login")].toString(), user);
    EXPECT_EQ(got[QStringLiteral("mail_from")].toString(), user);
    // The envelope keeps the order of the arguments, and the To header below joins the same two
    // addresses with a comma and a space.
    EXPECT_EQ(got[QStringLiteral("rcpt_tos")].toArray(),
              (QJsonArray{QStringLiteral("tedarik@firma.test"), QStringLiteral("ikinci@firma.test")}));

    const QJsonObject msg = got[QStringLiteral("message")].toObject();
    EXPECT_TRUE(msg[QStringLiteral("defects")].toArray().isEmpty());
    EXPECT_EQ(msg[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
    const QJsonObject h = msg[QStringLiteral("headers")].toObject();
    EXPECT_EQ(h[QStringLiteral("From")].toString(), user);
    EXPECT_EQ(h[QStringLiteral("To")].toString(), QStringLiteral("tedarik@firma.test, ikinci@firma.test"));
    EXPECT_EQ(h[QStringLiteral("Subject")].toString(), QStringLiteral("Velmora - Siparis"));
    EXPECT_EQ(h[QStringLiteral("Disposition-Notification-To")].toString(), user);
    EXPECT_EQ(h[QStringLiteral("Return-Receipt-To")].toString(), user);
    EXPECT_EQ(h[QStringLiteral("MIME-Version")].toString(), QStringLiteral("1.0"));
    EXPECT_FALSE(h[QStringLiteral("Date")].toString().isEmpty());

    const QJsonArray parts = msg[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 3);
    const QJsonObject text = parts[0].toObject(), html = parts[1].toObject(), pdf = parts[2].toObject();
    EXPECT_EQ(text[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(text[QStringLiteral("charset")].toString(), QStringLiteral("iso-8859-9"));
    EXPECT_EQ(text[QStringLiteral("text")].toString(), QStringLiteral("Siparis Ektedir"));
    EXPECT_EQ(html[QStringLiteral("content_type")].toString(), QStringLiteral("text/html"));
    // isNull() is true for an explicit JSON null but not for a missing key, so the server has to
    // report the charset as null when the part declares none.
    EXPECT_TRUE(html[QStringLiteral("charset")].isNull());

    const QString name = pdf[QStringLiteral("filename")].toString();
    // The file name is a number of one to seven digits, different from run to run, so the test
    // takes it from the message and uses it in the checks that follow.
    const auto nameMatch = QRegularExpression(QStringLiteral("^(\\d{1,7})\\.pdf$")).match(name);
    ASSERT_TRUE(nameMatch.hasMatch()) << name.toStdString();
    EXPECT_LE(nameMatch.captured(1).toInt(), 9999998);
    // The name ties the parts together: for 731.pdf the link would read htmlbody731.pdf and the
    // content id <htmlbody731.pdf>.
    EXPECT_EQ(html[QStringLiteral("text")].toString(),
              QStringLiteral("<html><body><b>Velmora</b><a href=\"htmlbody%1\" ></body></html>").arg(name));
    EXPECT_EQ(pdf[QStringLiteral("content_type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf[QStringLiteral("transfer_encoding")].toString(), QStringLiteral("base64"));
    EXPECT_EQ(pdf[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
    EXPECT_EQ(pdf[QStringLiteral("content_id")].toString(), QStringLiteral("<htmlbody%1>").arg(name));

    const QByteArray bytes = QByteArray::fromBase64(pdf[QStringLiteral("base64")].toString().toLatin1());
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // The rows come out in the reverse of the order in SetUp: İzmir before Ankara, and within
    // Ankara Salatalık before Domates. The branch is printed once per group, 2.5 becomes 2,5 and
    // whole quantities carry no decimals.
    EXPECT_EQ(pdfTextOf(bytes),
              QStringLiteral("Tarih %1 ŞUBE : İzmir Çilek 12 KOLİ ŞUBE : Ankara Salatalık 5 ADET Domates 2,5 KG")
                  .arg(dateText(QDate::currentDate())));
    EXPECT_FALSE(server->rawMessage(1).contains(password.toLatin1()));
}

TEST_F(MailSend, PdfMailCarriesTheFileAsItIsToOneRecipient)
{
    startServer();
    setAccount(QStringLiteral("localhost"), server->port());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("731.pdf"));
    // The test renders the report itself under a name it picks, so the attachment name and content
    // id can be checked as fixed strings.
    renderMailReport(mailReportRows(dxMail), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes have to be read before sending, since the file is gone after a successful
    // SendPdfMail.
    const QByteArray original = f.readAll();
    f.close();

    SupplierMail mailer(db.business(), dxMail, options(pki->caFile()));
    // The account is loaded and handed over explicitly before SendPdfMail.
    mailer.setAccount(SupplierMail::accountOf(db.business().refresh()));
    test::ScriptedPrompts prompts;
    // Blanks around the first address are trimmed, and a second address of nothing but blanks
    // counts as none, so one recipient is left.
    ASSERT_TRUE(mailer.SendPdfMail(path, QStringLiteral(" tedarik@firma.test "), QStringLiteral("  ")))
        << mailer.lastError().toStdString();
    EXPECT_FALSE(QFile::exists(path));

    const auto received = server->messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("tedarik@firma.test")});
    const QJsonObject msg = received[0][QStringLiteral("message")].toObject();
    EXPECT_EQ(msg[QStringLiteral("headers")].toObject()[QStringLiteral("To")].toString(),
              QStringLiteral("tedarik@firma.test"));
    const QJsonObject pdf = msg[QStringLiteral("parts")].toArray()[2].toObject();
    EXPECT_EQ(pdf[QStringLiteral("filename")].toString(), QStringLiteral("731.pdf"));
    EXPECT_EQ(pdf[QStringLiteral("content_id")].toString(), QStringLiteral("<htmlbody731.pdf>"));
    // Equal hashes show that the attachment arrived byte for byte as it was on disk.
    EXPECT_EQ(pdf[QStringLiteral("sha256")].toString(),
              QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha256).toHex()));
}

// One mailer sends twice while the stored password changes in between. The second send can succeed
// only if the account is read again, and the one recorded message shows that the rejected login
// delivered nothing.
TEST_F(MailSend, SettingsAreReadAfreshOnEverySend)
{
    startServer();
    setAccount(QStringLiteral("localhost"), server->port(), QStringLiteral("eski-parola"));
    SupplierMail mailer(db.business(), dxMail, options(pki->caFile()));
    test::ScriptedPrompts prompts;
    EXPECT_FALSE(mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QString()));
    setAccount(QStringLiteral("localhost"), server->port());
    EXPECT_TRUE(mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QString()))
        << mailer.lastError().toStdString();
    EXPECT_EQ(server->messages().size(), 1);
    EXPECT_TRUE(leftPdfs().isEmpty());
}

TEST_F(MailSend, MissingServerSettingShowsItsBoxAndSendsNothing)
{
    // A host that was never set and one that was set to nothing must behave alike. No server is
    // started, as nothing is to be sent.
    for (const QVariant& host : {QVariant(), QVariant(QString())}) {
        setAccount(host, 465);
        SupplierMail mailer(db.business(), dxMail, options(pki->caFile()));
        // The mailer only tells; whoever shows boxes shows its text.
        mailer.setSettingsMissingNotice(
            [] { Prompts::instance().plain(nullptr, SupplierMail::settingsMissingText()); });
        test::ScriptedPrompts prompts;
        prompts.expectPlain(QStringLiteral("Mail ayarları eksik. Mail gönderilemedi."));
        EXPECT_FALSE(mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QString()));
        EXPECT_TRUE(prompts.done());
        EXPECT_TRUE(leftPdfs().isEmpty());
    }
}

TEST_F(MailSend, RefusalsReturnFalseWithoutABoxAndLeaveNoPdf)
{
    // One row is one failing send. A row gives what is stored in the database, which CA the client
    // trusts, the recipients, and the start of the reason expected in lastError().
    struct Case {
        const char* name;
        SmtpTestServer::Mode mode;
        QString host;
        int port; // 0: the server's port; -1: a closed port; -2: no port set
        QString pass;
        QString caBundle; // "ca", "other" or empty
        QString mail, mail2;
        int connectTimeout = 5, sendTimeout = 20;
        const char* cause = ""; // how the reason starts: Turkish, what to check
    };
    const QString localhost = QStringLiteral("localhost");
    const QString to = QStringLiteral("tedarik@firma.test");
    const Case cases[] = {
        {"untrusted certificate",
         SmtpTestServer::Mode::Tls,
         localhost,
         0,
         password,
         QStringLiteral("other"),
         to,
         {},
         5,
         20,
         "Mail sunucusunun güvenlik sertifikası doğrulanamadı"},
        {"system trust store only",
         SmtpTestServer::Mode::Tls,
         localhost,
         0,
         password,
         {},
         to,
         {},
         5,
         20,
         "Mail sunucusunun güvenlik sertifikası doğrulanamadı"},
        {"certificate for another host",
         SmtpTestServer::Mode::Tls,
         QStringLiteral("127.0.0.1"),
         0,
         password,
         QStringLiteral("ca"),
         to,
         {},
         5,
         20,
         "Mail sunucusunun güvenlik sertifikası doğrulanamadı"},
        {"wrong password",
         SmtpTestServer::Mode::Tls,
         localhost,
         0,
         QStringLiteral("yanlis"),
         QStringLiteral("ca"),
         to,
         {},
         5,
         20,
         "Mail sunucusu kullanıcı adını ya da şifreyi kabul etmedi"},
        {"refused recipient", SmtpTestServer::Mode::Tls, localhost, 0, password, QStringLiteral("ca"), to,
         QStringLiteral("refused@firma.test"), 5, 20, "Mail sunucusu alıcı adresini kabul etmedi"},
        {"plain-text server",
         SmtpTestServer::Mode::Plain,
         localhost,
         0,
         password,
         QStringLiteral("ca"),
         to,
         {},
         5,
         20,
         "Mail sunucusuyla güvenli bağlantı (SSL/TLS) kurulamadı"},
        {"closed port",
         SmtpTestServer::Mode::Tls,
         localhost,
         -1,
         password,
         QStringLiteral("ca"),
         to,
         {},
         5,
         20,
         "Mail sunucusuna bağlanılamadı"},
        {"no port",
         SmtpTestServer::Mode::Tls,
         localhost,
         -2,
         password,
         QStringLiteral("ca"),
         to,
         {},
         5,
         20,
         "SMTP portu geçersiz (0)"},
        {"server never answers",
         SmtpTestServer::Mode::Silent,
         localhost,
         0,
         password,
         QStringLiteral("ca"),
         to,
         {},
         1,
         2,
         "Mail sunucusu zamanında yanıt vermedi"},
        {"line break in an address",
         SmtpTestServer::Mode::Tls,
         localhost,
         0,
         password,
         QStringLiteral("ca"),
         QStringLiteral("tedarik@firma.test\r\nBcc: baska@firma.test"),
         {},
         5,
         20,
         "Alıcı adresi geçersiz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started even for the closed and the missing port, because messages() is asked in every
        // case.
        startServer(c.mode);
        // Turns the codes into a stored value. For -2 the QVariant stays null, setAccount writes
        // NULL, and the mailer reports that as port 0, hence the "(0)" in the expected reason.
        const QVariant port = c.port == 0 ? QVariant(server->port())
            : c.port == -1                ? QVariant(SmtpTestServer::closedPort())
                                          : QVariant();
        setAccount(c.host, port, c.pass);
        SmtpOptions o = options(c.caBundle == QStringLiteral("ca")          ? pki->caFile()
                                    : c.caBundle == QStringLiteral("other") ? pki->otherCaFile()
                                                                            : QString());
        o.connectTimeout = c.connectTimeout;
        o.sendTimeout = c.sendTimeout;
        SupplierMail mailer(db.business(), dxMail, o);
        test::ScriptedPrompts prompts;
        EXPECT_FALSE(mailer.SendSupplierMail(c.mail, c.mail2));
        // Only the beginning is compared, so further detail may follow the reason.
        EXPECT_TRUE(mailer.lastError().startsWith(QString::fromUtf8(c.cause))) << mailer.lastError().toStdString();
        EXPECT_EQ(mailer.failureText(), mailer.lastError());
        EXPECT_FALSE(mailer.lastError().contains(password));
        EXPECT_TRUE(server->messages().isEmpty());
        EXPECT_TRUE(leftPdfs().isEmpty());
        server.reset();
    }
}

TEST_F(MailSend, UnwritablePdfRaises)
{
    QTemporaryDir dir;
    // A regular file stands where the PDF folder should be, so no PDF can be created below it.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With a host stored, the send does not end in the missing settings notice.
    setAccount(QStringLiteral("localhost"), 465);
    SupplierMail mailer(db.business(), dxMail, options(pki->caFile()));
    mailer.setPdfFolder(dir.filePath(QStringLiteral("file")));
    test::ScriptedPrompts prompts;
    // A report that cannot be written is thrown as an exception, unlike the mail refusals above,
    // which return false.
    EXPECT_THROW(mailer.SendSupplierMail(QStringLiteral("tedarik@firma.test"), QString()), MailReportError);
}

TEST(MailPdfFolder, IsPrivateToTheUser)
{
    const QFileInfo folder(mailPdfFolder());
    EXPECT_TRUE(folder.isDir());
    // The mask keeps the read and write bits of group and others; none may be set. The owner's
    // bits are not looked at.
    EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    // A second call has to give the same path, not a new folder.
    EXPECT_EQ(mailPdfFolder(), folder.filePath());
}
