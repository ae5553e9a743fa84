#pragma once

#include "db/Query.h"

#include <QHash>
#include <QMutex>

namespace vt::test {

// Counts the statements queries send, by their text, while it lives.
class StatementCount : public db::Query::StatementObserver {
public:
    StatementCount();
    ~StatementCount() override;
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;

    void statementSent(const QString& sql) override;
    // How often a statement of exactly this text went out since the last clear().
    int of(const QString& sql) const;
    // How many statements that begin with `prefix` went out since the last clear().
    int startingWith(const QString& prefix) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_counts;
};

} // namespace vt::test
