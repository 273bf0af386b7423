/*
 * Computes orders as lists of indices into the paths read, and applies such a list to a
 * PictureList as a separate step. arrange picks the sort or the saved order and falls back to the
 * reading order when nothing can be restored; it changes no list. apply then deletes what the
 * order leaves out and rearranges the rest, so the indices must come from the same reading as the
 * list.
 */
#include "imaging/PictureArrangement.h"

#include "files/OrderStore.h"
#include "imaging/CaptureTime.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"
#include "imaging/PictureSorting.h"

#include <QDir>

#include <numeric>

// Keeps one name per path at the same position, which lets the sorts answer with indices that hold
// for paths as well.
QStringList PictureArrangement::relativeNames(const QString &folder, const QStringList &paths)
{
    const QDir dir(folder);
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : paths)
        names.append(dir.relativeFilePath(path));
    return names;
}

QList<qint64> PictureArrangement::captureTimes(const QStringList &paths)
{
    QList<qint64> times;
    times.reserve(paths.size());
    for (const QString &path : paths)
        times.append(CaptureTime::of(path));
    return times;
}

OrderRestore PictureArrangement::restore(const SavedOrder &saved, const QString &folder,
                                         const QStringList &paths)
{
    QList<PictureKey> keys;
    keys.reserve(paths.size());
    for (const QString &path : paths)
        keys.append(PictureKey::of(folder, path));
    // Keys, names and times all follow the order of paths, so the indices in the result count in
    // paths.
    return saved.restore(keys,
                         PictureSorting::comesBefore(saved.rule, relativeNames(folder, paths),
                                                     [&paths] { return captureTimes(paths); }));
}

QList<int> PictureArrangement::arrange(ListOrder order, const QString &folder, bool subfolders,
                                       const QString &prefix, const QStringList &paths,
                                       QStringList *notes)
{
    switch (order) {
    case ListOrder::Name:
        return PictureSorting::byName(relativeNames(folder, paths));
    case ListOrder::Time:
        return PictureSorting::byTime(captureTimes(paths), relativeNames(folder, paths));
    case ListOrder::Saved: {
        const OrderStore store(folder, subfolders, prefix);
        QString note;
        // An empty note after a failed load is taken to mean that nothing was saved; otherwise the
        // note holds the reason and is passed on as it is.
        if (const std::optional<SavedOrder> saved = store.load(&note)) {
            const OrderRestore restored = restore(*saved, folder, paths);
            if (notes)
                notes->append(QStringLiteral("Gespeicherte Reihenfolge vom %1: %2 neue, %3 "
                                             "fehlende, %4 entfernte Bilder")
                                      .arg(saved->saved.toLocalTime().toString(
                                              QStringLiteral("dd.MM.yyyy")))
                                      .arg(restored.added)
                                      .arg(restored.gone)
                                      .arg(restored.removed));
            // May be shorter than paths, because pictures the saved order lists as removed are
            // left out.
            return restored.order;
        }
        if (notes)
            notes->append(note.isEmpty() ? QStringLiteral("Keine gespeicherte Reihenfolge für "
                                                          "%1, Reihenfolge des Einlesens")
                                                   .arg(QDir::toNativeSeparators(folder))
                                         : note);
        break;
    }
    case ListOrder::Reading:
        break;
    }
    // Reached for the reading order and for a saved order that could not be used: 0, 1, 2 and so
    // on, one index for each path.
    QList<int> reading(paths.size());
    std::iota(reading.begin(), reading.end(), 0);
    return reading;
}

void PictureArrangement::apply(PictureList &list, const QList<int> &order)
{
    QList<bool> kept(list.size(), false);
    // Each index must lie within the list, as nothing checks it here.
    for (int index : order)
        kept[index] = true;
    // From the end, so that the indices of order stay valid until the reorder below.
    QList<int> remaining;
    for (int i = list.size() - 1; i >= 0; --i) {
        if (!kept.at(i))
            list.remove(i);
    }
    // The indices of order counted in the list as it is now.
    QList<int> shift(kept.size(), 0);
    // With five entries and order 4, 0, 2, entries 3 and 1 are deleted and shift becomes 0, 1, 1,
    // 2, 2, so remaining is 2, 0, 1. The values at deleted places are never looked up.
    int removedBefore = 0;
    for (int i = 0; i < kept.size(); ++i) {
        shift[i] = i - removedBefore;
        if (!kept.at(i))
            ++removedBefore;
    }
    for (int index : order)
        remaining.append(shift.at(index));
    list.setOrder(remaining);
}
