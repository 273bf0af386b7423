#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// A folder of pictures that go wrong in every way a photo folder can: empty, no picture at
// all, cut short, damaged inside, a decompression bomb, extreme shapes, unusual formats and
// every EXIF orientation, and unusual files that Qt's readers alone get wrong. The reading, the
// canvas and the conversion tests all run over the same corpus, each with the expectation that
// concerns it.
namespace BadPictures {

struct Entry
{
    QString name; // file name inside the corpus folder
    QString what; // what is wrong with it, for the test row
    bool opens = false; // its header reads: the entry gets a picture
    bool decodes = false; // its pixels decode
    bool thumbnail = false; // it makes a canvas thumbnail (decodes, and not too thin for it)
    QSize size; // the upright size, when it opens
    // Output kinds (settings stems) that cannot be made of it with the default settings.
    // A picture that does not open fails all five picture kinds.
    QStringList failingKinds;
    int orientation = 0; // 1..8 for the EXIF rows, whose outputs must come out upright
    // An unusual or damaged file that we must either refuse or decode as ImageMagick does.
    bool judgedByReference = false;
    // For a picture that opens but does not decode: how the decode's reason begins, where it
    // is pinned (empty: any reason).
    QString damage;
};

// Writes every picture of the corpus into folder and describes them, in a fixed order.
QList<Entry> write(const QString &folder);

// The picture kinds that fail for a picture whose pixels do not decode, and for one that
// does not even open.
QStringList jpegKinds();
QStringList allPictureKinds();

// A PNG whose header declares width x height, with a few bytes of pixel data: the bomb.
QByteArray pngDeclaring(QSize declared);
// A 32 x 24 PNG whose pixel chunk fails its checksum.
QByteArray pngWithBrokenChecksum();
// A JPEG whose entropy-coded data is overwritten in the middle (its structure stays whole).
QByteArray jpegWithDamagedScan();
// A JPEG cut in the middle of its scan with an end marker appended, so its structure looks
// whole; and a whole one with an end marker written over the middle of its scan.
QByteArray jpegCutWithEndMarker();
QByteArray jpegWithEndMarkerInScan();
// A whole JPEG whose JFIF segment names revision 7.x, which libjpeg warns about.
QByteArray jpegWithUnknownJfifRevision();
// quadrants(size) as a GIF (LZW codes without compression), whole or cut in the middle of
// its image data.
QByteArray gifBytes(QSize size);
QByteArray gifCutInHalf();
// quadrants(size) as an uncompressed 32-bit BMP with colour masks of 11, 11 and 10 bits.
QByteArray bmpWithWideBitFields(QSize size);
// Writes quadrants(size) as an RGB TIFF of 16 bits per sample, stored plane by plane.
void writePlanarTiff16(const QString &path, QSize size);

// The shared fixtures of tests/data.
QString dataFile(const QString &name);

} // namespace BadPictures
