#pragma once

// The local journal of a run's outcomes: every accepted message is written
// here the moment its answer arrives, before its marks are tried, and so is
// any outcome (or attempt about to leave) that the database would not take.
// One JSON object per line in an owner-only file, each entry under a key of
// its own; an entry whose marks reached the database is followed by a
// "written" line for its key and dropped when the file is compacted. Every
// run writes what the journal still holds to the database before it sends
// anything, so that no supplier gets the same lines twice, and a crash at any
// moment leaves the accepted outcomes here.

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vt::dispatch {

struct JournalEntry {
    // Outcome: the attempts with their answers. Ahead: one attempt about to
    // leave that the database would not record; with no outcome after it, the
    // attempt's outcome is unknown.
    enum class Type { Outcome, Ahead };
    QString runId;
    QDate day;
    QString user;
    int supplierId = 0;
    QString title;
    QList<ChannelAttempt> attempts;
    // The database the lines are in (databaseOf): an entry is written only
    // to its own database.
    QString database;
    Type type = Type::Outcome;
    QString key; // made by append() when empty
};

class DispatchJournal {
public:
    explicit DispatchJournal(QString path) : m_path(std::move(path)) { }

    // Adds an entry (the file made owner-only), its key set when empty; false
    // with `error` set when the file cannot be written.
    bool append(JournalEntry& entry, QString* error = nullptr) const;
    bool append(const JournalEntry& entry, QString* error = nullptr) const;
    // The entry of `key` reached the database.
    bool markWritten(const QString& key, QString* error = nullptr) const;
    // Entries not yet written, one per key (an outcome over its ahead entry), in file order.
    QList<JournalEntry> entries() const;
    // Rewrites the file with only what is not yet written; removes it when
    // nothing is left.
    void compact() const;
    // The lines the journal's accepted attempts carried, of the connection's database.
    QList<qlonglong> acceptedLineIds(const db::Connection& connection) const;
    // Names the connection's database (server and database, or the file).
    static QString databaseOf(const db::Connection& connection);

    // Writes each entry of the connection's database (marks and record rows,
    // MarkAndRecord; an ahead entry without an outcome as an attempt of
    // unknown outcome) in a transaction of its own and returns the number of
    // lines marked; the file goes when no entry is left (entries of another
    // database stay). Raises db::DbError (Turkish) when an entry cannot be
    // written yet, keeping it and those after it: the caller must not send.
    int apply(const db::Connection& connection) const;

private:
    QString m_path;
};

} // namespace vt::dispatch
