/*
 * Builds a folder of broken, odd and extreme picture files and describes, file by file, what a
 * reader is expected to make of them. The byte builders either encode a whole picture and then cut
 * or patch it at a marker they search for, or assemble a PNG, GIF or BMP field by field. write()
 * stores the results, pairing each file with an entry that says whether it opens and decodes, at
 * what size, and which output kinds fail. fail() aborts the process instead of returning an error,
 * so callers have no error path to handle. Apart from the files it writes, the code keeps no state
 * between calls.
 */
#include "BadPictures.h"

#include "TestFiles.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>

namespace BadPictures {

QString dataFile(const QString &name)
{
    return QStringLiteral(PIXWAND_SHARED_TEST_DATA "/") + name;
}

namespace {

// The one colour of the flat JPEGs below.
const QColor kFlatColour(40, 120, 200);

// Being noreturn lets a function end in fail() without a return value, as pngWithBrokenChecksum()
// does after its loop.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "BadPictures: %s\n", what);
    std::abort();
}

// Byte order of PNG fields, highest byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// Byte order of BMP fields, lowest byte first: 40 becomes 28 00 00 00.
void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The caller makes sure that four bytes exist from at onwards. The cast to quint8 matters where
// char is signed: a byte of 0x80 or more would otherwise be sign-extended and overwrite the higher
// bytes already collected.
quint32 readBigEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The picture in a format Qt writes ("png", "bmp", "jpeg").
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, format).write(image))
        fail("cannot encode a test picture");
    return bytes;
}

// Quadrants at 16 bits per channel, the right half fully transparent.
QImage sixteenBitWithAlpha(QSize size)
{
    // The transparent half is white beneath its zero alpha, so a reader that drops alpha shows
    // white there instead of the quadrants. At a width of 40 these are columns 20 to 39.
    QImage image = TestPictures::quadrants(size).convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(255, 255, 255, 0));
    return image;
}

// A small whole JPEG whose frame header claims size: its data ends long before the last line.
QByteArray jpegDeclaring(QSize size)
{
    QByteArray bytes = encode(TestPictures::flat(QSize(8, 8), kFlatColour), "jpeg");
    // FF C0 opens the baseline frame header: two bytes of marker, two of length, one of precision,
    // then height before width, each 16 bits with the high byte first. Hence offsets 5 to 8; 16000
    // is 0x3E80 and is stored as 3E 80. A side may not exceed 65535.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return bytes;
    bytes[frame + 5] = char(size.height() >> 8);
    bytes[frame + 6] = char(size.height() & 0xFF);
    bytes[frame + 7] = char(size.width() >> 8);
    bytes[frame + 8] = char(size.width() & 0xFF);
    return bytes;
}

// A thumbnail is expected exactly where the picture decodes. Orientation, damage text and
// judgedByReference keep their defaults here; write() sets them afterwards on the entries that
// need them.
Entry make(const QString &name, const QString &what, bool opens, bool decodes, QSize size,
           const QStringList &failingKinds = {})
{
    Entry entry;
    entry.name = name;
    entry.what = what;
    entry.opens = opens;
    entry.decodes = decodes;
    entry.thumbnail = decodes;
    entry.size = size;
    entry.failingKinds = failingKinds;
    return entry;
}

// An empty fixture counts as missing, because the test goes by the bytes read and not by the
// file's existence.
QByteArray fixture(const QString &name)
{
    const QByteArray bytes = TestFiles::read(dataFile(name));
    if (bytes.isEmpty())
        fail("a fixture of tests/data is missing");
    return bytes;
}

} // namespace

// In write() these are the kinds that fail for a file that opens but does not decode.
QStringList jpegKinds()
{
    return {"QUAD", "GROSS", "MITTEL", "KLEIN"};
}

// In write() these are the kinds that fail for a file that does not even open, so ORG fails as
// well.
QStringList allPictureKinds()
{
    return jpegKinds() << "ORG";
}

QByteArray pngDeclaring(QSize declared)
{
    QByteArray header;
    appendBigEndian32(header, quint32(declared.width()));
    appendBigEndian32(header, quint32(declared.height()));
    // The explicit length is needed because the literal contains zero bytes. With the two sides
    // before it the header has the 13 bytes PNG prescribes.
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, progressive off
    // A few rows of black, far from what the header promises.
    const QByteArray zlib = qCompress(QByteArray(3 * 64 + 1, '\0')).mid(4);
    // mid(4) above has dropped the length that qCompress puts before its zlib stream, which PNG
    // does not know. The 193 bytes inside are far too few: one row of 100000 RGB pixels alone
    // takes 300001 with its filter byte.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + TestPictures::pngChunk("IHDR", header)
            + TestPictures::pngChunk("IDAT", zlib) + TestPictures::pngChunk("IEND", QByteArray());
}

QByteArray pngWithBrokenChecksum()
{
    QByteArray png = encode(TestPictures::quadrants(QSize(32, 24)), "png");
    // Walks the chunks from behind the 8-byte signature. A chunk is length, type, data and
    // checksum, thus 12 bytes plus its data: IHDR at 8 with 13 data bytes leads to the next chunk
    // at 33. The condition guarantees that length and type can be read.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = readBigEndian32(png, at);
        if (png.mid(at + 4, 4) == "IDAT") {
            const qsizetype crcAt = at + 8 + length;
            // XOR with a nonzero value changes the byte whatever it was, so the checksum cannot
            // match by chance. Data and chunk lengths stay intact.
            png[crcAt] = char(png.at(crcAt) ^ 0x5A);
            return png;
        }
        at += 12 + length;
    }
    fail("no IDAT chunk in the test PNG");
}

QByteArray jpegWithDamagedScan()
{
    QByteArray jpeg = TestPictures::jpegBytes(QSize(160, 120));
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0)
        fail("no scan in the test JPEG");
    // The segment length follows the marker, high byte first, and counts its own two bytes. A scan
    // header for three components has length 12, so its data starts at scan + 14.
    const qsizetype dataStart
            = scan + 2 + (quint8(jpeg.at(scan + 2)) << 8) + quint8(jpeg.at(scan + 3));
    qsizetype from = dataStart + (jpeg.size() - dataStart) / 2;
    // 0xFF before the damage would turn it into a marker: the structure must stay whole.
    while (quint8(jpeg.at(from - 1)) == 0xFF)
        ++from;
    // 0x55 is never 0xFF, so the run itself introduces no marker. The second half of the data must
    // be longer than these 24 bytes, or the end marker would be overwritten too.
    for (qsizetype i = from; i < from + 24; ++i)
        jpeg[i] = char(0x55);
    return jpeg;
}

namespace {

// The start of the entropy-coded data of a JPEG's first scan.
qsizetype scanDataStart(const QByteArray &jpeg)
{
    // Callers halve the distance from here to the end of the file, so their cut or marker lands in
    // picture data and the headers stay whole.
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0)
        fail("no scan in the test JPEG");
    return scan + 2 + (quint8(jpeg.at(scan + 2)) << 8) + quint8(jpeg.at(scan + 3));
}

// Packs codes of a fixed width, least significant bit first, as GIF's LZW data is read.
class CodeWriter
{
public:
    // At most 7 bits are left over from earlier calls, and the new code goes above them. Code 256
    // at 9 bits emits 00 and leaves a single 1; code 5 then gives 1 + (5 << 1) = 11, emitted as
    // 0B, with two bits left. A code must fit its width, or its excess bits would spill into the
    // next one.
    void put(int code, int width)
    {
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Pads the last partial byte with zero bits. The state is not reset, so this is called once,
    // after the last put().
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

} // namespace

QByteArray jpegCutWithEndMarker()
{
    const QByteArray whole = TestPictures::jpegBytes(QSize(400, 300));
    const qsizetype start = scanDataStart(whole);
    // Unlike a plain cut, the file ends in a proper end marker, so only the lack of picture data
    // gives the loss away.
    return whole.left(start + (whole.size() - start) / 2) + QByteArray("\xFF\xD9", 2);
}

QByteArray jpegWithEndMarkerInScan()
{
    QByteArray jpeg = TestPictures::jpegBytes(QSize(400, 300));
    const qsizetype start = scanDataStart(jpeg);
    // The file keeps its length, and the rest of the scan still follows the marker. Stepping past
    // an 0xFF keeps the marker from overwriting the second byte of an escaped FF 00 pair.
    qsizetype at = start + (jpeg.size() - start) / 2;
    while (quint8(jpeg.at(at - 1)) == 0xFF)
        ++at;
    jpeg[at] = char(0xFF);
    jpeg[at + 1] = char(0xD9);
    return jpeg;
}

QByteArray jpegWithUnknownJfifRevision()
{
    QByteArray jpeg = TestPictures::jpegBytes(QSize(80, 60));
    const qsizetype jfif = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (jfif < 0)
        fail("no JFIF segment in the test JPEG");
    // The major revision is the byte right after the five of the identifier, whose closing zero is
    // part of the search.
    jpeg[jfif + 5] = char(7); // libjpeg knows revisions 1 and 2
    return jpeg;
}

QByteArray gifBytes(QSize size)
{
    const QImage image = TestPictures::quadrants(size).convertToFormat(QImage::Format_RGB32);
    // Colours are numbered in order of first appearance, so an index is the colour's place in this
    // list.
    QList<QRgb> palette;
    QByteArray indices;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            if (!palette.contains(rgb))
                palette.append(rgb);
            indices.append(char(palette.indexOf(rgb)));
        }
    }
    // An index of 256 or more would already have wrapped in its byte, but then the run ends here
    // and the indices are never used.
    if (palette.size() > 256)
        fail("too many colours for a GIF");
    // 8-bit codes plus clear (256) and end (257) at 9 bits; a clear before the table would
    // grow past 9 bits keeps every code a literal.
    CodeWriter codes;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        // The first pass writes the opening clear. After a clear the decoder adds an entry from
        // 258 up for each code but the first, so 250 literals reach entry 506, short of the 511
        // that 9 bits can hold.
        if (i % 250 == 0)
            codes.put(256, 9);
        codes.put(quint8(indices.at(i)), 9);
    }
    codes.put(257, 9);
    const QByteArray lzw = codes.finish();
    QByteArray gif("GIF89a");
    const auto put16 = [&](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    put16(size.width());
    put16(size.height());
    gif.append("\xF7\x00\x00", 3); // a global table of 256 colours
    // The header promises 256 entries, so unused ones are filled with black; a shorter table would
    // make the reader take the following bytes for colours.
    for (int i = 0; i < 256; ++i) {
        const QRgb rgb = i < palette.size() ? palette.at(i) : 0;
        gif.append(char(qRed(rgb)));
        gif.append(char(qGreen(rgb)));
        gif.append(char(qBlue(rgb)));
    }
    gif.append(char(0x2C));
    put16(0);
    put16(0);
    put16(size.width());
    put16(size.height());
    gif.append(char(0x00));
    gif.append(char(0x08)); // the LZW minimum code size
    // A block's length is a single byte, hence at most 255 data bytes each. For 160 x 120 there
    // are 21688 bytes of codes, giving 85 full blocks and one of 13. The zero length written after
    // the loop ends the data.
    for (qsizetype at = 0; at < lzw.size(); at += 255) {
        const QByteArray block = lzw.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0x00));
    gif.append(char(0x3B));
    return gif;
}

QByteArray gifCutInHalf()
{
    const QByteArray whole = gifBytes(QSize(160, 120));
    // The headers and colour table take only 792 bytes of about 22 kB, so the cut falls in the
    // compressed data and the size stays readable.
    return whole.left(whole.size() / 2);
}

QByteArray bmpWithWideBitFields(QSize size)
{
    const QImage image = TestPictures::quadrants(size);
    QByteArray pixels;
    for (int y = size.height() - 1; y >= 0; --y) { // bottom up
        for (int x = 0; x < size.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            // Scales each channel to the full range of its field: red 255 becomes 2047 and fills
            // the top 11 bits, blue 255 becomes 1023 in the lowest 10. At 32 bits per pixel the
            // rows need no padding.
            const quint32 value = quint32(qRed(rgb) * 2047 / 255) << 21
                    | quint32(qGreen(rgb) * 2047 / 255) << 10 | quint32(qBlue(rgb) * 1023 / 255);
            appendLittleEndian32(pixels, value);
        }
    }
    QByteArray info;
    for (quint32 value : {40u, quint32(size.width()), quint32(size.height())})
        appendLittleEndian32(info, value);
    info.append("\x01\x00\x20\x00", 4); // one plane, 32 bits
    for (quint32 value : {3u, quint32(pixels.size()), 2835u, 2835u, 0u, 0u})
        appendLittleEndian32(info, value); // BI_BITFIELDS, size, resolution, palette
    for (quint32 mask : {0xFFE00000u, 0x001FFC00u, 0x000003FFu})
        appendLittleEndian32(info, mask);
    QByteArray file("BM");
    // Pixels start after the 14-byte file header, the 40-byte info header and the 12 bytes of
    // masks, at 66. The info header's own size field stays 40, without the masks. For 40 x 30 the
    // file is 66 + 4800 = 4866 bytes long.
    const quint32 offset = 14 + quint32(info.size());
    appendLittleEndian32(file, offset + quint32(pixels.size()));
    appendLittleEndian32(file, 0);
    appendLittleEndian32(file, offset);
    return file + info + pixels;
}

void writePlanarTiff16(const QString &path, QSize size)
{
    const QImage image = TestPictures::quadrants(size);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        fail("cannot write a TIFF");
    // TIFFSetField takes variable arguments and cannot convert them, so each value is cast to the
    // type its tag expects.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
    // A strip as high as the picture gives one strip per colour plane.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(size.height()));
    QList<uint16_t> row(size.width());
    bool ok = true;
    // The sample is the outer loop because the planes are stored one after the other: all red
    // rows, then green, then blue.
    for (int sample = 0; sample < 3; ++sample) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                const int value = sample == 0 ? qRed(rgb) : sample == 1 ? qGreen(rgb) : qBlue(rgb);
                // 257 spreads 8 bits evenly over 16: 0 stays 0, 128 becomes 0x8080 and 255 becomes
                // 65535.
                row[x] = uint16_t(value * 257);
            }
            // After a first failure the remaining writes are skipped, but the file is still closed
            // before fail() reports it.
            ok = ok && TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(sample)) == 1;
        }
    }
    TIFFClose(tiff);
    if (!ok)
        fail("cannot write the planar TIFF");
}

// Entries come back in the order the files are written. Changes through entries.last() apply to
// the entry just added, so they must come before the next one is appended.
QList<Entry> write(const QString &folder)
{
    const QDir dir(folder);
    auto put = [&](const QString &name, const QByteArray &bytes) {
        TestFiles::write(dir.filePath(name), bytes);
    };
    QList<Entry> entries;

    put("empty.jpg", QByteArray());
    entries << make("empty.jpg", "zero bytes", false, false, QSize(), allPictureKinds());
    put("text.jpg", "Das ist kein Bild, nur Text.\n");
    entries << make("text.jpg", "text named .jpg", false, false, QSize(), allPictureKinds());
    const QByteArray whole = TestPictures::jpegBytes(QSize(400, 300));
    // A plain cut, with no end marker; the header in the first half still declares the full size.
    put("halved.jpg", whole.left(whole.size() / 2));
    entries << make("halved.jpg", "JPEG cut at half", true, false, QSize(400, 300), jpegKinds());
    put("huge-declared.jpg", jpegDeclaring(QSize(16000, 16000)));
    // Whole in its structure, but a few hundred bytes cannot hold 16000 x 16000 pixels.
    entries << make("huge-declared.jpg", "JPEG declaring 16000 x 16000 in a few bytes", true, false,
                    QSize(16000, 16000), jpegKinds());
    put("damaged-scan.jpg", jpegWithDamagedScan());
    // libjpeg repairs what it can of a damaged scan: the picture decodes with a smear.
    entries << make("damaged-scan.jpg", "JPEG with damaged scan", true, true, QSize(160, 120));
    put("ended-early.jpg", jpegCutWithEndMarker());
    entries << make("ended-early.jpg", "JPEG cut in its scan with an end marker appended", true,
                    false, QSize(400, 300), jpegKinds());
    entries.last().damage = QStringLiteral("Die Datei ist beschädigt: ");
    put("end-in-scan.jpg", jpegWithEndMarkerInScan());
    entries << make("end-in-scan.jpg", "JPEG with an end marker inside its scan", true, false,
                    QSize(400, 300), jpegKinds());
    entries.last().damage = QStringLiteral("Die Datei ist beschädigt: ");
    put("jfif7.jpg", jpegWithUnknownJfifRevision());
    // libjpeg warns of the revision, but the pixels are whole: only damage counts.
    entries << make("jfif7.jpg", "JPEG of an unknown JFIF revision", true, true, QSize(80, 60));
    put("whole.gif", gifBytes(QSize(160, 120)));
    entries << make("whole.gif", "GIF of 256 colours", true, true, QSize(160, 120));
    put("halved.gif", gifCutInHalf());
    entries << make("halved.gif", "GIF cut at half", true, false, QSize(160, 120), jpegKinds());
    entries.last().damage = QStringLiteral("Die Datei ist beschädigt: ");
    put("bad-crc.png", pngWithBrokenChecksum());
    entries << make("bad-crc.png", "PNG with broken checksum", true, false, QSize(32, 24),
                    jpegKinds());
    // At three bytes a pixel the declared picture would take 30 GB, so the entry expects refusal
    // at opening and carries no size.
    put("bomb.png", pngDeclaring(QSize(100000, 100000)));
    entries << make("bomb.png", "declares 100000 x 100000", false, false, QSize(),
                    allPictureKinds());
    put("animated.gif", fixture("animated.gif"));
    entries << make("animated.gif", "animated GIF", true, true, QSize(24, 16));
    put("pixel.jpg", encode(TestPictures::flat(QSize(1, 1), kFlatColour), "jpeg"));
    // 60 % of one pixel still gives one pixel: every output is made.
    entries << make("pixel.jpg", "1 x 1", true, true, QSize(1, 1));
    put("strip.jpg", encode(TestPictures::flat(QSize(20000, 20), kFlatColour), "jpeg"));
    // Fitted into 160 x 90 it would be 0.16 pixels high: it keeps a line of one pixel, in
    // every output and in its canvas cell.
    entries << make("strip.jpg", "20000 x 20 strip", true, true, QSize(20000, 20));
    put("cmyk.jpg", fixture("cmyk.jpg"));
    entries << make("cmyk.jpg", "CMYK JPEG", true, true, QSize(32, 24));
    put("alpha16.png", encode(sixteenBitWithAlpha(QSize(40, 30)), "png"));
    entries << make("alpha16.png", "16-bit PNG with alpha", true, true, QSize(40, 30));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString name = QStringLiteral("orient%1.jpg").arg(orientation);
        put(name, TestPictures::jpegBytes(QSize(80, 60), orientation));
        // The size is 80 x 60 for all eight, even for 5 to 8, which swap width and height when
        // shown upright.
        Entry entry = make(name, QStringLiteral("EXIF orientation %1").arg(orientation), true, true,
                           QSize(80, 60));
        entry.orientation = orientation;
        entries << entry;
    }
    put("topdown.bmp", TestPictures::topDownBmp(TestPictures::quadrants(QSize(40, 30))));
    entries << make("topdown.bmp", "BMP stored top down", true, true, QSize(40, 30));
    // libtiff opens the file itself, so this one goes by path and not through put().
    writePlanarTiff16(dir.filePath("planar16.tif"), QSize(40, 30));
    entries << make("planar16.tif", "16-bit TIFF stored plane by plane", true, true, QSize(40, 30));
    entries.last().judgedByReference = true;
    put("bitfields.bmp", bmpWithWideBitFields(QSize(40, 30)));
    // Qt reads masks wider than 8 bits as black: refused at its header.
    entries << make("bitfields.bmp", "BMP with 11-11-10 bit fields", false, false, QSize(),
                    allPictureKinds());
    entries.last().judgedByReference = true;
    const QByteArray wholeBmp = encode(TestPictures::quadrants(QSize(40, 30)), "bmp");
    put("cut.bmp", wholeBmp.left(wholeBmp.size() / 2));
    // Unlike the halved JPEG and GIF, this file is expected to be refused at opening, so it has no
    // size and ORG fails too.
    entries << make("cut.bmp", "BMP cut short", false, false, QSize(), allPictureKinds());
    entries.last().judgedByReference = true;
    // Catches a failed write as well as an entry whose name differs from that of its file.
    for (const Entry &entry : entries) {
        if (!QFile::exists(dir.filePath(entry.name)))
            fail("a corpus file is missing");
    }
    return entries;
}

} // namespace BadPictures
