#pragma once

#include <QRect>
#include <QString>

struct CKonvertSettings;

// The output kinds by their numbers; the numbers also index every per-kind array.
enum KonvertKind : int {
    KIND_QUAD = 0,
    KIND_GROSS = 1,
    KIND_MITTEL = 2,
    KIND_KLEIN = 3,
    KIND_ORG = 4,
    KIND_ZIP = 5,
};
constexpr int KIND_COUNT = 6;

// The order in which a run sets up its kinds (and in which their first progress appears).
constexpr KonvertKind kKonvertStartOrder[KIND_COUNT]
        = {KIND_QUAD, KIND_KLEIN, KIND_GROSS, KIND_MITTEL, KIND_ORG, KIND_ZIP};

// Run state of a kind. A kind that is not enabled stays JOB_PENDING for the whole run.
enum KonvertState : quint32 {
    JOB_PENDING = 0x0001,
    JOB_RUNNING = 0x1000,
    JOB_DONE = 0x0010,
    JOB_FAILED = 0x0020,
};

// The settings-key stem of a kind: "QUAD", "GROSS", "MITTEL", "KLEIN", "ORG", "ZIP".
QString KonvertKindName(int nKind);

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
    QString m_strZipProgram; // ZIP only
    QString m_strArchiveName; // ZIP only
    QString m_strOrgStem; // ZIP only

    bool isJpeg() const { return m_nKind <= KIND_KLEIN; }
    // T + stem + position + ".jpg"; "%" and other characters of the stem count literally.
    QString OutputPath(int nPosition) const;

    // The job of a kind; strTargetDir must be absolute and end with "/".
    static KonvertJob ForKind(int nKind, const CKonvertSettings &settings,
                              const QString &strTargetDir);
    // Whether the settings enable the kind; ZIP only together with ORG.
    static bool IsEnabled(int nKind, const CKonvertSettings &settings);
};
