/*
 * Copies what a kind needs out of the settings into a job and builds the output names from it.
 * forKind() fills only the fields that suit the kind's shape; the others keep their defaults.
 */
#include "KindJob.h"

#include "convert/ConversionSettings.h"

QString KindJob::outputName(int position) const
{
    // Appended without padding: stem "tn" and position 7 give "tn7.jpg".
    return m_fileStem + QString::number(uint(position)) + QLatin1String(".jpg");
}

QString KindJob::outputPath(int position) const
{
    return m_targetFolder + outputName(position);
}

KindJob KindJob::forKind(Kind kind, const ConversionSettings &s, const QString &targetFolder)
{
    const KindSettings &kindSettings = s[kind];
    KindJob job;
    job.m_kind = kind;
    job.m_targetFolder = targetFolder;
    // Returns early, so an archive's name never becomes a file stem.
    if (kindDescription(kind).shape == KindShape::Archive) {
        job.m_zipProgram = s.m_zipProgram;
        job.m_archiveName = kindSettings.name;
        return job;
    }
    job.m_fileStem = kindSettings.name;
    if (job.isJpeg()) {
        job.m_box = QRect(0, 0, int(kindSettings.number(KindNumber::Width)),
                          int(kindSettings.number(KindNumber::Height)));
        job.m_percent = kindSettings.number(KindNumber::Percent);
        job.m_quality = kindSettings.number(KindNumber::Quality);
        job.m_progressive = s.progressive;
        job.m_keepsAuthorship = s.authorship;
        // The option counts for the square alone, whatever other kinds have stored.
        job.m_followsSubject = job.isSquare() && kindSettings.option;
    }
    return job;
}
