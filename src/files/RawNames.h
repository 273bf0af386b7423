#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Raw photos known by their names alone, and the RAW+JPEG pairs a camera writes: no file is
// opened here, so the reading can leave one file of a pair out before it reads anything.

// Whether path ends in one of the raw formats' extensions (.dng, .cr2, .nef, ...), in any case.
bool hasRawExtension(const QString &path);

// Which file stands for a RAW+JPEG pair (settings key RAW_PAARE): the camera's own rendering,
// which the photographer saw (the default), the raw, or both as separate pictures.
enum class RawPairs { Jpeg, Raw, Both };

// The key in the conversion settings' section and its three values as stored.
inline constexpr char16_t kRawPairsKey[] = u"RAW_PAARE";
QString rawPairsText(RawPairs choice);
// JPEG, RAW or BEIDE in any case; nothing for another text.
std::optional<RawPairs> rawPairsOf(const QString &text);

// One pair: the raw and the JPEG or HEIC beside it.
struct RawPair
{
    QString raw;
    QString rendering;
};

// The pairs among paths. A raw and a JPEG (.jpg, .jpeg) or HEIC (.heic, .heif) are a pair when
// they lie in the same folder and their names up to the last dot are equal, case aside
// (IMG_0001.CR2 and IMG_0001.JPG, DSC_1.NEF and dsc_1.jpeg). Where a stem has several
// candidates, the pair is the first raw by name with the first JPEG by name, else the first
// HEIC by name; every other file of that stem stays a picture of its own. Pairs come in the
// order of their raw in paths. With isFile, a name for which it says false takes no part in
// a pair: a pipe or a link to nothing named IMG_1.CR2 must not push the camera's JPEG out.
QList<RawPair> findRawPairs(const QStringList &paths,
                            const std::function<bool(const QString &)> &isFile = {});

// What the two files of a pair have in common: the folder part and the case-folded stem of a
// raw's, a JPEG's or a HEIC's path; an empty text for any other name.
QString rawPairStem(const QString &path);
// The same rule for two names: whether a and b (paths relative to one folder) could be the
// two files of a pair, leaving the several-candidates rule aside.
bool couldBePair(const QString &a, const QString &b);

// What the choice leaves out of paths: for Jpeg the raw of each pair, for Raw its JPEG or
// HEIC, for Both nothing. The files kept stay in their order. isFile as for findRawPairs.
struct RawPairing
{
    QStringList kept;
    QList<RawPair> leftOut; // the pairs whose one file was left out
};
RawPairing applyRawPairs(const QStringList &paths, RawPairs choice,
                         const std::function<bool(const QString &)> &isFile = {});
