#pragma once

#include <QtGlobal>

#include <libraw/libraw_datastream.h>

class QIODevice;

// libraw reads a file through this instead of its own stdio stream: from the file we already
// opened (non-blocking, regular, checked), and only the parts it asks for, so telling a raw
// photo from a plain TIFF reads a few kilobytes of either. Seeks stay inside the file.
//
// One stream per LibRaw object and thread; the device must outlive it and stay open.
class RawDataStream : public LibRaw_abstract_datastream
{
public:
    explicit RawDataStream(QIODevice &device);

    int valid() override;
    int read(void *buffer, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    INT64 size() override;
    int get_char() override;
    char *gets(char *line, int capacity) override;
    int scanf_one(const char *format, void *value) override;
    int eof() override;
    void *make_jas_stream() override { return nullptr; }

private:
    QIODevice &m_device;
    qint64 m_size;
};
