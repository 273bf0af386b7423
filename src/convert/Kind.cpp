/*
 * Keeps one constant table row per output kind and answers from it what sets the kinds apart. The
 * three order functions sort the kinds by different columns of that table and keep the result for
 * the rest of the program. The number helpers at the end look up key suffixes and labels in
 * arrays. Rows and array entries are found by position, so they must stay in the order of the enum
 * values.
 */
#include "Kind.h"

#include <algorithm>

namespace {

constexpr KindNumberLimits kNone {};
constexpr KindNumberLimits anyNumber(quint32 value)
{
    return {true, value, UINT_MAX, 0};
}
// A box of no pixels makes no picture.
constexpr KindNumberLimits pixels(quint32 value)
{
    return {true, value, UINT_MAX, 1};
}
// The minimum is left at its default of 0, so only the upper end is narrowed.
constexpr KindNumberLimits upTo100(quint32 value)
{
    return {true, value, 100};
}

// Indexed by kind number. The GROSS quality has no upper limit: a value above 100 is written
// as 100, which the other kinds' checks never let through.
const PerKind<KindDescription> kKinds = {{{
        {Kind::Square,
         "QUAD",
         "Quadratische Bilder",
         "Name der quadratischen Datei (für mobile)",
         "quad",
         KindShape::Square,
         {kNone, pixels(100), pixels(100), upTo100(85)},
         true,
         4,
         4,
         0,
         "_MOTIV",
         "Motiv statt Mitte",
         "Das Quadrat dort ausschneiden, wo das Motiv des Bildes liegt (Kanten, kräftige "
         "Farben, Haut),\nstatt aus der Mitte; es bleibt ein volles Quadrat der kürzeren "
         "Seite."},
        {Kind::Big,
         "GROSS",
         "Große Bilder",
         "Name der großen Datei (für mobile); darf nicht zu groß sein, sonst dauert das "
         "Anzeigen im Handy zu lange",
         "big",
         KindShape::Fitted,
         {upTo100(60), pixels(3000), pixels(1500), anyNumber(50)},
         false,
         1,
         3,
         2,
         nullptr,
         nullptr,
         nullptr},
        {Kind::Medium,
         "MITTEL",
         "Mittelgroße Bilder",
         "Name der mittelgroßen Datei",
         "pic",
         KindShape::Fitted,
         {kNone, pixels(1500), pixels(480), upTo100(90)},
         false,
         2,
         1,
         3,
         nullptr,
         nullptr,
         nullptr},
        {Kind::Small,
         "KLEIN",
         "Kleine Bilder",
         "Name der kleinen thumbnails Datei",
         "tn",
         KindShape::Fitted,
         {kNone, pixels(160), pixels(90), upTo100(80)},
         false,
         3,
         0,
         1,
         nullptr,
         nullptr,
         nullptr},
        {Kind::Original,
         "ORG",
         "Original Bilder",
         "Name der kopierten Originaldatei",
         "orgpic",
         KindShape::Copy,
         {kNone, kNone, kNone, kNone},
         false,
         0,
         2,
         4,
         nullptr,
         nullptr,
         nullptr},
        {Kind::Archive,
         "ZIP",
         "Zip Datei",
         "Name der ZIP Datei (hier werden die Originaldateien gezippt)",
         "fotos.zip",
         KindShape::Archive,
         {kNone, kNone, kNone, kNone},
         false,
         5,
         5,
         5,
         nullptr,
         nullptr,
         nullptr},
}}};

// The ranks must differ from kind to kind: std::sort does not keep the order of equal elements, so
// a shared rank would leave their order open.
template<typename Rank>
std::array<Kind, kKindCount> kindsBy(Rank rank)
{
    std::array<Kind, kKindCount> kinds = kAllKinds;
    std::sort(kinds.begin(), kinds.end(),
              [&](Kind a, Kind b) { return rank(kKinds[a]) < rank(kKinds[b]); });
    return kinds;
}

} // namespace

const KindDescription &kindDescription(Kind kind)
{
    return kKinds[kind];
}

const std::array<Kind, kKindCount> &kindsInDialogOrder()
{
    // Sorted once, on the first call; later calls return the same array. The dialogRow values give
    // ORG, GROSS, MITTEL, KLEIN, QUAD, ZIP.
    static const auto kinds = kindsBy([](const KindDescription &d) { return d.dialogRow; });
    return kinds;
}

const std::array<Kind, kKindCount> &kindsInSettingsOrder()
{
    // Gives KLEIN, MITTEL, ORG, GROSS, QUAD, ZIP; changing a settingsOrder value moves the kind
    // here.
    static const auto kinds = kindsBy([](const KindDescription &d) { return d.settingsOrder; });
    return kinds;
}

const std::array<Kind, kKindCount> &kindsInStartOrder()
{
    // Gives QUAD, KLEIN, GROSS, MITTEL, ORG, ZIP.
    static const auto kinds = kindsBy([](const KindDescription &d) { return d.startOrder; });
    return kinds;
}

QString kindStem(Kind kind)
{
    return kKinds[kind].stemText();
}

QString kindNumberSuffix(KindNumber number)
{
    // In the order of KindNumber, whose value is the index: Width is 1 and gives "_BREITE".
    static const char *const suffixes[kKindNumberCount]
            = {"_PROZENT", "_BREITE", "_HOEHE", "_QUALITAET"};
    return QString::fromLatin1(suffixes[int(number)]);
}

QString kindNumberLabel(KindNumber number)
{
    static const char *const labels[kKindNumberCount] = {"Prozent", "Breite", "Höhe", "Qualität"};
    // Read as UTF-8 because "Höhe" and "Qualität" go beyond ASCII, unlike the suffixes.
    return QString::fromUtf8(labels[int(number)]);
}
