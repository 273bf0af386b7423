/*
 * Orders pictures as lists of indices and leaves the given lists untouched. The comparator from
 * comesBefore carries both rules, and the sorts run it over the indices from 0. Its times come
 * from a callback; captureTimes builds such a list, with the times of RAW pairs already matched.
 */
#include "imaging/PictureSorting.h"

#include "files/PathList.h"
#include "files/RawNames.h"
#include "imaging/CaptureTime.h"
#include "imaging/PictureEntry.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// Place i of the result holds the index of the picture that goes there, not the new place of
// picture i. The sort is stable, so pictures that compare equal keep their given order.
QList<int> sorted(int count, const std::function<bool(int, int)> &less)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

} // namespace

QList<int> PictureSorting::byName(const QStringList &names)
{
    return sorted(int(names.size()), comesBefore(OrderRule::Name, names, {}));
}

QList<int> PictureSorting::byTime(const QList<qint64> &times, const QStringList &names)
{
    // Times {5, 3, 5} with names {b, c, a} give {1, 2, 0}: the equal times fall back to the names.
    return sorted(int(names.size()),
                  comesBefore(OrderRule::Time, names, [&times] { return times; }));
}

std::function<bool(int, int)> PictureSorting::comesBefore(OrderRule rule, const QStringList &names,
                                                          std::function<QList<qint64>()> times)
{
    const auto byName
            = [names](int a, int b) { return compareLogical(names.at(a), names.at(b)) < 0; };
    if (rule == OrderRule::Name)
        return byName;
    // Shared, because std::function and the sort copy the comparator: without this, each copy
    // would fetch the times again.
    auto known = std::make_shared<QList<qint64>>();
    auto asked = std::make_shared<bool>(false);
    return [=](int a, int b) {
        if (!*asked) {
            *known = times();
            *asked = true;
        }
        const qint64 ta = known->value(a);
        const qint64 tb = known->value(b);
        return ta != tb ? ta < tb : byName(a, b);
    };
}

QStringList PictureSorting::relativeNames(const QString &folder, const QStringList &paths)
{
    const QDir dir(folder);
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : paths)
        names.append(dir.relativeFilePath(path));
    return names;
}

namespace {

// Both files of a RAW+JPEG pair read as pictures of their own take the time of the camera's
// JPEG or HEIC, so that the pair stands together and where that picture stands alone.
void takePairTimes(const QList<const PictureEntry *> &entries, QList<qint64> &times)
{
    QStringList paths;
    QHash<QString, int> indexOf;
    for (int i = 0; i < entries.size(); ++i) {
        // A null entry still adds a path, so that positions here stay those of times.
        paths.append(entries.at(i) ? entries.at(i)->m_listedPath : QString());
        indexOf.insert(paths.constLast(), i);
    }
    for (const RawPair &pair : findRawPairs(paths))
        times[indexOf.value(pair.raw)] = times.at(indexOf.value(pair.rendering));
}

} // namespace

QList<qint64> PictureSorting::captureTimes(const QList<const PictureEntry *> &entries)
{
    QList<qint64> times;
    times.reserve(entries.size());
    for (const PictureEntry *entry : entries) {
        if (!entry)
            times.append(0);
        else if (entry->m_file)
            times.append(CaptureTime::of(entry->m_file->knownFile()));
        else
            times.append(CaptureTime::ofUnopened(entry->m_listedPath));
    }
    takePairTimes(entries, times);
    return times;
}
