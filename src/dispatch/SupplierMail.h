#pragma once

#include "business/BusinessContext.h"
#include "db/Connection.h"
#include "dispatch/MailSmtp.h"

#include <QString>

#include <functional>

namespace vt::db {
class MemTable;
class RowSet;
} // namespace vt::db

namespace vt::dispatch {

// Declares the fields of the in-memory mail table: SUBE, URUN, MIKTAR, BIRIM.
void PrepareMailTable(db::MemTable& dxMail);

// Refills `dxMail` from the supplier's lines (fields SUBESI, URUNADI, MIKTAR,
// BIRIM, DURUM), skipping sent lines when `onlyUnsent`. Each row goes in front of
// the one inserted before it, so the table holds the lines in reverse order.
void FillMailTable(const db::RowSet& tedHar, bool onlyUnsent, db::MemTable& dxMail);

// The folder the order-list PDFs are written to while they are mailed: private
// to this process (owner-only), created on first use and removed at exit.
// Raises MailReportError when it cannot be created.
QString mailPdfFolder();

// A new order-list file in `folder`, named by a decimal number from 0 to
// 9,999,998 ("731.pdf", also the attachment's name and the tail of its
// Content-ID): created empty at once, so that no other send of this process,
// on any thread, draws the same name. Raises MailReportError when none can be made.
QString NewMailPdfPath(const QString& folder);

// Removes the order-list folders that ended processes of this user left in
// the temporary folder (a process killed before it could remove its own):
// only the program's own folders, owned by this user, whose process is gone
// (a folder of an older version without a lock file: untouched for the given
// time). Returns how many went.
int RemoveLeftoverMailFolders(const QString& tempFolder = QString(), int olderThanSecondsWithoutLock = 3600);

// Sends the supplier order e-mail: the mail account of the business settings,
// the order list of `dxMail` as a PDF and the SMTP exchange.
class SupplierMail {
public:
    SupplierMail(business::BusinessContext& business, const db::RowSet& dxMail,
                 SmtpOptions options = SmtpOptions::fromLocalSettings());

    // Reads the SMTP settings afresh (the context's refresh), renders the order list to a new PDF, sends
    // it and deletes it. Raises MailReportError when the PDF cannot be written.
    bool SendSupplierMail(const QString& mail, const QString& mail2);
    // Mails the PDF at `pdfPath` with the settings last read; true when the
    // server accepted the message.
    bool SendPdfMail(const QString& pdfPath, const QString& mail, const QString& mail2);

    // Called when a send finds no mail server set (MAILSMTP empty): whoever
    // shows boxes tells the user settingsMissingText(). On a run's thread it is
    // called there; the caller decides when and where to show it.
    void setSettingsMissingNotice(std::function<void()> notice) { m_settingsMissing = std::move(notice); }
    static QString settingsMissingText();

    // The SMTP settings last read.
    const SmtpAccount& account() const { return m_account; }
    void setAccount(const SmtpAccount& account) { m_account = account; }
    // Another folder for the PDFs (the private temporary folder by default).
    void setPdfFolder(const QString& folder) { m_pdfFolder = folder; }
    // Why the last send failed (no password in it).
    QString lastError() const { return m_lastError; }
    // The same for the box that reports the failure: a Turkish cause with the
    // library's text under it; empty when the user has been told already (the
    // box of missing mail settings).
    QString failureText() const { return m_failureText; }

    // The SMTP account of the business settings.
    static SmtpAccount accountOf(const business::Settings& settings);

private:
    QString newPdfPath() const;

    business::BusinessContext& m_business;
    const db::RowSet& m_dxMail;
    SmtpOptions m_options;
    SmtpAccount m_account;
    QString m_pdfFolder;
    QString m_lastError;
    QString m_failureText;
    std::function<void()> m_settingsMissing;
};

} // namespace vt::dispatch
