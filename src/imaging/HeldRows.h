#pragma once

#include <cstddef>
#include <cstdint>

// Rows of pixels kept in a mapping of their own, so that those already passed can be given
// back to the system while the rest are still read: a vector's memory stays with the process
// until the vector goes, and the allocator may keep it even then. For an interlaced PNG read
// by rows, half the picture, given back as the scaled picture grows beside it.
class HeldRows
{
public:
    HeldRows() = default;
    ~HeldRows();
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;

    // Room for count rows of rowBytes each, zeroed; false when memory runs out.
    bool hold(size_t rowBytes, size_t count);
    bool isEmpty() const { return m_base == nullptr; }
    uint8_t *row(size_t index) const { return m_base + index * m_rowBytes; }
    // Gives back the rows before index, as far as they fill whole pages: they must not be
    // used again.
    void releaseBefore(size_t index);

private:
    uint8_t *m_base = nullptr;
    size_t m_bytes = 0;
    size_t m_rowBytes = 0;
    size_t m_released = 0; // the leading bytes given back, whole pages
};
