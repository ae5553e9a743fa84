#pragma once

// The local journal of a run's outcomes the database would not take: a
// supplier accepted an order, and its marks and record rows could not be
// written (database locked or gone). One JSON object per line in an
// owner-only file; every run writes the journal to the database before it
// sends anything, so that no supplier gets the same lines twice.

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vt::dispatch {

struct JournalEntry {
    QString runId;
    QDate day;
    QString user;
    int supplierId = 0;
    QString title;
    QList<ChannelAttempt> attempts;
};

class DispatchJournal {
public:
    explicit DispatchJournal(QString path) : m_path(std::move(path)) {}

    // Adds an entry (the file made owner-only); false with `error` set when
    // the file cannot be written.
    bool append(const JournalEntry& entry, QString* error = nullptr) const;
    QList<JournalEntry> entries() const;
    // The lines the journal's accepted attempts carried.
    QList<qlonglong> acceptedLineIds() const;

    // Writes each entry (marks and record rows, MarkAndRecord) in a transaction
    // of its own and returns the number of lines marked; the file goes when all
    // are written. Raises db::DbError (Turkish) when an entry cannot be
    // written yet, keeping it and those after it: the caller must not send.
    int apply(const db::Connection& connection) const;

private:
    QString m_path;
};

} // namespace vt::dispatch
