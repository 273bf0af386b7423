#include "imaging/CommandLineOrder.h"

#include "imaging/OrderKeeper.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"
#include "imaging/PictureSorting.h"

#include <QDir>

QStringList CommandLineOrder::apply(ListOrder order, PictureList &list, const QString &folder,
                                    bool subfolders, const QString &prefix)
{
    if (order == ListOrder::Saved)
        return restoreSaved(list, folder, subfolders, prefix);
    if (order == ListOrder::Reading)
        return {};
    QStringList paths;
    for (int i = 0; i < list.size(); ++i)
        paths.append(list.at(i) ? list.at(i)->m_listedPath : QString());
    const QStringList names = PictureSorting::relativeNames(folder, paths);
    list.setOrder(order == ListOrder::Time
                          ? PictureSorting::byTime(PictureSorting::captureTimes(paths), names)
                          : PictureSorting::byName(names));
    return {};
}

QStringList CommandLineOrder::restoreSaved(PictureList &list, const QString &folder,
                                           bool subfolders, const QString &prefix)
{
    OrderKeeper keeper(list, folder, subfolders, prefix);
    const Outcome<std::optional<OrderRestore>> restored = keeper.restore();
    if (!restored)
        return {restored.problem().text()};
    if (!restored->has_value())
        return {QStringLiteral("Keine gespeicherte Reihenfolge für %1, Reihenfolge des Einlesens")
                        .arg(QDir::toNativeSeparators(folder))};
    const OrderRestore &fitted = **restored;
    return {QStringLiteral("Gespeicherte Reihenfolge vom %1: %2 neue, %3 fehlende, %4 entfernte "
                           "Bilder")
                    .arg(fitted.saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(fitted.added)
                    .arg(fitted.gone)
                    .arg(fitted.removed)};
}
