// Any bytes as a settings file: reading and writing back must neither crash nor lose the
// other entries.
#include "files/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    SettingsFile settings(path);
    const QString before = settings.readString(QStringLiteral("KONVERTDLG"),
                                               QStringLiteral("ORG_NAME"), QStringLiteral("-"));
    settings.readInt(QStringLiteral("KONVERTDLG"), QStringLiteral("KLEIN_BREITE"), 160);
    if (!settings.writeInt(QStringLiteral("PIXWANDDLG"), QStringLiteral("CHECK_SORT"), 1))
        std::abort();
    if (settings.readInt(QStringLiteral("PIXWANDDLG"), QStringLiteral("CHECK_SORT"), 0) != 1)
        std::abort();
    // A write to one section must not change what another section's key reads.
    const QString after = settings.readString(QStringLiteral("KONVERTDLG"),
                                              QStringLiteral("ORG_NAME"), QStringLiteral("-"));
    if (before != after && !before.contains(QChar(0xFFFD)))
        std::abort();
    return 0;
}
