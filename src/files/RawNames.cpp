#include "files/RawNames.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QLatin1StringView, 24> rawExtensions {
        QLatin1StringView("dng"), QLatin1StringView("cr2"), QLatin1StringView("cr3"),
        QLatin1StringView("crw"), QLatin1StringView("nef"), QLatin1StringView("nrw"),
        QLatin1StringView("arw"), QLatin1StringView("srf"), QLatin1StringView("sr2"),
        QLatin1StringView("raf"), QLatin1StringView("orf"), QLatin1StringView("rw2"),
        QLatin1StringView("pef"), QLatin1StringView("srw"), QLatin1StringView("3fr"),
        QLatin1StringView("iiq"), QLatin1StringView("erf"), QLatin1StringView("kdc"),
        QLatin1StringView("dcr"), QLatin1StringView("mos"), QLatin1StringView("mrw"),
        QLatin1StringView("x3f"), QLatin1StringView("rwl"), QLatin1StringView("gpr")};

// The extension after the last dot of the file name, or nothing.
QStringView extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.indexOf(u'/', dot) >= 0)
        return {};
    return QStringView(path).mid(dot + 1);
}

bool isOneOf(QStringView extension, std::initializer_list<QLatin1StringView> names)
{
    return std::any_of(names.begin(), names.end(), [extension](QLatin1StringView name) {
        return extension.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool isJpegName(const QString &path)
{
    return isOneOf(extensionOf(path), {QLatin1StringView("jpg"), QLatin1StringView("jpeg")});
}

bool isHeicName(const QString &path)
{
    return isOneOf(extensionOf(path), {QLatin1StringView("heic"), QLatin1StringView("heif")});
}

// The stem with each character's case folded. A byte that is no UTF-8 stands for itself (see
// RawPath) and stays as it is: QString::toCaseFolded turns it into U+FFFD as soon as any
// letter of the name changes, so "CAF\xC9" and "caf\xE9" would meet.
QString foldedStem(QStringView stem)
{
    QString folded;
    folded.reserve(stem.size());
    for (const QChar c : stem)
        folded += c.isSurrogate() ? c : c.toCaseFolded();
    return folded;
}

// Folder and stem, the stem case-folded: what the two files of a pair have in common. Empty
// for a name without an extension.
QString pairKeyOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    if (dot <= slash + 1)
        return QString();
    return path.left(slash + 1) + foldedStem(QStringView(path).mid(slash + 1, dot - slash - 1));
}

// The files of one stem that could pair, by sort, as indices into the listing.
struct Candidates
{
    QList<int> raws;
    QList<int> jpegs;
    QList<int> heics;
};

// The first by name of indices that isFile takes, or -1. Only the names of a stem with both
// sorts are looked at, so a folder of JPEGs alone costs no look at the disk.
int firstFile(QList<int> indices, const QStringList &paths,
              const std::function<bool(const QString &)> &isFile)
{
    std::sort(indices.begin(), indices.end(),
              [&paths](int a, int b) { return paths.at(a) < paths.at(b); });
    for (int index : std::as_const(indices)) {
        if (!isFile || isFile(paths.at(index)))
            return index;
    }
    return -1;
}

} // namespace

bool hasRawExtension(const QString &path)
{
    const QStringView extension = extensionOf(path);
    return std::any_of(rawExtensions.begin(), rawExtensions.end(),
                       [extension](QLatin1StringView name) {
                           return extension.compare(name, Qt::CaseInsensitive) == 0;
                       });
}

QString rawPairsText(RawPairs choice)
{
    switch (choice) {
    case RawPairs::Raw:
        return QStringLiteral("RAW");
    case RawPairs::Both:
        return QStringLiteral("BEIDE");
    case RawPairs::Jpeg:
        break;
    }
    return QStringLiteral("JPEG");
}

std::optional<RawPairs> rawPairsOf(const QString &text)
{
    for (RawPairs choice : {RawPairs::Jpeg, RawPairs::Raw, RawPairs::Both}) {
        if (text.trimmed().compare(rawPairsText(choice), Qt::CaseInsensitive) == 0)
            return choice;
    }
    return std::nullopt;
}

QList<RawPair> findRawPairs(const QStringList &paths,
                            const std::function<bool(const QString &)> &isFile)
{
    QHash<QString, Candidates> stems;
    QStringList order; // stems by their first raw, so that pairs keep the listing's order
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const bool raw = hasRawExtension(path);
        if (!raw && !isJpegName(path) && !isHeicName(path))
            continue;
        const QString key = pairKeyOf(path);
        if (key.isEmpty())
            continue;
        Candidates &found = stems[key];
        if (raw && found.raws.isEmpty())
            order.append(key);
        (raw ? found.raws : isJpegName(path) ? found.jpegs : found.heics).append(i);
    }
    QList<RawPair> pairs;
    for (const QString &key : std::as_const(order)) {
        const Candidates &found = stems[key];
        if (found.jpegs.isEmpty() && found.heics.isEmpty())
            continue;
        const int raw = firstFile(found.raws, paths, isFile);
        int rendering = firstFile(found.jpegs, paths, isFile);
        if (rendering < 0)
            rendering = firstFile(found.heics, paths, isFile);
        if (raw >= 0 && rendering >= 0)
            pairs.append({paths.at(raw), paths.at(rendering)});
    }
    return pairs;
}

QString rawPairStem(const QString &path)
{
    if (!hasRawExtension(path) && !isJpegName(path) && !isHeicName(path))
        return QString();
    return pairKeyOf(path);
}

bool couldBePair(const QString &a, const QString &b)
{
    if (hasRawExtension(a) == hasRawExtension(b))
        return false;
    const QString stem = rawPairStem(a);
    return !stem.isEmpty() && stem == rawPairStem(b);
}

RawPairing applyRawPairs(const QStringList &paths, RawPairs choice,
                         const std::function<bool(const QString &)> &isFile)
{
    RawPairing pairing;
    if (choice != RawPairs::Both)
        pairing.leftOut = findRawPairs(paths, isFile);
    QSet<QString> out;
    for (const RawPair &pair : std::as_const(pairing.leftOut))
        out.insert(choice == RawPairs::Jpeg ? pair.raw : pair.rendering);
    pairing.kept.reserve(paths.size() - out.size());
    for (const QString &path : paths) {
        if (!out.contains(path))
            pairing.kept.append(path);
    }
    return pairing;
}
