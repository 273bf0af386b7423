#pragma once

#include "convert/KonvertKind.h"

#include <QRect>
#include <QString>

struct CKonvertSettings;

// Run state of a kind. A kind that is not enabled stays JOB_PENDING for the whole run.
enum KonvertState : quint32 {
    JOB_PENDING = 0x0001,
    JOB_RUNNING = 0x1000,
    JOB_DONE = 0x0010,
    JOB_FAILED = 0x0020,
};

// What one kind of a run makes, copied from the settings when the run starts, so that edits
// in the dialog during a run do not reach it.
struct KonvertJob
{
    int m_nKind = KIND_ORG;
    QString m_strFileStem; // the kind's name, taken literally; empty for ZIP
    QString m_strTargetDir; // absolute, ending with "/"
    QRect m_rcBox; // (0, 0, width, height); empty for ORG and ZIP
    quint32 m_nPercent = 0; // GROSS only
    quint32 m_nQuality = 0; // JPEG kinds only
    bool m_progressive = false; // JPEG kinds only: progressive scans instead of one
    QString m_strZipProgram; // ZIP only
    QString m_strArchiveName; // ZIP only
    QString m_strOrgStem; // ZIP only

    bool isJpeg() const { return kindDescription(m_nKind).isJpeg(); }
    bool isSquare() const { return kindDescription(m_nKind).shape == KindShape::Square; }
    bool isCopy() const { return kindDescription(m_nKind).shape == KindShape::Copy; }
    // T + stem + position + ".jpg"; "%" and other characters of the stem count literally.
    QString OutputPath(int nPosition) const;

    // The job of a kind; strTargetDir must be absolute and end with "/".
    static KonvertJob ForKind(int nKind, const CKonvertSettings &settings,
                              const QString &strTargetDir);
};
