#include "imaging/RawDataStream.h"

#include <QIODevice>

#include <cstdio>
#include <cstring>

RawDataStream::RawDataStream(QIODevice &device)
    : m_device(device)
    , m_size(device.size())
{ }

int RawDataStream::valid()
{
    return m_device.isOpen() ? 1 : 0;
}

int RawDataStream::read(void *buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    const qint64 wanted = qint64(qMin<size_t>(size * count, size_t(m_size)));
    const qint64 got = m_device.read(static_cast<char *>(buffer), wanted);
    return got > 0 ? int(size_t(got) / size) : 0;
}

// Like fseek, except that a position beyond the end stops at the end: libraw follows offsets
// taken from the file, which a damaged file sets anywhere.
int RawDataStream::seek(INT64 offset, int whence)
{
    qint64 position = offset;
    if (whence == SEEK_CUR)
        position += m_device.pos();
    else if (whence == SEEK_END)
        position += m_size;
    else if (whence != SEEK_SET)
        return -1;
    return m_device.seek(qBound(qint64(0), position, m_size)) ? 0 : -1;
}

INT64 RawDataStream::tell()
{
    return m_device.pos();
}

INT64 RawDataStream::size()
{
    return m_size;
}

int RawDataStream::get_char()
{
    char byte = 0;
    return m_device.getChar(&byte) ? int(quint8(byte)) : -1;
}

// Like fgets: up to capacity - 1 bytes, through the first newline, null-terminated.
char *RawDataStream::gets(char *line, int capacity)
{
    if (capacity <= 0 || eof())
        return nullptr;
    int length = 0;
    char byte = 0;
    while (length < capacity - 1 && m_device.getChar(&byte)) {
        line[length++] = byte;
        if (byte == '\n')
            break;
    }
    line[length] = '\0';
    return length > 0 ? line : nullptr;
}

// One number in text, as libraw's own memory stream reads it: scanned from the bytes ahead,
// then the stream moves past the word.
int RawDataStream::scanf_one(const char *format, void *value)
{
    const qint64 start = m_device.pos();
    char word[32] = {};
    const qint64 got = m_device.peek(word, qint64(sizeof word) - 1);
    if (got <= 0)
        return EOF;
    const int scanned = std::sscanf(word, format, value);
    if (scanned > 0) {
        qint64 position = 0;
        while (position < got) {
            ++position;
            const char byte = position < got ? word[position] : '\0';
            if (byte == '\0' || byte == ' ' || byte == '\t' || byte == '\n' || position > 24)
                break;
        }
        m_device.seek(start + position);
    }
    return scanned;
}

int RawDataStream::eof()
{
    return m_device.pos() >= m_size ? 1 : 0;
}
