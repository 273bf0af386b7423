/*
 * Turns the settings of a kind, given by number, into a job and builds its output paths. ForKind()
 * fills an archive's fields and returns early, or sets the stem and, for JPEG kinds, the box and
 * numbers.
 */
#include "KonvertJob.h"

#include "convert/CKonvertSettings.h"

QString KonvertJob::OutputPath(int nPosition) const
{
    return m_strTargetDir + m_strFileStem + QString::number(uint(nPosition))
            + QLatin1String(".jpg");
}

KonvertJob KonvertJob::ForKind(int nKind, const CKonvertSettings &s, const QString &strTargetDir)
{
    const KindSettings &kind = s[nKind];
    KonvertJob job;
    job.m_nKind = nKind;
    job.m_strTargetDir = strTargetDir;
    if (kindDescription(nKind).shape == KindShape::Archive) {
        job.m_strZipProgram = s.m_strZipProgram;
        job.m_strArchiveName = kind.name;
        // The archive job also carries the name set for KIND_ORG, while its own m_strFileStem is
        // not set.
        job.m_strOrgStem = s[KIND_ORG].name;
        return job;
    }
    job.m_strFileStem = kind.name;
    if (job.isJpeg()) {
        job.m_rcBox = QRect(0, 0, int(kind.number(KindNumber::Width)),
                            int(kind.number(KindNumber::Height)));
        job.m_nPercent = kind.number(KindNumber::Percent);
        job.m_nQuality = kind.number(KindNumber::Quality);
        job.m_progressive = s.progressive;
    }
    return job;
}
