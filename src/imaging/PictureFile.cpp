#include "imaging/PictureFile.h"

#include "files/MemoryShortage.h"
#include "files/RawNames.h"
#include "imaging/LibraryMessages.h"
#include "imaging/PictureFormat.h"

#include <QFile>

#include <cerrno>

namespace {

PictureOpening refused(PictureStatus status, const QString &reason)
{
    return {nullptr, status, reason};
}

QString unreadableText()
{
    return QStringLiteral("Kein Bildformat, das Pixwand liest, oder die Datei ist beschädigt.");
}

// A file whose content shows no picture, or that cannot be reached: its name says whether the
// user meant it as a picture (which then keeps its place) or it is folder junk.
PictureOpening refusedByName(const QString &path, PictureStatus meantAsPicture,
                             const QString &reason)
{
    return refused(hasPictureExtension(path) ? meantAsPicture : PictureStatus::NoPicture, reason);
}

// Why a listed path leads to no file that could be opened, as the list judges it.
PictureOpening notFound(const QString &path, const Problem &problem)
{
    switch (problem.error) {
    case KnownFile::kNotARegularFile:
        return refused(PictureStatus::NoPicture, problem.reason);
    case KnownFile::kBrokenLink:
    case ENAMETOOLONG:
        return refusedByName(path, PictureStatus::Unreadable, problem.reason);
    default:
        return refused(PictureStatus::Unreadable, unreadableText());
    }
}

bool isWithinCap(QSize size)
{
    return size.width() > 0 && size.height() > 0
            && qint64(size.width()) * size.height() <= PictureFile::kMaxPixels;
}

} // namespace

PictureFile::PictureFile(KnownFile file, std::shared_ptr<const PictureDecoder> decoder)
    : m_file(std::move(file))
    , m_decoder(std::move(decoder))
{ }

PictureOpening PictureFile::open(const QString &path)
{
    // A header that makes a reader allocate more than there is damages only this picture.
    return unlessOutOfMemory([&] { return openFound(path); },
                             [] { return refused(PictureStatus::Damaged, outOfMemoryText()); });
}

PictureOpening PictureFile::openFound(const QString &path)
{
    silenceLibraryMessages();
    PictureDecoder::raiseAllocationLimit();
    const Outcome<QString> location = KnownFile::locate(path);
    if (!location)
        return notFound(path, location.problem());
    QFile file;
    Outcome<KnownFile> known = KnownFile::open(path, *location, file);
    if (!known)
        return refused(PictureStatus::Unreadable, unreadableText());
    // The first bytes decide the format, never the name, and only formats of our table are
    // read: Qt's guess from the content takes some junk for a TGA or WBMP.
    const QByteArray head = file.peek(kFormatHeadBytes);
    // An empty x.jpg may be a copy cut off before its first byte, so it is judged a damaged
    // picture; an empty .nomedia is junk that phones leave.
    if (head.isEmpty())
        return refusedByName(path, PictureStatus::Damaged, QStringLiteral("Die Datei ist leer."));
    QByteArray kind = pictureFormatOf(head);
    // A raw photo's name leaves it to libraw, which knows more formats than our signatures
    // and gives the reason where it cannot read one.
    if ((kind.isEmpty() || kind == "tiff") && hasRawExtension(path))
        kind = "raw";
    if (kind.isEmpty())
        return refusedByName(path, PictureStatus::Damaged, noPictureText());
    const Outcome<PictureHeader> header = PictureHeader::read(file, kind);
    if (!header)
        return refused(PictureStatus::Damaged, header.problem().reason);
    const QSize stored = header->storedSize;
    if (!isWithinCap(stored))
        return refused(
                PictureStatus::TooLarge,
                QStringLiteral("Das Bild ist zu groß (%1 x %2 Pixel).")
                        .arg(QString::number(stored.width()), QString::number(stored.height())));
    Outcome<std::shared_ptr<const PictureDecoder>> decoder
            = PictureDecoder::choose(file, kind, *header);
    if (!decoder)
        return refused(PictureStatus::Damaged, decoder.problem().reason);
    return {std::shared_ptr<const PictureFile>(
                    new PictureFile(std::move(*known), std::move(*decoder))),
            PictureStatus::Picture, QString()};
}

Outcome<QImage> PictureFile::decode(QSize minimumUprightSize) const
{
    return unlessOutOfMemory(
            [&] {
                Outcome<QByteArray> bytes = readBytes();
                if (!bytes)
                    return Outcome<QImage>(bytes.problem());
                return decodeFrom(*bytes, minimumUprightSize);
            },
            [] { return Outcome<QImage>(Problem::because(outOfMemoryText())); });
}

Outcome<QImage> PictureFile::decodeFrom(const QByteArray &bytes, QSize minimumUprightSize) const
{
    Outcome<QImage> image = unlessOutOfMemory(
            [&] { return m_decoder->decode(bytes, minimumUprightSize); },
            [] { return Outcome<QImage>(Problem::because(outOfMemoryText())); });
    if (!image)
        return Problem::because(image.problem().reason, path());
    return image;
}
