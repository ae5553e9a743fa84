/*
 * Keeps two runs from sending to the same supplier for the same day. A run writes one row per
 * supplier with an end time taken from the server's clock, extends it while it works and deletes
 * it when done. A row left behind by a run that died loses its force at that end time. On the same
 * computer it can lose it sooner, because a run also holds a lock file whose state shows whether
 * its process still exists. The read-only queries at the end judge rows by the same test as the
 * claiming itself.
 */
#include "dispatch/DispatchClaims.h"

#include "db/DbError.h"
#include "db/Logging.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

namespace vt::dispatch {

namespace {

const QString claimColumns = QStringLiteral("TED_ID, CALISMA, ISTASYON, KULLANICI, TARIH, BITIS");

ClaimHolder holderOf(const db::Query& q)
{
    ClaimHolder h;
    h.runId = q.text(QStringLiteral("CALISMA"));
    h.workstation = q.text(QStringLiteral("ISTASYON"));
    h.user = q.text(QStringLiteral("KULLANICI"));
    h.since = SqlDialect::readDateTime(q.value(QStringLiteral("TARIH")));
    h.until = SqlDialect::readDateTime(q.value(QStringLiteral("BITIS")));
    return h;
}

// The two listing functions ask this first, so a database without the table simply has no runs to
// show. claim() does not ask and needs the table.
bool claimTableExists(const db::Connection& connection)
{
    return connection.database().tables().contains(QStringLiteral("ILETIMKILIT"), Qt::CaseInsensitive);
}

} // namespace

QString ClaimHolder::text() const
{
    // A missing workstation name or start time is replaced by a general wording or a question
    // mark, so the sentence stays readable.
    QString text = QStringLiteral("Başka bir iletim sürüyor: %1, %2")
                       .arg(workstation.isEmpty() ? QStringLiteral("başka bir bilgisayar") : workstation,
                            since.isValid() ? since.toString(QStringLiteral("HH:mm")) : QStringLiteral("?"));
    if (!user.isEmpty())
        text += QStringLiteral(" (kullanıcı: %1)").arg(user);
    return text;
}

// The name is both stored in the rows and compared by isLive(), so both sides must come from here,
// cut to the same 100 characters.
QString ThisWorkstation()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("bilinmeyen") : name.left(100);
}

// Claims are written and judged by this one clock, so computers whose own clocks differ still
// agree on when a claim ends. An unreadable time raises DbError, since no end could be worked out
// from it.
QDateTime ServerNow(const db::Connection& connection)
{
    db::Query q(connection, QStringLiteral("SELECT ") + connection.dialect().now() + QStringLiteral(" AS SIMDI"));
    q.open();
    const QDateTime now = SqlDialect::readDateTime(q.valueAt(0, 0));
    q.close();
    if (!now.isValid())
        throw db::DbError(QStringLiteral("server time unreadable"),
                          QStringLiteral("Veritabanı sunucusunun saati okunamadı."));
    return now;
}

// The path follows from the run ID alone, so another process with the same temporary folder can
// find the file from a claim row.
QString RunClaims::aliveFile(const QString& runId)
{
    return QDir::tempPath() + QStringLiteral("/velmora-iletim-") + runId + QStringLiteral(".kilit");
}

// `now` must be the server's time. A claim with no readable end counts as over, as does one that
// ends exactly now.
bool RunClaims::isLive(const ClaimHolder& holder, const QDateTime& now)
{
    if (!holder.until.isValid() || holder.until <= now)
        return false;
    // The lock file of another computer cannot be looked at, so there the end time alone decides.
    if (holder.workstation != ThisWorkstation() || holder.runId.isEmpty())
        return true;
    // A run of this workstation: its lock file tells whether its process is
    // still there. No file (another temporary folder, a private one of a
    // service) says nothing: the claim then lives until BITIS.
    const QString path = aliveFile(holder.runId);
    // Must come before the test for the lock file: once that file has been removed, its absence
    // would read as a live claim, and only this marker says otherwise.
    if (QFileInfo::exists(endedFile(holder.runId)))
        return false;
    if (!QFileInfo::exists(path))
        return true;
    QLockFile probe(path);
    probe.setStaleLockTime(0); // stale only when its process has gone
    // Waits for nothing: success means that no running process holds the lock. A failure leaves
    // the claim standing.
    if (probe.tryLock(0)) {
        // Unlocking removes the file: the marker keeps the answer for the
        // run's other claims.
        QFile ended(endedFile(holder.runId));
        // Opening for writing creates the file. Its existence is the whole message, so nothing is
        // written into it.
        if (ended.open(QIODevice::WriteOnly))
            ended.close();
        probe.unlock();
        qCInfo(lcDispatch, "Bu bilgisayarda sona ermiş bir iletimin tedarikçi kaydı serbest bırakıldı: %s",
               qUtf8Printable(holder.runId));
        return false;
    }
    return true;
}

// At least 5 seconds are used, so a zero or negative duration cannot produce claims that are over
// as soon as they are written.
RunClaims::RunClaims(const db::Connection& connection, const QDate& day, const QString& runId, const QString& user,
                     int seconds)
    : m_connection(connection), m_day(day), m_runId(runId), m_user(user), m_seconds(std::max(5, seconds))
{
    m_alive = std::make_unique<QLockFile>(aliveFile(runId));
    m_alive->setStaleLockTime(0);
    // The lock is held as long as this object keeps m_alive. Failing to get it does not stop the
    // run.
    if (!m_alive->tryLock(0)) {
        // Without it a run on this workstation waits for BITIS instead.
        qCWarning(lcDispatch, "İletim kilit dosyası yazılamadı: %s", qUtf8Printable(aliveFile(runId)));
        m_alive.reset();
    }
}

QString RunClaims::endedFile(const QString& runId)
{
    return aliveFile(runId) + QStringLiteral(".bitti");
}

// The body runs before m_alive is destroyed, so the marker is in place before the lock file goes
// away.
RunClaims::~RunClaims()
{
    releaseAll();
    if (!m_held.isEmpty()) {
        // The rows stay until BITIS; this workstation's runs need not wait.
        QFile ended(endedFile(m_runId));
        if (ended.open(QIODevice::WriteOnly))
            ended.close();
    }
}

// Returns the suppliers left to other live runs, with their holders; an empty result means that no
// other run stands in the way. Errors reach the caller, unlike in renew() and release().
QHash<int, ClaimHolder> RunClaims::claim(const QList<int>& suppliers)
{
    QHash<int, ClaimHolder> others;
    QSet<int> claimed;
    QList<ClaimHolder> endedHere;
    if (suppliers.isEmpty())
        return others;
    const SqlDialect& dialect = m_connection.dialect();
    m_connection.inTransaction([&] {
        // Emptied inside the transaction, so that a second pass through this block would not add
        // to the results of the first.
        others.clear();
        claimed.clear();
        endedHere.clear();
        const QDateTime now = ServerNow(m_connection);
        // The set drops repeated suppliers, which would otherwise be inserted twice.
        const QSet<int> wanted(suppliers.cbegin(), suppliers.cend());
        QList<int> stale;
        {
            // The inner block ends the reading query before the deletes and inserts on the same
            // table begin.
            db::Query rows(m_connection, QStringLiteral("SELECT %1 FROM ILETIMKILIT WHERE GUN=:GUN").arg(claimColumns));
            rows.setParam(QStringLiteral("GUN"), dialect.dayStart(m_day));
            rows.open();
            for (bool more = rows.first(); more; more = rows.next()) {
                const int supplier = rows.integer(QStringLiteral("TED_ID"));
                if (!wanted.contains(supplier))
                    continue;
                const ClaimHolder holder = holderOf(rows);
                if (holder.runId == m_runId)
                    continue; // ours already
                if (isLive(holder, now)) {
                    others.insert(supplier, holder);
                } else {
                    stale << supplier;
                    if (holder.workstation == ThisWorkstation())
                        endedHere << holder;
                }
            }
        }
        // Clears expired rows of every day and supplier, not just the wanted ones. The statement
        // after it is still needed for rows whose end lies ahead but whose process has gone.
        db::Query expired(m_connection, QStringLiteral("DELETE FROM ILETIMKILIT WHERE BITIS<:SIMDI"));
        expired.setParam(QStringLiteral("SIMDI"), dialect.bindDateTime(now));
        expired.execute();
        db::Query drop(m_connection, QStringLiteral("DELETE FROM ILETIMKILIT WHERE TED_ID=:TED_ID AND GUN=:GUN"));
        for (int supplier : std::as_const(stale)) {
            drop.setParam(QStringLiteral("TED_ID"), supplier);
            drop.setParam(QStringLiteral("GUN"), dialect.dayStart(m_day));
            drop.execute();
        }
        db::Query take(m_connection,
                       QStringLiteral("INSERT INTO ILETIMKILIT (TED_ID,GUN,CALISMA,ISTASYON,KULLANICI,TARIH,BITIS) "
                                      "VALUES (:TED_ID,:GUN,:CALISMA,:ISTASYON,:KULLANICI,:TARIH,:BITIS)"));
        for (int supplier : wanted) {
            if (others.contains(supplier) || m_held.contains(supplier))
                continue;
            take.setParam(QStringLiteral("TED_ID"), supplier);
            take.setParam(QStringLiteral("GUN"), dialect.dayStart(m_day));
            take.setParam(QStringLiteral("CALISMA"), m_runId);
            take.setParam(QStringLiteral("ISTASYON"), ThisWorkstation());
            take.setParam(QStringLiteral("KULLANICI"), m_user.left(50));
            take.setParam(QStringLiteral("TARIH"), dialect.bindDateTime(now));
            // The end is counted from the time read at the start of the transaction: at 10:00:00
            // with 120 seconds it becomes 10:02:00.
            take.setParam(QStringLiteral("BITIS"), dialect.bindDateTime(now.addSecs(m_seconds)));
            take.execute();
            claimed.insert(supplier);
        }
    });
    // Joined only after the transaction has succeeded, so a rolled-back insert is never taken for
    // a held claim.
    m_held.unite(claimed);
    // The markers had to last through the loop above, where one answers for further rows of the
    // same ended run.
    for (const ClaimHolder& gone : std::as_const(endedHere))
        QFile::remove(endedFile(gone.runId));
    return others;
}

// One statement moves the end of the run's rows for whichever suppliers it holds. It has to be
// repeated before the duration runs out, or other runs may take the suppliers. On failure the
// earlier end time still stands and false is returned.
bool RunClaims::renew()
{
    if (m_held.isEmpty())
        return true;
    try {
        m_connection.inTransaction([&] {
            const QDateTime now = ServerNow(m_connection);
            db::Query q(m_connection, QStringLiteral("UPDATE ILETIMKILIT SET BITIS=:BITIS WHERE CALISMA=:CALISMA"));
            q.setParam(QStringLiteral("BITIS"), m_connection.dialect().bindDateTime(now.addSecs(m_seconds)));
            q.setParam(QStringLiteral("CALISMA"), m_runId);
            q.execute();
        });
        return true;
    } catch (const db::DbError& e) {
        qCWarning(lcDispatch, "Tedarikçi kayıtlarının süresi uzatılamadı: %s", qUtf8Printable(e.message()));
        return false;
    }
}

// Releasing a supplier that is not held is a success without any statement.
bool RunClaims::release(int supplierId)
{
    if (!m_held.contains(supplierId))
        return true;
    try {
        // The run ID in the condition protects a row that another run wrote after ours had
        // expired.
        db::Query q(m_connection,
                    QStringLiteral("DELETE FROM ILETIMKILIT WHERE TED_ID=:TED_ID AND GUN=:GUN AND CALISMA=:CALISMA"));
        q.setParam(QStringLiteral("TED_ID"), supplierId);
        q.setParam(QStringLiteral("GUN"), m_connection.dialect().dayStart(m_day));
        q.setParam(QStringLiteral("CALISMA"), m_runId);
        q.execute();
        // Removed only after the delete worked; otherwise the supplier stays in the set and
        // releaseAll() tries it again.
        m_held.remove(supplierId);
        return true;
    } catch (const db::DbError& e) {
        qCWarning(lcDispatch, "Tedarikçi kaydı bırakılamadı (süresi dolunca serbest kalır): %s",
                  qUtf8Printable(e.message()));
        return false;
    }
}

// Called by the destructor, so no exception may leave it: one escaping there would end the
// program. After a failure m_held stays filled, which tells the destructor to write the marker.
void RunClaims::releaseAll()
{
    if (!m_held.isEmpty()) {
        try {
            db::Query q(m_connection, QStringLiteral("DELETE FROM ILETIMKILIT WHERE CALISMA=:CALISMA"));
            q.setParam(QStringLiteral("CALISMA"), m_runId);
            q.execute();
            m_held.clear();
        } catch (const db::DbError& e) {
            qCWarning(lcDispatch, "Tedarikçi kayıtları bırakılamadı (süreleri dolunca serbest kalır): %s",
                      qUtf8Printable(e.message()));
        } catch (...) { }
    }
}

// Deletes no rows, but isLive() may leave a marker and remove the lock file of an ended run on
// this computer.
QHash<int, ClaimHolder> LiveClaims(const db::Connection& connection, const QDate& day, const QList<int>& suppliers)
{
    QHash<int, ClaimHolder> live;
    if (suppliers.isEmpty() || !claimTableExists(connection))
        return live;
    const QDateTime now = ServerNow(connection);
    db::Query rows(connection, QStringLiteral("SELECT %1 FROM ILETIMKILIT WHERE GUN=:GUN").arg(claimColumns));
    rows.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    rows.open();
    for (bool more = rows.first(); more; more = rows.next()) {
        const int supplier = rows.integer(QStringLiteral("TED_ID"));
        if (!suppliers.contains(supplier))
            continue;
        const ClaimHolder holder = holderOf(rows);
        if (RunClaims::isLive(holder, now))
            live.insert(supplier, holder);
    }
    return live;
}

// The table has a row per supplier, the result an entry per run: three live rows of one run become
// one entry with `suppliers` 3. The run given as the exception is left out.
QList<ClaimHolder> OtherRuns(const db::Connection& connection, const QDate& day, const QString& exceptRunId)
{
    QList<ClaimHolder> runs;
    if (!claimTableExists(connection))
        return runs;
    const QDateTime now = ServerNow(connection);
    db::Query rows(connection, QStringLiteral("SELECT %1 FROM ILETIMKILIT WHERE GUN=:GUN").arg(claimColumns));
    rows.setParam(QStringLiteral("GUN"), connection.dialect().dayStart(day));
    rows.open();
    for (bool more = rows.first(); more; more = rows.next()) {
        const ClaimHolder holder = holderOf(rows);
        if (holder.runId == exceptRunId || !RunClaims::isLive(holder, now))
            continue;
        auto same =
            std::find_if(runs.begin(), runs.end(), [&](const ClaimHolder& r) { return r.runId == holder.runId; });
        if (same == runs.end()) {
            runs << holder;
            runs.last().suppliers = 1;
        } else {
            ++same->suppliers;
            // The earliest readable start stands for the run: rows from 10:05 and 10:02 give
            // 10:02.
            if (holder.since.isValid() && (!same->since.isValid() || holder.since < same->since))
                same->since = holder.since;
        }
    }
    std::sort(runs.begin(), runs.end(), [](const ClaimHolder& a, const ClaimHolder& b) { return a.since < b.since; });
    return runs;
}

} // namespace vt::dispatch
