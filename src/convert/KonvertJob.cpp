#include "KonvertJob.h"

#include "convert/CKonvertSettings.h"

QString KonvertKindName(int nKind)
{
    static const char *const names[KIND_COUNT] = {"QUAD", "GROSS", "MITTEL", "KLEIN", "ORG", "ZIP"};
    return nKind >= 0 && nKind < KIND_COUNT ? QString::fromLatin1(names[nKind]) : QString();
}

QString KonvertJob::OutputPath(int nPosition) const
{
    return m_strTargetDir + m_strFileStem + QString::number(uint(nPosition))
            + QLatin1String(".jpg");
}

bool KonvertJob::IsEnabled(int nKind, const CKonvertSettings &s)
{
    switch (nKind) {
    case KIND_QUAD:
        return s.m_bQuad;
    case KIND_GROSS:
        return s.m_bGross;
    case KIND_MITTEL:
        return s.m_bMittel;
    case KIND_KLEIN:
        return s.m_bKlein;
    case KIND_ORG:
        return s.m_bOrg;
    case KIND_ZIP:
        return s.m_bZip && s.m_bOrg;
    }
    return false;
}

KonvertJob KonvertJob::ForKind(int nKind, const CKonvertSettings &s, const QString &strTargetDir)
{
    KonvertJob job;
    job.m_nKind = nKind;
    job.m_strTargetDir = strTargetDir;
    switch (nKind) {
    case KIND_QUAD:
        job.m_strFileStem = s.m_strQuadName;
        job.m_rcBox = QRect(0, 0, int(s.m_nQuadWidth), int(s.m_nQuadHeight));
        job.m_nQuality = s.m_nQuadQuality;
        break;
    case KIND_GROSS:
        job.m_strFileStem = s.m_strGrossName;
        job.m_rcBox = QRect(0, 0, int(s.m_nGrossWidth), int(s.m_nGrossHeight));
        job.m_nPercent = s.m_nGrossPercent;
        job.m_nQuality = s.m_nGrossQuality;
        break;
    case KIND_MITTEL:
        job.m_strFileStem = s.m_strMittelName;
        job.m_rcBox = QRect(0, 0, int(s.m_nMittelWidth), int(s.m_nMittelHeight));
        job.m_nQuality = s.m_nMittelQuality;
        break;
    case KIND_KLEIN:
        job.m_strFileStem = s.m_strKleinName;
        job.m_rcBox = QRect(0, 0, int(s.m_nKleinWidth), int(s.m_nKleinHeight));
        job.m_nQuality = s.m_nKleinQuality;
        break;
    case KIND_ORG:
        job.m_strFileStem = s.m_strOrgName;
        break;
    case KIND_ZIP:
        job.m_strZipProgram = s.m_strZipProgram;
        job.m_strArchiveName = s.m_strZipName;
        job.m_strOrgStem = s.m_strOrgName;
        break;
    }
    return job;
}
