#pragma once

#include "business/Clock.h"
#include "db/Connection.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

namespace vt::business {

class SettingsRow;

// A time of day as the databases give it (TIME column, "HH:MM:SS" text, a
// date-time); invalid for null or empty.
QTime ReadTimeOfDay(const QVariant& value);

// The SMS gateway account and how its messages go (SMSUSER, SMSPASS,
// SMSBASLIK, SMSTURKCE).
struct SmsAccount {
    QString user;
    QString password;
    QString title;
    bool turkish = false;
};

// The SMTP account the supplier e-mails go from (MAILSMTP, MAILPORT, MAILUSER,
// MAILPASS); port 0 when unset.
struct MailAccount {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

// The business settings row as read once: a plain value, so that a run on
// another thread takes a copy instead of the connection it was read on.
struct Settings {
    bool stored = false; // AYARLAR has a row
    SmsAccount sms;
    MailAccount mail;
    QTime cutOff; // SONSAAT, the daily order cut-off; invalid when unset
};

// The business context of one connection: the settings of AYARLAR (this is
// their only reader and writer) and the clock "now" comes from. The program
// makes one beside its connection (app/DataModule) and hands it to every
// window the way it hands the connection; a run on a worker thread gets a
// Settings copy, never the context. Belongs to the thread of its connection.
class BusinessContext {
public:
    explicit BusinessContext(const db::Connection& connection);
    BusinessContext(const BusinessContext&) = delete;
    BusinessContext& operator=(const BusinessContext&) = delete;

    const db::Connection& connection() const { return m_connection; }

    // Reads the row again, in one statement, and returns it: what another
    // workstation (or the settings window) changed meanwhile applies from now
    // on. No row gives the defaults. The passwords join the log's secrets.
    // Raises db::DbError.
    const Settings& refresh();
    // The row last read; read first when it has not been yet (or was written
    // since).
    const Settings& settings();

    // "Now" and "today" for every window and run of this context.
    Clock& clock() { return m_clock; }
    QDateTime now() const { return m_clock.now(); }
    QDate today() const { return m_clock.today(); }

    // The settings window's editing: the row read afresh (with its cut-off
    // as hours and minutes in SAATI), in Edit state, or in Insert state when
    // the table has none; posting it writes only the columns typed into.
    SettingsRow* editRow(QObject* parent);
    // Writes the cut-off (hours and minutes) into every row of the table.
    void writeCutOff(const QTime& cutOff);

private:
    db::Connection m_connection;
    Settings m_settings;
    bool m_read = false;
    Clock m_clock;
};

} // namespace vt::business
