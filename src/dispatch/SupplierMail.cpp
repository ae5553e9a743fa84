/*
 * Builds the supplier order e-mail and looks after the temporary PDFs it needs. FillMailTable
 * turns the supplier's lines into the mail table, which has to be filled before SendSupplierMail
 * renders it to a PDF and passes the path to SendPdfMail for the SMTP exchange. Unless a caller
 * sets another folder, the PDFs go to one folder per process, and the lock file in it tells
 * RemoveLeftoverMailFolders whether that process has gone. A failed SMTP exchange is reported by
 * the return value and the error texts, a failed folder by an exception.
 */
#include "dispatch/SupplierMail.h"

#include "db/Logging.h"

#include "db/MemTable.h"
#include "db/Query.h"
#include "dispatch/MailReport.h"
#include "dispatch/SupplierLines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>
#include <mutex>

namespace vt::dispatch {

namespace {
// The file names are 0..9,999,998 from a generator seeded once per process.
constexpr quint32 fileNameRange = 9999999;

// Removes the file whatever way the call ends.
struct FileRemover {
    QString path;
    ~FileRemover()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};
} // namespace

void PrepareMailTable(db::MemTable& dxMail)
{
    dxMail.setFieldNames(
        {QStringLiteral("SUBE"), QStringLiteral("URUN"), QStringLiteral("MIKTAR"), QStringLiteral("BIRIM")});
}

void FillMailTable(const db::RowSet& tedHar, bool onlyUnsent, db::MemTable& dxMail)
{
    // Declares the fields just for a table that has none, so one prepared earlier keeps its field
    // list.
    if (dxMail.fieldCount() == 0)
        PrepareMailTable(dxMail);
    dxMail.close();
    dxMail.open();
    for (const SupplierLine& line : SupplierLines(tedHar, onlyUnsent)) {
        dxMail.insert();
        dxMail.setValue(QStringLiteral("SUBE"), line.subesi);
        dxMail.setValue(QStringLiteral("URUN"), line.urunadi);
        dxMail.setValue(QStringLiteral("MIKTAR"), line.miktar);
        dxMail.setValue(QStringLiteral("BIRIM"), line.birim);
        dxMail.post();
    }
}

namespace {

// mailPdfFolder creates folders under this prefix and RemoveLeftoverMailFolders finds them by it.
// After a change of prefix, folders left under the old one would no longer be found.
const QString mailFolderPrefix = QStringLiteral("velmora-tedarik-mail-");
const QString folderLockName = QStringLiteral(".kullanimda");

} // namespace

QString mailPdfFolder()
{
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> dir;
    // Held while this process lives: a folder whose lock is free again was
    // left by a process that ended without removing it.
    static std::unique_ptr<QLockFile> inUse;
    std::lock_guard lock(mutex);
    // True on the first call, after a failed creation, which is thus tried again, and when
    // something has deleted the folder while the process was running.
    if (!dir || !dir->isValid() || !QFileInfo(dir->path()).isDir()) {
        inUse.reset();
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + mailFolderPrefix
                                              + QStringLiteral("XXXXXX"));
        if (dir->isValid()) {
            // The lock file sits inside the folder it stands for, under the name
            // RemoveLeftoverMailFolders looks up. It is taken without waiting.
            inUse = std::make_unique<QLockFile>(QDir(dir->path()).filePath(folderLockName));
            inUse->setStaleLockTime(0);
            inUse->tryLock(0);
        }
    }
    if (!dir->isValid())
        throw MailReportError(QStringLiteral("Geçici klasör oluşturulamadı: %1").arg(dir->errorString()));
    return dir->path();
}

QString NewMailPdfPath(const QString& folder)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = QDir(folder).filePath(QString::number(QRandomGenerator::global()->bounded(fileNameRange))
                                                   + QStringLiteral(".pdf"));
        QFile file(path);
        // NewOnly makes the open fail when the file exists, so checking the name and claiming it
        // are one step. The empty file stays behind as the claim when `file` closes.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // Once the folder is gone no further name can succeed, so the remaining attempts are
        // skipped.
        if (!QFileInfo(folder).isDir())
            break;
    }
    throw MailReportError(
        QStringLiteral("Sipariş listesi için dosya oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder)));
}

int RemoveLeftoverMailFolders(const QString& tempFolder, int olderThanSecondsWithoutLock)
{
    const QString where = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
    // Whose folders are ours: the owner of a file this process makes now.
    QTemporaryFile probe(where + QStringLiteral("/velmora-tedarik-sahip-XXXXXX"));
    // Without a probe file there is no owner to compare with, so nothing is deleted.
    if (!probe.open())
        return 0;
    const uint self = QFileInfo(probe.fileName()).ownerId();
    probe.close();
    int removed = 0;
    const QFileInfoList folders = QDir(where).entryInfoList({mailFolderPrefix + QLatin1Char('*')},
                                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        if (folder.ownerId() != self || folder.isSymLink())
            continue;
        const QString lockPath = QDir(folder.absoluteFilePath()).filePath(folderLockName);
        bool left = false;
        // A lock held by a running process, this one included, cannot be taken, and its folder
        // stays. Without a lock file age decides: at the default 3600, a folder last modified
        // 3,600 seconds ago stays and one of 3,601 seconds goes.
        if (QFileInfo::exists(lockPath)) {
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0); // free only when its process has gone
            left = lock.tryLock(0);
            // Gives up the lock file before the folder is deleted, because Windows does not remove
            // a file that is still open.
            if (left)
                lock.unlock();
        } else {
            // Made before folders had a lock: left when nobody has touched it for long.
            left = folder.lastModified().secsTo(QDateTime::currentDateTime()) > olderThanSecondsWithoutLock;
        }
        // A folder that could not be removed completely is not counted and is met again on the
        // next call.
        if (left && QDir(folder.absoluteFilePath()).removeRecursively()) {
            ++removed;
            qCInfo(lcDispatch, "Sona ermiş bir gönderimden kalan geçici klasör silindi: %s",
                   qUtf8Printable(folder.absoluteFilePath()));
        }
    }
    return removed;
}

QString SupplierMail::settingsMissingText()
{
    return QStringLiteral("Mail ayarları eksik. Mail gönderilemedi.");
}

// Keeps references to the context and the mail table, so both must outlive this object. The table
// is read at each SendSupplierMail, not here.
SupplierMail::SupplierMail(business::BusinessContext& business, const db::RowSet& dxMail, SmtpOptions options)
    : m_business(business), m_dxMail(dxMail), m_options(std::move(options))
{ }

SmtpAccount SupplierMail::accountOf(const business::Settings& settings)
{
    SmtpAccount a;
    a.host = settings.mail.host;
    a.port = settings.mail.port;
    a.user = settings.mail.user;
    a.password = settings.mail.password;
    logging::addSecret(a.password);
    return a;
}

QString SupplierMail::newPdfPath() const
{
    // The private folder is created only when no other was set. Its MailReportError passes through
    // SendSupplierMail to the caller.
    const QString folder = m_pdfFolder.isEmpty() ? mailPdfFolder() : m_pdfFolder;
    QString path;
    // A name still in use by another send of this process is drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + QLatin1Char('/') + QString::number(QRandomGenerator::global()->bounded(fileNameRange))
            + QStringLiteral(".pdf");
        if (!QFileInfo::exists(path))
            break;
    }
    return path;
}

bool SupplierMail::SendSupplierMail(const QString& mail, const QString& mail2)
{
    m_account = accountOf(m_business.refresh());
    const QString pdfPath = newPdfPath();
    // Declared before rendering so that a half-written PDF also goes when renderMailReport throws
    // or the send fails. After a successful send the file is already gone and this second removal
    // does nothing.
    FileRemover remover{pdfPath};
    renderMailReport(mailReportRows(m_dxMail), pdfPath);
    return SendPdfMail(pdfPath, mail, mail2);
}

bool SupplierMail::SendPdfMail(const QString& pdfPath, const QString& mail, const QString& mail2)
{
    m_lastError.clear();
    m_failureText.clear();
    if (m_account.host.isEmpty()) {
        m_lastError = settingsMissingText();
        if (m_settingsMissing)
            m_settingsMissing();
        return false;
    }
    QFile pdf(pdfPath);
    if (!pdf.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("Sipariş listesi (PDF) okunamadı. Geçici klasörün yazılabildiğini kontrol ediniz."
                                     "\nTeknik ayrıntı: %1: %2")
                          .arg(QDir::toNativeSeparators(pdfPath), pdf.errorString());
        m_failureText = m_lastError;
        return false;
    }
    // The whole PDF is held in memory and the file closed before the SMTP exchange, so no open
    // handle hinders its deletion.
    const QByteArray bytes = pdf.readAll();
    pdf.close();
    const MailMessage message = buildSupplierMessage(m_account.user, mail, mail2, QFileInfo(pdfPath).fileName(), bytes);
    const SmtpResult result = sendSmtpMail(m_account, m_options, message);
    if (!result.ok) {
        m_lastError = result.error();
        m_failureText = m_lastError;
        return false;
    }
    // Deletes the PDF on success only. After a failure it stays for a caller who passed its own
    // path, while SendSupplierMail's remover clears the one made there.
    QFile::remove(pdfPath);
    return true;
}

} // namespace vt::dispatch
