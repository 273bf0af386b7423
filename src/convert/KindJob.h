#pragma once

#include "convert/Kind.h"

#include <QRect>
#include <QString>

struct ConversionSettings;

// Run state of a kind. A kind that is not enabled stays JobState::Pending for the whole run.
enum class JobState : quint32 { Pending, Running, Done, Failed };

// What one kind of a run makes, copied from the settings when the run starts, so that edits
// in the dialog during a run do not reach it.
struct KindJob
{
    Kind m_kind = Kind::Original;
    QString m_fileStem; // the kind's name, taken literally; empty for ZIP
    QString m_targetFolder; // absolute, ending with "/"
    QRect m_box; // (0, 0, width, height); empty for ORG and ZIP
    quint32 m_percent = 0; // GROSS only
    quint32 m_quality = 0; // JPEG kinds only
    bool m_progressive = false; // JPEG kinds only: progressive scans instead of one
    // JPEG kinds only: the source's author, rights and capture time in an EXIF block (URHEBER)
    bool m_keepsAuthorship = false;
    bool m_followsSubject = false; // the square only: cut where the subject is (QUAD_MOTIV)
    QString m_zipProgram; // ZIP only
    QString m_archiveName; // ZIP only

    bool isJpeg() const { return kindDescription(m_kind).isJpeg(); }
    bool isSquare() const { return kindDescription(m_kind).shape == KindShape::Square; }
    bool isCopy() const { return kindDescription(m_kind).shape == KindShape::Copy; }
    // stem + position + ".jpg"; "%" and other characters of the stem count literally.
    QString outputName(int position) const;
    // T + outputName(position).
    QString outputPath(int position) const;

    // The job of a kind; targetFolder must be absolute and end with "/".
    static KindJob forKind(Kind kind, const ConversionSettings &settings,
                           const QString &targetFolder);
};
