/*
 * Counts holders apart from bytes, so a picture of cost 0 still occupies the budget.
 */
#include "DecodeBudget.h"

bool DecodeBudget::tryAdmit(qint64 cost)
{
    if (m_holders > 0 && m_held + cost > m_limit)
        return false;
    m_held += cost;
    ++m_holders;
    return true;
}

void DecodeBudget::release(qint64 cost)
{
    Q_ASSERT(m_holders > 0 && cost <= m_held);
    m_held -= cost;
    --m_holders;
}
