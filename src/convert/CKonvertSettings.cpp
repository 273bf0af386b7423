/*
 * Ties the settings of a conversion to their keys in the profile section and checks them before a
 * run. One table of keys, built once, drives Load, Save, Keys and Set, so these four agree on
 * which keys exist and in what order. The constructor fills in the defaults of each kind, Load
 * lays the stored values over them, and Set changes one field by its key. Load and Set can leave a
 * number above its maximum in place; Validate, which the run calls at its start, then refuses it.
 */
#include "CKonvertSettings.h"

#include "files/CProfile.h"
#include "files/NumberText.h"

#include <vector>

namespace {

const QString section()
{
    return QString::fromLatin1(CKonvertSettings::kSection);
}

// One key of the section: a kind's flag, name or number, or one of the two paths.
struct Key
{
    enum Field { Flag, Name, Number, ZipProgram, TargetDir };
    QString name;
    Field field;
    // Stays -1 for the two paths, which belong to no kind, so look at the field before using this
    // as an index.
    int kind = -1;
    // Counts for Number keys alone; the others carry Width without using it.
    KindNumber number = KindNumber::Width;
};

// The order of the pushes is the order in which Save writes: the flags of all kinds, then their
// names, then the numbers grouped by kind, then the two paths.
std::vector<Key> buildKeys()
{
    std::vector<Key> keys;
    for (KonvertKind kind : kindsInSettingsOrder())
        keys.push_back({QStringLiteral("CHECK_") + KonvertKindName(kind), Key::Flag, kind});
    for (KonvertKind kind : kindsInSettingsOrder())
        keys.push_back({KonvertKindName(kind) + QStringLiteral("_NAME"), Key::Name, kind});
    for (KonvertKind kind : kindsInSettingsOrder()) {
        for (int n = 0; n < kKindNumberCount; ++n) {
            // A number the kind does not have gets no key: it is neither loaded nor saved, and Set
            // answers its name as unknown.
            if (kindDescription(kind).numbers[n].present)
                keys.push_back({KonvertKindName(kind) + kindNumberSuffix(KindNumber(n)),
                                Key::Number, kind, KindNumber(n)});
        }
    }
    keys.push_back({QStringLiteral("ZIP_PROG"), Key::ZipProgram});
    keys.push_back({QStringLiteral("ERG_VERZ"), Key::TargetDir});
    return keys;
}

// Built at the first call and constant from then on, so the pointers that findKey returns stay
// valid.
const std::vector<Key> &keys()
{
    static const std::vector<Key> table = buildKeys();
    return table;
}

const Key *findKey(const QString &name)
{
    for (const Key &key : keys()) {
        if (name.compare(key.name, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

// A check box shows 1 and 2 ticked; any other stored value unticked.
bool flagOf(quint32 value)
{
    return value == 1 || value == 2;
}

QString numberField(int kind, KindNumber number)
{
    return CKonvertSettings::FieldName(kind, kindNumberLabel(number),
                                       KonvertKindName(kind) + kindNumberSuffix(number));
}

QString notANumber(int kind, KindNumber number)
{
    return numberField(kind, number) + QStringLiteral(": ") + notANumberPrompt();
}

QString nameField(int kind)
{
    return CKonvertSettings::FieldName(kind, QStringLiteral("Name"),
                                       KonvertKindName(kind) + QStringLiteral("_NAME"));
}

// A picture output is stem + number + ".jpg" in the target folder: only a separator can
// move it elsewhere. The archive's name is the whole file name, so "..", "." and an empty
// name would name a folder instead.
bool isStemInsideFolder(const QString &stem)
{
    // System calls end a path at a NUL, so a name holding one would reach the disk cut short. An
    // empty stem passes, as the number and ".jpg" still make a file name.
    return !stem.contains(u'/') && !stem.contains(QChar(0));
}

bool isFileNameInsideFolder(const QString &name)
{
    return isStemInsideFolder(name) && !name.isEmpty() && name != QLatin1String(".")
            && name != QLatin1String("..");
}

QString badNameMessage(int kind, const QString &name)
{
    return nameField(kind)
            + QStringLiteral(": Der Name \"%1\" ist kein Dateiname im Zielverzeichnis: er darf "
                             "weder \"/\" enthalten noch \"..\" sein.")
                      .arg(name);
}

} // namespace

KindSettings KindSettings::defaultsOf(int kind)
{
    const KindDescription &description = kindDescription(kind);
    KindSettings settings;
    settings.enabled = true;
    settings.name = QString::fromUtf8(description.defaultName);
    // Numbers the kind does not have are filled too, so no element is left without a value from
    // the description.
    for (int n = 0; n < kKindNumberCount; ++n)
        settings.numbers[n] = description.numbers[n].defaultValue;
    return settings;
}

CKonvertSettings::CKonvertSettings()
{
    for (int kind = 0; kind < KIND_COUNT; ++kind)
        kinds[kind] = KindSettings::defaultsOf(kind);
}

bool CKonvertSettings::isKindEnabled(int kind) const
{
    // The archive is packed from the ORG copies, so a ticked ZIP counts as off while ORG is off.
    // Ask here rather than reading the flag, which keeps the user's tick.
    return kinds[kind].enabled && (kind != KIND_ZIP || kinds[KIND_ORG].enabled);
}

QString CKonvertSettings::FieldName(int kind, const QString &label, const QString &key)
{
    // All three texts go into one arg call, so a "%2" inside a title or label is not taken for a
    // place to fill.
    return QStringLiteral("%1, %2 (%3)")
            .arg(QString::fromUtf8(kindDescription(kind).title), label, key);
}

QStringList CKonvertSettings::Keys()
{
    QStringList names;
    for (const Key &key : keys())
        names << key.name;
    return names;
}

CKonvertSettings CKonvertSettings::Load(const CProfile &profile, QString *problem)
{
    CKonvertSettings settings;
    for (const Key &key : keys()) {
        const QString stored = profile.GetProfileString(section(), key.name);
        // An empty text leaves the default standing, so an empty name cannot be loaded.
        if (stored.isEmpty())
            continue;
        if (key.field == Key::Flag) {
            // Text that is no number counts as 0 and unticks the kind, without a word in problem.
            settings[key.kind].enabled = flagOf(parseNumberText(stored).value_or(0));
        } else if (key.field == Key::Number) {
            const std::optional<quint32> value = parseNumberText(stored);
            // Unreadable text becomes 0 here, not the default.
            settings[key.kind].number(key.number) = value.value_or(0);
            // Only the first unreadable number is reported. The caller must pass an empty string,
            // since one already filled suppresses the report; null means no report is wanted.
            if (!value && problem && problem->isEmpty())
                *problem = QStringLiteral("%1: %2").arg(profile.path(),
                                                        notANumber(key.kind, key.number));
        } else {
            // Names and paths are left for this branch, and Set takes them unchecked, so there is
            // no message to pass on.
            QString unused;
            settings.Set(key.name, stored, &unused);
        }
    }
    return settings;
}

void CKonvertSettings::Save(CProfile &profile) const
{
    for (const Key &key : keys()) {
        switch (key.field) {
        case Key::Flag:
            profile.WriteProfileInt(section(), key.name, kinds[key.kind].enabled ? 1 : 0);
            break;
        case Key::Name:
            profile.WriteProfileString(section(), key.name, kinds[key.kind].name);
            break;
        case Key::Number:
            profile.WriteProfileInt(section(), key.name, int(kinds[key.kind].number(key.number)));
            break;
        case Key::ZipProgram:
            profile.WriteProfileString(section(), key.name, m_strZipProgram);
            break;
        case Key::TargetDir:
            profile.WriteProfileString(section(), key.name, m_strTargetDir);
            break;
        }
    }
}

// Returns the message, empty on success. Text that is no number leaves the field as it was.
QString CKonvertSettings::SetNumber(int kind, KindNumber number, const QString &text)
{
    const std::optional<quint32> value = parseNumberText(text);
    if (!value)
        return notANumber(kind, number);
    // Stored before the range is checked: with a maximum of 100, a parsed 150 stays in the field
    // although a message comes back, and Validate refuses it again later.
    kinds[kind].number(number) = *value;
    const quint32 maximum = kindDescription(kind).numbers[int(number)].maximum;
    if (*value > maximum)
        return numberField(kind, number) + QStringLiteral(": ") + outOfRangePrompt(0, maximum);
    return QString();
}

bool CKonvertSettings::Set(const QString &keyName, const QString &value, QString *message)
{
    const Key *key = findKey(keyName);
    if (!key) {
        *message = QStringLiteral("Unbekannter Schlüssel \"%1\" im Abschnitt \"%2\".")
                           .arg(keyName, section());
        return false;
    }
    switch (key->field) {
    case Key::Flag:
        if (const std::optional<quint32> number = parseNumberText(value)) {
            kinds[key->kind].enabled = flagOf(*number);
            return true;
        }
        *message = FieldName(key->kind, QStringLiteral("Auswahl"), key->name) + QStringLiteral(": ")
                + notANumberPrompt();
        return false;
    case Key::Name:
        kinds[key->kind].name = value;
        return true;
    case Key::Number:
        *message = SetNumber(key->kind, key->number, value);
        // SetNumber reports success by an empty text, so a good number also clears what message
        // held before; the other successful cases leave it untouched.
        return message->isEmpty();
    case Key::ZipProgram:
        m_strZipProgram = value;
        return true;
    case Key::TargetDir:
        m_strTargetDir = value;
        return true;
    }
    // Not reached while the switch handles each Field value; a new one needs its own case above.
    return false;
}

// Kinds are checked in the dialog's order, numbers before the name within each kind, and the first
// failure decides the message. On success message is not touched.
bool CKonvertSettings::Validate(QString *message) const
{
    for (KonvertKind kind : kindsInDialogOrder()) {
        const KindDescription &description = kindDescription(kind);
        for (int n = 0; n < kKindNumberCount; ++n) {
            // Switched-off kinds are checked as well. The maximum itself is allowed: with 100, the
            // value 100 passes and 101 fails.
            if (description.numbers[n].present
                && kinds[kind].numbers[n] > description.numbers[n].maximum) {
                *message = numberField(kind, KindNumber(n)) + QStringLiteral(": ")
                        + outOfRangePrompt(0, description.numbers[n].maximum);
                return false;
            }
        }
        const QString &name = kinds[kind].name;
        // The archive's name matters only if an archive will be made, so with ZIP or ORG off even
        // an empty one passes. Stems are checked whether or not their kind is on.
        const bool nameOk = description.shape == KindShape::Archive
                ? !isKindEnabled(kind) || isFileNameInsideFolder(name)
                : isStemInsideFolder(name);
        if (!nameOk) {
            *message = badNameMessage(kind, name);
            return false;
        }
    }
    return true;
}
