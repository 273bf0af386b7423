/*
 * Maps zeroed rows once, then unmaps them from the front as m_released advances; the destructor
 * unmaps what remains.
 */
#include "imaging/HeldRows.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

HeldRows::~HeldRows()
{
    if (m_base && m_bytes > m_released)
        ::munmap(m_base + m_released, m_bytes - m_released);
}

bool HeldRows::hold(size_t rowBytes, size_t count)
{
    // Dividing keeps rowBytes * count from overflowing; a second hold is refused too.
    if (m_base || rowBytes == 0 || count == 0 || count > SIZE_MAX / rowBytes)
        return false;
    // An anonymous mapping comes zeroed, and its pages count only once they are written.
    void *base = ::mmap(nullptr, rowBytes * count, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return false;
    m_base = static_cast<uint8_t *>(base);
    m_bytes = rowBytes * count;
    m_rowBytes = rowBytes;
    return true;
}

void HeldRows::releaseBefore(size_t index)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    if (!m_base)
        return;
    // Rounded down to whole pages: with 4096-byte pages, index 3 of 3000-byte rows gives 9000, so
    // 8192 is released.
    const size_t end = std::min(index * m_rowBytes, m_bytes) / page * page;
    if (end <= m_released)
        return;
    ::munmap(m_base + m_released, end - m_released);
    m_released = end;
}
