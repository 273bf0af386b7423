#include "PathList.h"

#include <QCollator>

#include <algorithm>

namespace {

// A collator is not safe to share between threads; each thread gets its own.
const QCollator &logicalCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c {QLocale(QLocale::German, QLocale::Germany)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

int compareLogical(const QString &a, const QString &b)
{
    const int order = logicalCollator().compare(a, b);
    return order != 0 ? order : a.compare(b);
}

void PathList::sort()
{
    std::sort(begin(), end(),
              [](const QString &a, const QString &b) { return compareLogical(a, b) < 0; });
}
