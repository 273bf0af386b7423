#include "imaging/PictureFormat.h"

#include "files/RawNames.h"

#include <initializer_list>

namespace {

// A magic string at a fixed place in the head.
struct Mark
{
    qsizetype offset;
    QByteArrayView bytes;
};

bool hasMark(QByteArrayView head, const Mark &mark)
{
    return !mark.bytes.isEmpty() && head.size() >= mark.offset + mark.bytes.size()
            && head.sliced(mark.offset, mark.bytes.size()) == mark.bytes;
}

// "BM" alone would take any text that begins with it; the size of the info header that
// follows the file header is one of the few the format knows.
bool isBmp(QByteArrayView head)
{
    if (!hasMark(head, {0, "BM"}) || head.size() < 18)
        return false;
    const quint32 infoSize = quint8(head[14]) | quint8(head[15]) << 8 | quint8(head[16]) << 16
            | quint32(quint8(head[17])) << 24;
    for (quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (infoSize == known)
            return true;
    return false;
}

// An icon directory: reserved 0, type 1, and at least one image.
bool isIco(QByteArrayView head)
{
    return hasMark(head, {0, QByteArrayView("\0\0\1\0", 4)}) && head.size() >= 6
            && (head[4] != 0 || head[5] != 0);
}

struct Signature
{
    const char *format;
    Mark first;
    Mark second; // empty when one mark suffices
    bool (*check)(QByteArrayView head) = nullptr; // instead of marks where bytes vary
};

// One row per format we read. HEIC, HEIF and AVIF (read by libheif) are ISO media files with
// "ftyp" at offset 4 and their brand at 8; a video brand such as "isom" or "mp42" is no picture.
// Most raw formats begin as a TIFF does and are told apart by libraw (see PictureHeader);
// the rows "raw" are those with a signature of their own.
const Signature kSignatures[] = {
        {"jpeg", {0, "\xFF\xD8\xFF"}, {}},
        {"png", {0, "\x89PNG\r\n\x1A\n"}, {}},
        {"gif", {0, "GIF87a"}, {}},
        {"gif", {0, "GIF89a"}, {}},
        {"webp", {0, "RIFF"}, {8, "WEBP"}},
        {"tiff", {0, QByteArrayView("II*\0", 4)}, {}},
        {"tiff", {0, QByteArrayView("MM\0*", 4)}, {}},
        {"tiff", {0, QByteArrayView("II+\0", 4)}, {}}, // BigTIFF
        {"tiff", {0, QByteArrayView("MM\0+", 4)}, {}},
        {"bmp", {}, {}, isBmp},
        {"ico", {}, {}, isIco},
        {"heif", {4, "ftyp"}, {8, "heic"}},
        {"heif", {4, "ftyp"}, {8, "heix"}},
        {"heif", {4, "ftyp"}, {8, "hevc"}},
        {"heif", {4, "ftyp"}, {8, "heim"}},
        {"heif", {4, "ftyp"}, {8, "heis"}},
        {"heif", {4, "ftyp"}, {8, "mif1"}},
        {"heif", {4, "ftyp"}, {8, "msf1"}},
        {"heif", {4, "ftyp"}, {8, "avif"}},
        {"heif", {4, "ftyp"}, {8, "avis"}},
        {"raw", {0, "FUJIFILMCCD-RAW"}, {}}, // RAF
        {"raw", {4, "ftyp"}, {8, "crx "}}, // CR3
        {"raw", {0, "II"}, {6, "HEAPCCDR"}}, // CRW
        {"raw", {0, "IIRO"}, {}}, // ORF
        {"raw", {0, "IIRS"}, {}},
        {"raw", {0, "MMOR"}, {}},
        {"raw", {0, QByteArrayView("IIU\0", 4)}, {}}, // RW2, RWL
        {"raw", {0, "FOVb"}, {}}, // X3F
        {"raw", {0, QByteArrayView("\0MRM", 4)}, {}}, // MRW
        {"raw", {0, "IIII"}, {}}, // IIQ
        {"raw", {0, "MMMM"}, {}},
        {"jxl", {0, "\xFF\x0A"}, {}}, // a bare JPEG XL codestream
        // Its container, whose second box must be "ftyp": libjxl prints its complaint about
        // one without on stderr, so such a file never reaches it.
        {"jxl", {0, QByteArrayView("\0\0\0\x0CJXL \r\n\x87\n", 12)}, {16, "ftyp"}},
};

bool matches(const Signature &signature, QByteArrayView head)
{
    if (signature.check)
        return signature.check(head);
    return hasMark(head, signature.first)
            && (signature.second.bytes.isEmpty() || hasMark(head, signature.second));
}

} // namespace

QByteArray pictureFormatOf(QByteArrayView head)
{
    for (const Signature &signature : kSignatures)
        if (matches(signature, head))
            return QByteArray(signature.format);
    return QByteArray();
}

QString noPictureText()
{
    return QStringLiteral("Kein Bildformat, das Pixwand liest.");
}

namespace {

bool endsInOneOf(const QString &path, std::initializer_list<const char *> extensions)
{
    const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    for (const char *extension : extensions)
        if (name.endsWith(QLatin1StringView(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool hasPictureExtension(const QString &path)
{
    return endsInOneOf(path,
                       {".jpg", ".jpeg", ".png", ".gif", ".webp", ".tif", ".tiff", ".bmp", ".ico",
                        ".heic", ".heif", ".avif", ".jxl"})
            || hasRawExtension(path);
}
