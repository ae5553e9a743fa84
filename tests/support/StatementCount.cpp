/*
 * Registers itself as the query layer's statement observer while it lives and tallies each
 * reported text in a hash, behind a mutex that readers take too.
 */
#include "StatementCount.h"

namespace vt::test {

StatementCount::StatementCount()
{
    db::Query::setStatementObserver(this);
}

StatementCount::~StatementCount()
{
    db::Query::setStatementObserver(nullptr);
}

void StatementCount::statementSent(const QString& sql)
{
    const QMutexLocker lock(&m_mutex);
    ++m_counts[sql];
}

int StatementCount::of(const QString& sql) const
{
    const QMutexLocker lock(&m_mutex);
    return m_counts.value(sql);
}

void StatementCount::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_counts.clear();
}

} // namespace vt::test

namespace vt::test {

// Sums over all matching texts: "  select 1" sent twice and "SELECT 2" sent once give 3 for
// "SELECT".
int StatementCount::startingWith(const QString& prefix) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        if (it.key().trimmed().startsWith(prefix, Qt::CaseInsensitive))
            n += it.value();
    }
    return n;
}

} // namespace vt::test
