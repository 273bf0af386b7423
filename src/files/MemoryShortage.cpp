/*
 * Words the two German messages for a picture too big to read or decode; sizes count in units of
 * 2^30 bytes, so 1610612736 bytes read as "1,5 GB".
 */
#include "MemoryShortage.h"

#include <QLocale>

QString fileTooLargeText(qint64 bytes)
{
    const double gigabytes = double(bytes) / double(qint64(1) << 30);
    return QStringLiteral("Die Datei ist zu groß (%1 GB).")
            .arg(QLocale(QLocale::German, QLocale::Germany).toString(gigabytes, 'f', 1));
}

QString outOfMemoryText()
{
    return QStringLiteral("Nicht genug Arbeitsspeicher für dieses Bild.");
}
