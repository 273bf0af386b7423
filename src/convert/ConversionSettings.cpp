#include "ConversionSettings.h"

#include "files/AtomicFile.h"
#include "files/FolderScan.h"
#include "files/NumberText.h"
#include "files/SettingsFile.h"

#include <algorithm>

#include <vector>

namespace {

const QString section()
{
    return QString::fromLatin1(ConversionSettings::kSection);
}

// One key of the section: a kind's flag, name or number, or one of the two paths.
struct Key
{
    enum class Field {
        Flag,
        Name,
        Number,
        ZipProgram,
        TargetFolder,
        Progressive,
        Option,
        Authorship,
        HtmlGallery,
        RawPairs
    };
    QString name;
    Field field;
    Kind kind = Kind::Original; // unused for the two paths and the flags of all kinds
    KindNumber number = KindNumber::Width;
};

std::vector<Key> buildKeys()
{
    std::vector<Key> keys;
    for (Kind kind : kindsInSettingsOrder())
        keys.push_back({QStringLiteral("CHECK_") + kindStem(kind), Key::Field::Flag, kind});
    for (Kind kind : kindsInSettingsOrder())
        keys.push_back({kindStem(kind) + QStringLiteral("_NAME"), Key::Field::Name, kind});
    for (Kind kind : kindsInSettingsOrder()) {
        for (int n = 0; n < kKindNumberCount; ++n) {
            if (kindDescription(kind).numbers[n].present)
                keys.push_back({kindStem(kind) + kindNumberSuffix(KindNumber(n)),
                                Key::Field::Number, kind, KindNumber(n)});
        }
    }
    keys.push_back({QStringLiteral("ZIP_PROG"), Key::Field::ZipProgram});
    keys.push_back({QStringLiteral("ERG_VERZ"), Key::Field::TargetFolder});
    // Ours alone, last: the Windows program reads the keys before it and ignores this one.
    keys.push_back({QStringLiteral("PROGRESSIV"), Key::Field::Progressive});
    for (Kind kind : kindsInSettingsOrder()) {
        if (kindDescription(kind).hasOption())
            keys.push_back({kindDescription(kind).optionKey(), Key::Field::Option, kind});
    }
    keys.push_back({QStringLiteral("URHEBER"), Key::Field::Authorship});
    keys.push_back({QStringLiteral("HTML_GALERIE"), Key::Field::HtmlGallery});
    keys.push_back({QString::fromUtf16(kRawPairsKey), Key::Field::RawPairs});
    return keys;
}

const std::vector<Key> &allKeys()
{
    static const std::vector<Key> table = buildKeys();
    return table;
}

const Key *findKey(const QString &name)
{
    for (const Key &key : allKeys()) {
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

QString numberField(Kind kind, KindNumber number)
{
    return ConversionSettings::fieldName(kind, kindNumberLabel(number),
                                         kindStem(kind) + kindNumberSuffix(number));
}

QString notANumber(Kind kind, KindNumber number)
{
    return numberField(kind, number) + QStringLiteral(": ") + notANumberText();
}

QString nameField(Kind kind)
{
    return ConversionSettings::fieldName(kind, QStringLiteral("Name"),
                                         kindStem(kind) + QStringLiteral("_NAME"));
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

// A file name has at most 255 bytes; an output adds up to ten digits and ".jpg" to its stem.
constexpr int kLongestFileName = 255;
constexpr int kLongestNumberAndExtension = 14;

// Whether name is stem + a number + ".jpg", an output of that stem.
bool isOutputOf(const QString &name, const QString &stem)
{
    if (!name.startsWith(stem) || !name.endsWith(QLatin1String(".jpg")))
        return false;
    const QStringView number = QStringView(name).mid(stem.size(), name.size() - stem.size() - 4);
    return !number.isEmpty()
            && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); })
            && (number.size() == 1 || number.front() != u'0');
}

// A file both stems would write, or nothing when they never meet.
QString sharedOutput(const QString &a, const QString &b)
{
    if (a == b)
        return a + QStringLiteral("0.jpg");
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    const QStringView rest = QStringView(longer).mid(shorter.size());
    // "big" + "10" is "big1" + "0". Numbers have no leading zero, so "big" never writes what
    // "big0" does.
    if (!longer.startsWith(shorter) || rest.isEmpty() || rest.front() == u'0'
        || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QString();
    return longer + QStringLiteral("0.jpg");
}

QString clashMessage(Kind first, Kind second, const QString &example)
{
    return QStringLiteral("%1 und %2 schreiben dieselbe Datei \"%3\": geben Sie ihnen Namen, "
                          "die sich nicht überschneiden.")
            .arg(QString::fromUtf8(kindDescription(first).title),
                 QString::fromUtf8(kindDescription(second).title), example);
}

// Outputs of a stem that begins with our temporary prefix would look like what a killed run
// leaves, and the next run into the folder would delete them unasked. As the prefix holds no
// digit, stem + number starts with it only when the stem does.
QString temporaryNameMessage(Kind kind, const QString &name)
{
    return nameField(kind)
            + QStringLiteral(": Der Name \"%1\" taugt nicht: Namen, die mit \"%2\" beginnen, "
                             "gehören den Zwischendateien des Programms, die der nächste Lauf "
                             "löscht.")
                      .arg(name, AtomicFile::temporaryPrefix());
}

QString badNameMessage(Kind kind, const QString &name)
{
    return nameField(kind)
            + QStringLiteral(": Der Name \"%1\" ist kein Dateiname im Zielverzeichnis: er darf "
                             "weder \"/\" enthalten noch \"..\" sein.")
                      .arg(name);
}

} // namespace

KindSettings KindSettings::defaultsOf(Kind kind)
{
    const KindDescription &description = kindDescription(kind);
    KindSettings settings;
    settings.enabled = true;
    settings.name = QString::fromUtf8(description.defaultName);
    for (int n = 0; n < kKindNumberCount; ++n)
        settings.numbers[n] = description.numbers[n].defaultValue;
    return settings;
}

ConversionSettings::ConversionSettings()
{
    for (const Kind kind : kAllKinds)
        kinds[kind] = KindSettings::defaultsOf(kind);
}

bool ConversionSettings::isKindEnabled(Kind kind) const
{
    return kinds[kind].enabled && (kind != Kind::Archive || kinds[Kind::Original].enabled);
}

QString ConversionSettings::fieldName(Kind kind, const QString &label, const QString &key)
{
    return QStringLiteral("%1, %2 (%3)")
            .arg(QString::fromUtf8(kindDescription(kind).title), label, key);
}

QStringList ConversionSettings::keys()
{
    QStringList names;
    for (const Key &key : allKeys())
        names << key.name;
    return names;
}

ConversionSettings ConversionSettings::load(const SettingsFile &settingsFile)
{
    return load(settingsFile.read().valueOr({}));
}

ConversionSettings ConversionSettings::load(const SettingsSnapshot &stored)
{
    ConversionSettings settings;
    for (const Key &key : allKeys()) {
        const QString value = stored.readString(section(), key.name);
        if (value.isEmpty())
            continue;
        if (key.field == Key::Field::Flag)
            settings[key.kind].enabled = flagOf(parseNumberText(value).value_or(0));
        else if (key.field == Key::Field::Number)
            settings[key.kind].number(key.number) = parseNumberText(value).value_or(0);
        else
            (void)settings.set(key.name, value); // a flag that is no number stays off
    }
    return settings;
}

Outcome<void> ConversionSettings::checkStored(const SettingsSnapshot &stored, const QString &path)
{
    for (const Key &key : allKeys()) {
        if (key.field != Key::Field::Number)
            continue;
        const QString value = stored.readString(section(), key.name);
        if (!value.isEmpty() && !parseNumberText(value))
            return Problem::because(
                    QStringLiteral("%1: %2").arg(path, notANumber(key.kind, key.number)), path);
    }
    return {};
}

void ConversionSettings::save(SettingsFile &settingsFile) const
{
    // One read and one write for the whole section: the file as it is now, not as it was
    // when the dialog opened, with every key of ours set.
    SettingsSnapshot stored = settingsFile.read().valueOr({});
    for (const Key &key : allKeys()) {
        switch (key.field) {
        case Key::Field::Flag:
            stored.writeInt(section(), key.name, kinds[key.kind].enabled ? 1 : 0);
            break;
        case Key::Field::Name:
            stored.writeString(section(), key.name, kinds[key.kind].name);
            break;
        case Key::Field::Number:
            stored.writeInt(section(), key.name, int(kinds[key.kind].number(key.number)));
            break;
        case Key::Field::ZipProgram:
            stored.writeString(section(), key.name, m_zipProgram);
            break;
        case Key::Field::TargetFolder:
            stored.writeString(section(), key.name, m_targetFolder);
            break;
        case Key::Field::Progressive:
            stored.writeInt(section(), key.name, progressive ? 1 : 0);
            break;
        case Key::Field::Option:
            stored.writeInt(section(), key.name, kinds[key.kind].option ? 1 : 0);
            break;
        case Key::Field::Authorship:
            stored.writeInt(section(), key.name, authorship ? 1 : 0);
            break;
        case Key::Field::HtmlGallery:
            stored.writeInt(section(), key.name, htmlGallery ? 1 : 0);
            break;
        case Key::Field::RawPairs:
            stored.writeString(section(), key.name, rawPairsText(rawPairs));
            break;
        }
    }
    settingsFile.write(stored);
}

Outcome<void> ConversionSettings::setNumber(Kind kind, KindNumber number, const QString &text)
{
    const std::optional<quint32> value = parseNumberText(text);
    if (!value)
        return Problem::because(notANumber(kind, number));
    kinds[kind].number(number) = *value;
    const quint32 maximum = kindDescription(kind).numbers[int(number)].maximum;
    if (*value > maximum)
        return Problem::because(numberField(kind, number) + QStringLiteral(": ")
                                + outOfRangeText(0, maximum));
    return {};
}

namespace {

// Sets a flag from its text; the Problem names the field as label says.
Outcome<void> setFlag(bool &flag, const QString &value, const QString &label)
{
    const std::optional<quint32> number = parseNumberText(value);
    if (!number)
        return Problem::because(label + QStringLiteral(": ") + notANumberText());
    flag = flagOf(*number);
    return {};
}

// A stored value it does not know reads as the default (load ignores the Problem); --set
// and the dialog refuse it.
Outcome<void> setRawPairs(RawPairs &rawPairs, const QString &value, const QString &key)
{
    const std::optional<RawPairs> choice = rawPairsOf(value);
    rawPairs = choice.value_or(RawPairs::Jpeg);
    if (!choice)
        return Problem::because(QStringLiteral("Bei RAW+JPEG verwenden (%1): \"%2\" ist weder "
                                               "JPEG noch RAW noch BEIDE.")
                                        .arg(key, value));
    return {};
}

} // namespace

Outcome<void> ConversionSettings::setAll(const QStringList &assignments)
{
    for (const QString &assignment : assignments) {
        const qsizetype eq = assignment.indexOf(u'=');
        if (eq <= 0)
            return Problem::because(
                    QStringLiteral("--set erwartet KEY=VALUE, nicht \"%1\".").arg(assignment));
        if (Outcome<void> taken = set(assignment.left(eq).trimmed(), assignment.mid(eq + 1));
            !taken)
            return taken;
    }
    return {};
}

Outcome<void> ConversionSettings::set(const QString &keyName, const QString &value)
{
    const Key *key = findKey(keyName);
    if (!key)
        return Problem::because(QStringLiteral("Unbekannter Schlüssel \"%1\" im Abschnitt \"%2\".")
                                        .arg(keyName, section()));
    switch (key->field) {
    case Key::Field::Flag:
        return setFlag(kinds[key->kind].enabled, value,
                       fieldName(key->kind, QStringLiteral("Auswahl"), key->name));
    case Key::Field::Progressive:
        return setFlag(progressive, value, QStringLiteral("Progressive JPEGs (%1)").arg(key->name));
    case Key::Field::Authorship:
        return setFlag(authorship, value, QStringLiteral("Urheberangaben (%1)").arg(key->name));
    case Key::Field::HtmlGallery:
        return setFlag(htmlGallery, value, QStringLiteral("HTML-Galerie (%1)").arg(key->name));
    case Key::Field::RawPairs:
        return setRawPairs(rawPairs, value, key->name);
    case Key::Field::Option:
        return setFlag(kinds[key->kind].option, value,
                       fieldName(key->kind,
                                 QString::fromUtf8(kindDescription(key->kind).optionLabel),
                                 key->name));
    case Key::Field::Name:
        kinds[key->kind].name = value;
        return {};
    case Key::Field::Number:
        return setNumber(key->kind, key->number, value);
    case Key::Field::ZipProgram:
        m_zipProgram = value;
        return {};
    case Key::Field::TargetFolder:
        m_targetFolder = value;
        return {};
    }
    return {};
}

// The first number of the kind outside its range. The minimum counts only where the kind is
// made and the number used: the box of a kind scaled by a percent is not.
Outcome<void> ConversionSettings::checkNumbers(Kind kind) const
{
    const KindDescription &description = kindDescription(kind);
    const bool scaledByPercent
            = description.has(KindNumber::Percent) && kinds[kind].number(KindNumber::Percent) != 0;
    for (int n = 0; n < kKindNumberCount; ++n) {
        const KindNumberLimits &limits = description.numbers[n];
        const bool isBox
                = KindNumber(n) == KindNumber::Width || KindNumber(n) == KindNumber::Height;
        const quint32 minimum
                = isKindEnabled(kind) && !(isBox && scaledByPercent) ? limits.minimum : 0;
        const quint32 value = kinds[kind].numbers[n];
        if (limits.present && (value < minimum || value > limits.maximum))
            return Problem::because(numberField(kind, KindNumber(n)) + QStringLiteral(": ")
                                    + outOfRangeText(minimum, limits.maximum));
    }
    return {};
}

// A name must keep every output inside the target folder; one of a kind that is made must
// also name files at all, literally, and short enough for the file system.
Outcome<void> ConversionSettings::checkName(Kind kind) const
{
    const QString &name = kinds[kind].name;
    const bool archive = kindDescription(kind).shape == KindShape::Archive;
    // A line break would split the name in 7-Zip's list and in every message; no file
    // system name needs one.
    if (std::any_of(name.begin(), name.end(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return Problem::because(nameField(kind)
                                + QStringLiteral(": Der Name darf kein Steuerzeichen "
                                                 "(Zeilenumbruch, Tabulator) enthalten."));
    if (!isKindEnabled(kind)) {
        if (archive || isStemInsideFolder(name))
            return {};
        return Problem::because(badNameMessage(kind, name));
    }
    if (archive ? !isFileNameInsideFolder(name) : !isStemInsideFolder(name))
        return Problem::because(badNameMessage(kind, name));
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(u'*') || name.contains(u'?'))
        return Problem::because(
                nameField(kind)
                + QStringLiteral(": Der Name \"%1\" taugt nicht: er darf nicht leer oder \".\" "
                                 "sein und kein \"*\" oder \"?\" enthalten.")
                          .arg(name));
    if (AtomicFile::isTemporaryName(name))
        return Problem::because(temporaryNameMessage(kind, name));
    if (name.toUtf8().size() + (archive ? 0 : kLongestNumberAndExtension) > kLongestFileName)
        return Problem::because(
                nameField(kind)
                + QStringLiteral(": Der Name ist zu lang für einen Dateinamen (höchstens %1 "
                                 "Bytes).")
                          .arg(archive ? kLongestFileName
                                       : kLongestFileName - kLongestNumberAndExtension));
    return {};
}

// Two kinds that would write the same file: the same stem, a stem that is another followed
// by digits ("big" and "big1" both make "big10.jpg"), an archive named like an output or
// caught by the pattern of the copies it packs.
Outcome<void> ConversionSettings::checkClashes() const
{
    QList<Kind> made;
    for (Kind kind : kindsInDialogOrder()) {
        if (isKindEnabled(kind) && kindDescription(kind).isPerPicture())
            made << kind;
    }
    for (qsizetype i = 0; i < made.size(); ++i) {
        for (qsizetype j = i + 1; j < made.size(); ++j) {
            const QString example = sharedOutput(kinds[made[i]].name, kinds[made[j]].name);
            if (!example.isEmpty())
                return Problem::because(clashMessage(made[i], made[j], example));
        }
    }
    if (!isKindEnabled(Kind::Archive))
        return {};
    const QString &archive = kinds[Kind::Archive].name;
    for (Kind kind : made) {
        if (isOutputOf(archive, kinds[kind].name))
            return Problem::because(clashMessage(kind, Kind::Archive, archive));
    }
    if (matchesFileMask(archive, kinds[Kind::Original].name + QStringLiteral("*.*")))
        return Problem::because(
                nameField(Kind::Archive)
                + QStringLiteral(": Das Archiv \"%1\" würde sich selbst packen: sein Name "
                                 "beginnt mit dem Namen der Originalbilder \"%2\".")
                          .arg(archive, kinds[Kind::Original].name));
    return {};
}

Outcome<void> ConversionSettings::validate() const
{
    for (Kind kind : kindsInDialogOrder()) {
        if (Outcome<void> numbers = checkNumbers(kind); !numbers)
            return numbers;
        if (Outcome<void> name = checkName(kind); !name)
            return name;
    }
    return checkClashes();
}

bool ConversionSettings::isOutputName(const QString &fileName) const
{
    return ownOutputs().isOutputName(fileName);
}

OwnOutputs ConversionSettings::ownOutputs() const
{
    OwnOutputs outputs;
    outputs.targetFolder = m_targetFolder;
    for (Kind kind : kPictureKinds)
        outputs.pictureStems.append(kinds[kind].name);
    outputs.archiveName = kinds[Kind::Archive].name;
    for (const char16_t *name :
         {kGalleryPageName, kGalleryIndexName, kGalleryStyleName, kGalleryScriptName})
        outputs.galleryFiles.append(QString::fromUtf16(name));
    return outputs;
}
