/*
 * Owning list of raw pointers: removal and destruction delete the records, while the marks live in
 * the records and so move with them when the order changes.
 */
#include "imaging/CBildArray.h"

#include "imaging/CBild.h"

CBildArray::~CBildArray()
{
    DeleteAll();
}

void CBildArray::append(CBild *pBild)
{
    m_items.append(pBild);
}

void CBildArray::removeAt(int nIndex)
{
    // The pointer leaves the list before the delete; for a null element the delete does nothing.
    delete m_items.takeAt(nIndex);
}

CBild *CBildArray::take(int nIndex)
{
    return m_items.takeAt(nIndex);
}

void CBildArray::swap(int i, int j)
{
    m_items.swapItemsAt(i, j);
}

void CBildArray::move(int from, int to)
{
    m_items.move(from, to);
}

void CBildArray::DeleteAll()
{
    for (CBild *pBild : std::as_const(m_items))
        delete pBild;
    m_items.resize(0); // unlike clear(), keeps the capacity
}

void CBildArray::MarkOnly(int nIndex)
{
    for (int i = 0; i < size(); ++i) {
        // With nIndex -1 no i is equal, so each mark becomes false.
        if (CBild *pBild = m_items.at(i))
            pBild->m_bMarked = (i == nIndex);
    }
}

int CBildArray::GetMarkedIndex() const
{
    for (int i = 0; i < size(); ++i) {
        const CBild *pBild = m_items.at(i);
        if (pBild && pBild->m_bMarked)
            return i;
    }
    return -1;
}
