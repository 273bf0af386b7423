#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class PictureEntry;
class PictureFile;

// Every pixel operation of the program: the fit of a picture into a box (or its scaling by a
// percentage), the centred square, the bitmaps of the outputs and of the canvas, and the
// JPEG writer. All are free functions over values, safe to call from any thread at the same
// time: each works on buffers that its caller owns, so a conversion can use every core.
//
// Geometry always comes from the picture's upright size, never from a decoded image, which
// may be smaller because JPEGs are shrunk while they are decoded.

// The size of a picture fitted into box, in exact integer arithmetic: the side that limits
// equals the box, the other is the exact quotient truncated. The width limits when
// box width x picture height <= box height x picture width; then height = H x BW / W, else
// width = W x BH / H. So a 4000 x 3000 photo fills a 640 x 480 box exactly. A picture
// smaller than the box is enlarged; a box with pixels gives at least one pixel each way.
// An invalid size for a picture of width or height 0. Every fit of the program (outputs,
// grid cells, thumbnails, full view) comes from here.
QSize fittedSize(QSize picture, QSize box);

// Fits a picture of the given size into box (percent 0, by fittedSize) or scales it by
// percent (box's width and height then play no part). In box mode a landscape or square
// picture is centred vertically, a portrait one horizontally; in percent mode x and y are
// the box's. False for a picture of width or height 0, or a size beyond int; *out is then
// untouched.
bool fitRect(QSize picture, const QRect &box, quint32 percent, QRect *out);
bool fitRect(const PictureEntry &entry, const QRect &box, quint32 percent, QRect *out);

// The centred square of a picture; an odd pixel left over goes to the right or the bottom.
QRect squareSourceRect(QSize picture);

// Where the square of an output is cut: from the middle, or shifted along the longer side to
// where the picture's subject is (its detail, saturated colour and skin tones).
enum class SquarePlacement { Centre, Subject };

// The square of the shorter side of decoded (the picture at any scale) that holds the most
// of its subject, in decoded's pixels; the centred square when nothing stands out.
QRect subjectSquareRect(const QImage &decoded);

// The smallest upright decode size that serves each output at full quality; an empty size
// when the output cannot be made. The largest over several outputs serves them all.
QSize decodeSizeFor(QSize pictureSize, const QRect &box, quint32 percent);
QSize decodeSizeForSquare(QSize pictureSize, const QRect &target);

// How a bitmap is scaled: the outputs with a Lanczos-3 filter, as sharp as the best
// resamplers; the canvas with Qt's area average, five times faster and plenty for a
// thumbnail on screen.
enum class ScaleFilter { Lanczos, Fast };

// A new image of exactly the fitted width x height, scaled from decoded (the picture of
// pictureSize, decoded at any scale) and converted to sRGB. Null on failure.
QImage makeScaledImage(const QImage &decoded, QSize pictureSize, const QRect &box, quint32 percent,
                       ScaleFilter filter = ScaleFilter::Lanczos);
// The same from the file: its picture decoded at the scale needed (PictureFile::decode), then
// scaled. The thumbnails and the full view make their pictures through this.
Outcome<QImage> fitPicture(const PictureFile &picture, const QRect &box, quint32 percent,
                           ScaleFilter filter = ScaleFilter::Lanczos);

// A new image of target's width x height holding the centred square of the picture,
// stretched when the target is not square, in sRGB. A target offset leaves a transparent
// margin at the top left. Null on failure.
QImage makeSquareImage(const QImage &decoded, QSize pictureSize, const QRect &target,
                       SquarePlacement placement = SquarePlacement::Centre);

// The canvas thumbnail: the picture fitted into a box of the cell's size, in sRGB; null for
// an entry without picture or a picture that cannot be decoded. Safe off the
// user-interface thread.
QImage createThumbnail(const PictureEntry &entry, QSize cell);

// The picture for the full view: upright and in sRGB like the outputs, fitted into box (the
// screen's pixels) but never enlarged, a small picture comes at its own size and the view
// scales it when it paints. A JPEG is shrunk while it is decoded, so a 24-megapixel photo
// costs a screenful of memory, not its own size. Safe off the user-interface thread.
Outcome<QImage> decodeToFit(const PictureFile &picture, QSize box);

// How the scans of a JPEG are laid out. Both carry Huffman tables made for the picture
// (libjpeg's optimize_coding), as `cjpeg -optimize` writes them.
enum class JpegCoding {
    Baseline, // one sequential scan (SOF0): decoded top to bottom
    Progressive, // several scans (SOF2): a browser shows the whole picture coarse first
};

// Writes bitmap as a JPEG: quality 0..100 (above 100 counts as 100), converted to sRGB,
// alpha flattened onto white, and nothing but pixels: no EXIF, no colour profile, no
// comments. The file appears under path complete or not at all; an existing one is
// replaced. A Problem on failure (no encoder, missing folder, full disk).
Outcome<void> saveAsJpeg(const QImage &bitmap, const QString &path, quint32 quality,
                         JpegCoding coding = JpegCoding::Baseline);
// The bytes saveAsJpeg writes, for a caller that puts them in place itself.
Outcome<QByteArray> encodeJpeg(const QImage &bitmap, quint32 quality,
                               JpegCoding coding = JpegCoding::Baseline);
// The same bytes, for a bitmap held by no other image (QImage::isDetached): one with alpha is
// put on white in its own pixels while it is written and taken off again after, where a
// white copy would be a second picture beside it (a gigabyte for the largest outputs). The
// pixels are as before when it returns; no other thread may read them meanwhile. Any other
// bitmap is written as encodeJpeg writes it.
Outcome<QByteArray> encodeJpegInPlace(QImage &bitmap, quint32 quality,
                                      JpegCoding coding = JpegCoding::Baseline);

// Whether Qt's JPEG writer is available; asked once, safe from any thread.
bool findJpegEncoder();
