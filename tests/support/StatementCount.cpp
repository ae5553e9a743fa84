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
