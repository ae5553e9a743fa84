/*
 * Reads the single settings row into a plain Settings value, keeps it as a cache, and opens the
 * row for editing. m_read links the methods: refresh() fills the cache and sets it, editRow() and
 * writeCutOff() clear it, and settings() queries again only when it is clear. The cut-off passes
 * through ReadTimeOfDay(), since it can arrive as a time, a date-time or text.
 */
#include "business/BusinessContext.h"

#include "business/SettingsRow.h"
#include "db/Logging.h"
#include "db/Query.h"
#include "schema/SqlDialect.h"

namespace vt::business {

QTime ReadTimeOfDay(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // A date-time text keeps its time part; SQL Server's TIME may carry up to
    // seven fraction digits, of which milliseconds are enough here.
    QString time = text.contains(QLatin1Char(' ')) ? text.section(QLatin1Char(' '), -1) : text;
    if (time.contains(QLatin1Char('T')))
        time = time.section(QLatin1Char('T'), -1);
    // Three digits after the dot are kept: in "08:30:15.1234567" the dot is at 8, so left(12)
    // gives "08:30:15.123". Shorter texts are left as they are.
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time = time.left(dot + 4);
    // QTime::fromString must match the whole text, so "08:30" fails the first three formats and is
    // read by the last. Text that fits none ends as an invalid time, the same result as null.
    for (const QString& format : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss.z"),
                                  QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime t = QTime::fromString(time, format);
        if (t.isValid())
            return t;
    }
    return {};
}

BusinessContext::BusinessContext(const db::Connection& connection) : m_connection(connection)
{ }

const Settings& BusinessContext::refresh()
{
    // Every column, so that a database of an older version (or a server that
    // gives fewer columns) reads what it has; the missing ones stay unset.
    db::Query q(m_connection, QStringLiteral("SELECT * FROM AYARLAR"));
    q.open();
    // Filled apart from m_settings, so that an exception while reading leaves the earlier settings
    // and m_read as they were.
    Settings s;
    s.stored = !q.isEmpty();
    if (s.stored) {
        const auto text = [&q](const char* column) {
            const QString field = QString::fromLatin1(column);
            return q.hasField(field) ? q.text(field) : QString();
        };
        const QString port = QStringLiteral("MAILPORT");
        const QString turkish = QStringLiteral("SMSTURKCE");
        const QString cutOff = QStringLiteral("SONSAAT");
        s.sms.user = text("SMSUSER");
        s.sms.password = text("SMSPASS");
        s.sms.title = text("SMSBASLIK");
        s.sms.turkish = q.hasField(turkish) && q.boolean(turkish);
        s.mail.host = text("MAILSMTP");
        s.mail.port = q.hasField(port) ? q.integer(port) : 0;
        s.mail.user = text("MAILUSER");
        s.mail.password = text("MAILPASS");
        s.cutOff = q.hasField(cutOff) ? ReadTimeOfDay(q.value(cutOff)) : QTime();
        logging::addSecret(s.sms.password);
        logging::addSecret(s.mail.password);
    }
    m_settings = s;
    m_read = true;
    // The reference is to the member itself, so a later refresh() changes what its holder sees;
    // copy it to keep one state.
    return m_settings;
}

const Settings& BusinessContext::settings()
{
    return m_read ? m_settings : refresh();
}

SettingsRow* BusinessContext::editRow(QObject* parent)
{
    auto* row = new SettingsRow(m_connection, parent);
    // Every column is selected, not just the edited ones, because SettingsRow::writeUpdate finds
    // the row again by the values read here, SMSBASLIK among them.
    row->setSql(QStringLiteral("SELECT *,%1 AS SAATI FROM AYARLAR")
                    .arg(m_connection.dialect().hourMinuteOf(QStringLiteral("SONSAAT"))));
    row->open();
    if (row->isEmpty()) {
        row->insert();
    } else {
        row->first();
        row->edit();
    }
    // What the window writes is read again at the next use.
    m_read = false;
    return row;
}

void BusinessContext::writeCutOff(const QTime& cutOff)
{
    db::Query update(m_connection, QStringLiteral("UPDATE AYARLAR SET SONSAAT=:T"));
    // Seconds are dropped: 16:45:30 is stored as 16:45:00.
    update.setParam(QStringLiteral("T"), QTime(cutOff.hour(), cutOff.minute(), 0));
    update.execute();
    m_read = false;
}

} // namespace vt::business
