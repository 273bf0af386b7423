#pragma once

#include "convert/KindJob.h"
#include "files/AtomicFile.h"

#include <QList>
#include <QString>

#include <memory>

class PictureFile;
class ProtectedFiles;

// The work of a run as plain functions over values: no settings, no widgets, no shared
// state. Safe on any thread, several at once.

// One picture of the list as the run sees it; an entry whose load failed has no picture,
// an empty path and the reason of its failure.
struct ConversionSource
{
    std::shared_ptr<const PictureFile> m_picture;
    QString m_path;
    QString m_unreadReason; // in German, as the load gave it; may be empty
    // The user's quarter turns clockwise (0..3) on top of the EXIF orientation: every JPEG
    // output shows the picture turned so, and a JPEG's copy carries them in its orientation.
    int m_quarterTurns = 0;
};

struct PictureOutcome
{
    Kind m_kind = Kind::Original;
    bool m_ok = false;
    QString m_message; // why it failed, in German; empty when ok
    // The output, complete under a temporary name: the run puts it in place when the kind
    // reaches this picture, or drops it when the kind stopped before.
    AtomicFile::Staged m_staged;
};

// Makes, for the picture at position, the output of every job given (picture kinds only):
// the picture is decoded once, at the smallest size that serves the largest of the JPEG
// outputs, and each JPEG is scaled from the smallest image already at hand that serves it
// (the decode, or a bigger output of the whole picture); ORG copies the file byte for byte.
// The file is opened once (PictureFile::openUnchanged): the JPEG kinds decode its bytes, read
// whole from that descriptor, and the copy is streamed from the same descriptor, checked
// afterwards to be still the same content; a picture that is no longer the file read into
// the list fails every kind here. A file bigger than fileByteLimit (the run's memory budget)
// or kMaxPictureFileBytes fails every kind before anything is read, with "Die Datei ist zu
// groß (… GB)."; an allocation that fails anywhere in the picture's work fails every kind
// with outOfMemoryText, and nothing of it stays staged.
// Every output is left complete under a temporary name (PictureOutcome::m_staged) for the
// run to put in place. An output whose path is one of
// the protected source pictures is not written: that kind fails at this picture. A JPEG job
// that keeps the authorship (KindJob::m_keepsAuthorship) gets the source's author, rights
// and capture time, read from the same bytes, and no other metadata; the copy stays as read.
// Returns one outcome per job, in the order of jobs.
QList<PictureOutcome> convertPicture(const ConversionSource &source, int position,
                                     const QList<const KindJob *> &jobs,
                                     const ProtectedFiles &protectedFiles, qint64 fileByteLimit);

// The bytes that convertPicture will hold at most for this picture and these jobs, judged
// from the header before anything is decoded: the file (read whole before decoding, when a
// JPEG kind is among the jobs; a copy alone is streamed through a megabyte at most), the
// decode at the size that PictureFile::decode really gives (a JPEG or still WebP shrunk while
// it is decoded, other formats at full size, HEIF and JPEG XL with their decoders' frames, what
// libwebp holds at full size, a 16-bit or interlaced PNG what its reading holds:
// PictureFile::decodeBytesFor),
// every fitted output (each stays at hand as a source of the smaller ones), the square
// with the part cut out for it and the JPEG encoder's coefficients of the largest output.
// 0 for a entry without picture.
qint64 pictureMemoryCost(const ConversionSource &source, const QList<const KindJob *> &jobs);
