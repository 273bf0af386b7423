/*
 * Puts a freshly read list into the requested order and returns the lines to report. Sorting and
 * restoring each work through a local OrderHistory on the list, started over with the folder
 * first; the reading order leaves the list untouched. Only the restoring path produces text.
 */
#include "imaging/CommandLineOrder.h"

#include "imaging/OrderHistory.h"
#include "imaging/OrderKeeper.h"
#include "imaging/PictureList.h"

#include <QDir>

QStringList CommandLineOrder::apply(ListOrder order, PictureList &list, const QString &folder,
                                    bool subfolders, const QString &prefix)
{
    if (order == ListOrder::Saved)
        return restoreSaved(list, folder, subfolders, prefix);
    if (order == ListOrder::Reading)
        return {};
    // The sorts the window's menu offers, so that both put the pictures in the same order.
    OrderHistory history(list);
    history.startOver(folder);
    // Saved and Reading have returned by now, so any value other than Time sorts by name,
    // including one added to ListOrder later.
    if (order == ListOrder::Time)
        history.sortByTime();
    else
        history.sortByName();
    return {};
}

QStringList CommandLineOrder::restoreSaved(PictureList &list, const QString &folder,
                                           bool subfolders, const QString &prefix)
{
    OrderKeeper keeper(list, folder, subfolders, prefix);
    OrderHistory history(list);
    history.startOver(folder);
    // Two layers: a failed Outcome carries a problem to report, while a successful one may still
    // hold an empty optional, meaning no saved order.
    const Outcome<std::optional<OrderRestore>> restored = keeper.restore(history);
    if (!restored)
        return {restored.problem().text()};
    if (!restored->has_value())
        return {QStringLiteral("Keine gespeicherte Reihenfolge für %1, Reihenfolge des Einlesens")
                        .arg(QDir::toNativeSeparators(folder))};
    // The first star opens the Outcome, the second the optional; both are valid only after the two
    // checks above.
    const OrderRestore &fitted = **restored;
    // Each arg() fills the lowest placeholder left, so the calls must follow the sentence: added
    // 3, gone 1, removed 0 gives "3 neue, 1 fehlende, 0 entfernte".
    return {QStringLiteral("Gespeicherte Reihenfolge vom %1: %2 neue, %3 fehlende, %4 entfernte "
                           "Bilder")
                    .arg(fitted.saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(fitted.added)
                    .arg(fitted.gone)
                    .arg(fitted.removed)};
}
