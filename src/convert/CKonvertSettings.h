#pragma once

#include <QString>
#include <QStringList>

class CProfile;

// What a conversion run is to make: every field of the conversion dialog that is kept in
// the section "KONVERTDLG" of the settings file, as plain values. The dialog and the
// `convert` mode both fill one, check it with Validate and hand it to the run.
struct CKonvertSettings
{
    bool m_bKlein = true;
    bool m_bMittel = true;
    bool m_bOrg = true;
    bool m_bGross = true;
    bool m_bQuad = true;
    bool m_bZip = true;
    QString m_strKleinName = QStringLiteral("tn");
    QString m_strMittelName = QStringLiteral("pic");
    QString m_strOrgName = QStringLiteral("orgpic");
    QString m_strQuadName = QStringLiteral("quad");
    QString m_strZipName = QStringLiteral("fotos.zip");
    QString m_strGrossName = QStringLiteral("big");
    quint32 m_nKleinWidth = 160;
    quint32 m_nKleinHeight = 90;
    quint32 m_nKleinQuality = 80;
    quint32 m_nMittelWidth = 1500;
    quint32 m_nMittelHeight = 480;
    quint32 m_nMittelQuality = 90;
    quint32 m_nGrossPercent = 60;
    quint32 m_nGrossWidth = 3000;
    quint32 m_nGrossHeight = 1500;
    quint32 m_nGrossQuality = 50;
    quint32 m_nQuadWidth = 100;
    quint32 m_nQuadHeight = 100;
    quint32 m_nQuadQuality = 85;
    QString m_strZipProgram = QStringLiteral("/usr/bin/7z");
    QString m_strTargetDir;

    static constexpr const char *kSection = "KONVERTDLG";

    // Every key of the section, in the order in which they are written.
    static QStringList Keys();

    // Reads every key, a missing one giving its default. Nothing is checked here: a stored
    // value out of range is only refused by Validate. A flag other than 0 or 1 reads as off.
    static CKonvertSettings Load(const CProfile &profile);
    // Writes every key in the order of Keys(); failures pass silently, as with the dialog.
    void Save(CProfile &profile) const;

    // Sets one field by its key, with the dialog's reading of a typed number (leading blanks
    // skipped, the leading digits count, anything after them is ignored). False with the
    // German message when the key is unknown or the value is no number.
    bool Set(const QString &key, const QString &value, QString *message);

    // The checks of the dialog before a run, first failure first: the quality ranges of
    // QUAD, MITTEL and KLEIN, then the GROSS percent (0..100; the GROSS quality has none);
    // then the names, which must keep every output inside the target folder.
    bool Validate(QString *message) const;

    // The dialog's number reading; false for a text that does not begin with a digit.
    static bool ParseNumber(const QString &text, quint32 *value);
};
