#pragma once

#include "convert/KonvertJob.h"

#include <QList>
#include <QString>

#include <memory>

class CPicture;
class CProtectedFiles;

// The work of a run as plain functions over values: no settings, no widgets, no shared
// state. Safe on any thread, several at once.

// One picture of the list as the run sees it; a record whose load failed has no picture
// and an empty path.
struct KonvertSource
{
    std::shared_ptr<const CPicture> m_pPicture;
    QString m_strPath;
};

struct KonvertOutcome
{
    int m_nKind = KIND_ORG;
    bool m_bOk = false;
    QString m_strMessage; // why it failed, in German; empty when ok
};

// Makes, for the picture at nPosition, the output of every job given (picture kinds only):
// the picture is decoded once, at the smallest size that serves the largest of the JPEG
// outputs, and each JPEG is scaled from the smallest image already at hand that serves it
// (the decode, or a bigger output of the whole picture); ORG copies the file byte for byte.
// Every file appears complete under its name or not at all. An output whose path is one of
// the protected source pictures is not written: that kind fails at this picture.
// Returns one outcome per job, in the order of jobs.
QList<KonvertOutcome> KonvertPicture(const KonvertSource &source, int nPosition,
                                     const QList<const KonvertJob *> &jobs,
                                     const CProtectedFiles &protectedFiles);

// The bytes that KonvertPicture will hold at most for this picture and these jobs, judged
// from the header before anything is decoded: the file (read whole before decoding), the
// decode at the size that CPicture::Decode really gives (a JPEG shrunk while it is decoded,
// other formats at full size), every fitted output (each stays at hand as a source of the
// smaller ones) and the square with the part cut out for it. Pixels count four bytes, as
// the decoders give 8-bit pictures. 0 for a record without picture.
qint64 pictureMemoryCost(const KonvertSource &source, const QList<const KonvertJob *> &jobs);

// Packs every file of the target folder whose name begins with the ORG name into the
// archive, with 7-Zip: "a", the archive, the pattern, "-mx5". 7-Zip works on a temporary
// archive beside the real one (a copy of it when there is one), which replaces the real one
// only when 7-Zip ended with code 0; so a failed or stopped 7-Zip leaves the archive as it
// was. False when 7-Zip cannot be started or ends with any other code; *strMessage then
// holds what 7-Zip said (its last 2000 characters, from a line start) or the failed step, for
// the user.
bool KonvertZip(const KonvertJob &job, QString *strMessage);
