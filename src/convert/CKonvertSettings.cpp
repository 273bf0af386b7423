#include "CKonvertSettings.h"

#include "files/CProfile.h"

#include <vector>

namespace {

const QString kNotANumber = QStringLiteral("Geben Sie eine positive ganze Zahl ein.");
const QString kOutOfRange = QStringLiteral("Geben Sie eine ganze Zahl zwischen %1 und %2 ein.");

const QString section()
{
    return QString::fromLatin1(CKonvertSettings::kSection);
}

// One key of the section and the field it belongs to.
struct Key
{
    const char *name;
    bool CKonvertSettings::*flag = nullptr;
    QString CKonvertSettings::*text = nullptr;
    quint32 CKonvertSettings::*number = nullptr;
};

const std::vector<Key> &keys()
{
    using S = CKonvertSettings;
    static const std::vector<Key> table = {
            {"CHECK_KLEIN", &S::m_bKlein},
            {"CHECK_MITTEL", &S::m_bMittel},
            {"CHECK_ORG", &S::m_bOrg},
            {"CHECK_GROSS", &S::m_bGross},
            {"CHECK_QUAD", &S::m_bQuad},
            {"CHECK_ZIP", &S::m_bZip},
            {"KLEIN_NAME", nullptr, &S::m_strKleinName},
            {"MITTEL_NAME", nullptr, &S::m_strMittelName},
            {"ORG_NAME", nullptr, &S::m_strOrgName},
            {"QUAD_NAME", nullptr, &S::m_strQuadName},
            {"ZIP_NAME", nullptr, &S::m_strZipName},
            {"GROSS_NAME", nullptr, &S::m_strGrossName},
            {"KLEIN_BREITE", nullptr, nullptr, &S::m_nKleinWidth},
            {"KLEIN_HOEHE", nullptr, nullptr, &S::m_nKleinHeight},
            {"KLEIN_QUALITAET", nullptr, nullptr, &S::m_nKleinQuality},
            {"MITTEL_BREITE", nullptr, nullptr, &S::m_nMittelWidth},
            {"MITTEL_HOEHE", nullptr, nullptr, &S::m_nMittelHeight},
            {"MITTEL_QUALITAET", nullptr, nullptr, &S::m_nMittelQuality},
            {"GROSS_PROZENT", nullptr, nullptr, &S::m_nGrossPercent},
            {"GROSS_BREITE", nullptr, nullptr, &S::m_nGrossWidth},
            {"GROSS_HOEHE", nullptr, nullptr, &S::m_nGrossHeight},
            {"GROSS_QUALITAET", nullptr, nullptr, &S::m_nGrossQuality},
            {"QUAD_BREITE", nullptr, nullptr, &S::m_nQuadWidth},
            {"QUAD_HOEHE", nullptr, nullptr, &S::m_nQuadHeight},
            {"QUAD_QUALITAET", nullptr, nullptr, &S::m_nQuadQuality},
            {"ZIP_PROG", nullptr, &S::m_strZipProgram},
            {"ERG_VERZ", nullptr, &S::m_strTargetDir},
    };
    return table;
}

const Key *findKey(const QString &name)
{
    for (const Key &key : keys()) {
        if (name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

// A check box shows 1 and 2 ticked; any other stored value unticked.
bool flagOf(int value)
{
    return value == 1 || value == 2;
}

bool inRange(quint32 value, QString *message)
{
    if (value <= 100)
        return true;
    *message = kOutOfRange.arg(0).arg(100);
    return false;
}

// A picture output is stem + number + ".jpg" in the target folder: only a separator can
// move it elsewhere. The archive's name is the whole file name, so "..", "." and an empty
// name would name a folder instead.
bool isStemInsideFolder(const QString &stem)
{
    return !stem.contains(u'/') && !stem.contains(QChar(0));
}

bool isFileNameInsideFolder(const QString &name)
{
    return isStemInsideFolder(name) && !name.isEmpty() && name != QLatin1String(".")
            && name != QLatin1String("..");
}

QString badNameMessage(const QString &name)
{
    return QStringLiteral("Der Name \"%1\" ist kein Dateiname im Zielverzeichnis: er darf "
                          "weder \"/\" enthalten noch \"..\" sein.")
            .arg(name);
}

} // namespace

QStringList CKonvertSettings::Keys()
{
    QStringList names;
    for (const Key &key : keys())
        names << QLatin1String(key.name);
    return names;
}

CKonvertSettings CKonvertSettings::Load(const CProfile &profile)
{
    CKonvertSettings settings;
    for (const Key &key : keys()) {
        const QString name = QLatin1String(key.name);
        if (key.flag)
            settings.*key.flag = flagOf(profile.GetProfileInt(section(), name, settings.*key.flag));
        else if (key.text)
            settings.*key.text = profile.GetProfileString(section(), name, settings.*key.text);
        else
            settings.*key.number
                    = quint32(profile.GetProfileInt(section(), name, int(settings.*key.number)));
    }
    return settings;
}

void CKonvertSettings::Save(CProfile &profile) const
{
    for (const Key &key : keys()) {
        const QString name = QLatin1String(key.name);
        if (key.flag)
            profile.WriteProfileInt(section(), name, this->*key.flag ? 1 : 0);
        else if (key.text)
            profile.WriteProfileString(section(), name, this->*key.text);
        else
            profile.WriteProfileInt(section(), name, int(this->*key.number));
    }
}

bool CKonvertSettings::ParseNumber(const QString &text, quint32 *value)
{
    // The dialog reads at most 63 characters of a field.
    const QString field = text.left(63);
    qsizetype i = 0;
    while (i < field.size() && field[i].isSpace())
        ++i;
    if (i >= field.size() || field[i] < u'0' || field[i] > u'9')
        return false;
    quint32 result = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        result = result * 10u + quint32(field[i].unicode() - u'0');
    *value = result;
    return true;
}

bool CKonvertSettings::Set(const QString &keyName, const QString &value, QString *message)
{
    const Key *key = findKey(keyName);
    if (!key) {
        *message = QStringLiteral("Unbekannter Schlüssel \"%1\" im Abschnitt \"%2\".")
                           .arg(keyName, section());
        return false;
    }
    if (key->text) {
        this->*key->text = value;
        return true;
    }
    quint32 number = 0;
    if (!ParseNumber(value, &number)) {
        *message = kNotANumber;
        return false;
    }
    if (key->flag)
        this->*key->flag = flagOf(int(number));
    else
        this->*key->number = number;
    return true;
}

bool CKonvertSettings::Validate(QString *message) const
{
    for (quint32 quality : {m_nQuadQuality, m_nMittelQuality, m_nKleinQuality, m_nGrossPercent}) {
        if (!inRange(quality, message))
            return false;
    }
    const QStringList stems
            = {m_strOrgName, m_strGrossName, m_strMittelName, m_strKleinName, m_strQuadName};
    for (const QString &stem : stems) {
        if (!isStemInsideFolder(stem)) {
            *message = badNameMessage(stem);
            return false;
        }
    }
    if (m_bZip && m_bOrg && !isFileNameInsideFolder(m_strZipName)) {
        *message = badNameMessage(m_strZipName);
        return false;
    }
    return true;
}
