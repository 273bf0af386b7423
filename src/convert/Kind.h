#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <climits>

// The output kinds by their numbers; the numbers also index every per-kind array.
enum class Kind : int {
    Square = 0,
    Big = 1,
    Medium = 2,
    Small = 3,
    Original = 4,
    Archive = 5,
};
constexpr int kKindCount = 6;

// One value per kind, indexed by the kind.
template<typename T>
struct PerKind : std::array<T, kKindCount>
{
    using std::array<T, kKindCount>::operator[];
    T &operator[](Kind kind) { return (*this)[std::size_t(kind)]; }
    const T &operator[](Kind kind) const { return (*this)[std::size_t(kind)]; }
};

// Every kind, in the order of their numbers; the picture kinds are all but the archive.
constexpr std::array<Kind, kKindCount> kAllKinds
        = {Kind::Square, Kind::Big, Kind::Medium, Kind::Small, Kind::Original, Kind::Archive};
constexpr std::array<Kind, kKindCount - 1> kPictureKinds
        = {Kind::Square, Kind::Big, Kind::Medium, Kind::Small, Kind::Original};

// The numbers a kind may have, in the order of their settings keys within the kind.
enum class KindNumber : int { Percent = 0, Width = 1, Height = 2, Quality = 3 };
constexpr int kKindNumberCount = 4;

// One number of a kind: whether the kind has it, its default and the values it may take.
struct KindNumberLimits
{
    bool present = false;
    quint32 defaultValue = 0;
    quint32 maximum = UINT_MAX;
    quint32 minimum = 0; // checked only when the kind is made and the number is used
};

// What a kind makes of a picture.
enum class KindShape {
    Copy, // the picture's file, byte for byte
    Fitted, // a JPEG of the whole picture fitted into a box or scaled by a percent
    Square, // a JPEG of the picture's centre square stretched to the box
    Archive, // no output per picture: one archive of the copies
};

// Everything that sets one kind apart from the others. Settings, checks, the dialog's rows
// and the run are built from these rows, so a setting that every kind gets is added here.
struct KindDescription
{
    Kind kind;
    const char *stem; // of the settings keys and in messages: "GROSS"
    const char *title; // the dialog's group: "Große Bilder"
    const char *nameTooltip;
    const char *defaultName;
    // An archive's name is its whole file name; the others' a stem before the number.
    KindShape shape;
    std::array<KindNumberLimits, kKindNumberCount> numbers;
    bool heightReadOnly; // the square's height follows the settings file only
    int dialogRow; // top to bottom
    int settingsOrder; // the order of its keys in the settings file
    int startOrder; // the order in which a run sets the kinds up
    // A choice of the kind's own, a check box after its name, kept under stem + suffix:
    // the square's "Motiv statt Mitte" (QUAD_MOTIV). Null for a kind without one.
    const char *optionSuffix;
    const char *optionLabel;
    const char *optionTooltip;

    bool has(KindNumber number) const { return numbers[int(number)].present; }
    bool hasOption() const { return optionSuffix != nullptr; }
    QString optionKey() const { return stemText() + QString::fromLatin1(optionSuffix); }
    bool isJpeg() const { return shape == KindShape::Fitted || shape == KindShape::Square; }
    bool isPerPicture() const { return shape != KindShape::Archive; }
    QString stemText() const { return QString::fromLatin1(stem); }
};

const KindDescription &kindDescription(Kind kind);
// The kinds in the order the user sees them (the dialog's rows, the checks, the messages),
// in the settings file's order, and in the order a run sets them up.
const std::array<Kind, kKindCount> &kindsInDialogOrder();
const std::array<Kind, kKindCount> &kindsInSettingsOrder();
const std::array<Kind, kKindCount> &kindsInStartOrder();

// The stem of a kind: "QUAD", "GROSS", "MITTEL", "KLEIN", "ORG", "ZIP".
QString kindStem(Kind kind);
// The key suffix ("_BREITE") and the dialog's label ("Breite") of a number.
QString kindNumberSuffix(KindNumber number);
QString kindNumberLabel(KindNumber number);
