#pragma once

#include "files/OrderRule.h"

#include <QList>
#include <QStringList>

#include <functional>

class PictureEntry;

// The orders a rule gives: by name in natural order (IMG2 before IMG10, as the prefix reading
// orders them), or by the time of capture with equal times in name order. Each returns the
// indices of the pictures in their new order.
class PictureSorting
{
public:
    // names are the pictures' paths relative to their folder.
    static QList<int> byName(const QStringList &names);
    static QList<int> byTime(const QList<qint64> &times, const QStringList &names);
    // Whether picture a comes before b by the rule; times are asked for only when the rule
    // needs them, and then once for all pictures.
    static std::function<bool(int, int)> comesBefore(OrderRule rule, const QStringList &names,
                                                     std::function<QList<qint64>()> times);

    // The paths relative to folder, the names the rules compare.
    static QStringList relativeNames(const QString &folder, const QStringList &paths);
    // The time each picture was taken (CaptureTime), the times the rule by time compares: read
    // from the file the entry opened, or for an entry that opened as no picture the
    // modification time of its listed path. A null entry counts as 0. The two files of a
    // RAW+JPEG pair (findRawPairs), both in entries, count with the JPEG's or HEIC's time.
    static QList<qint64> captureTimes(const QList<const PictureEntry *> &entries);
};
