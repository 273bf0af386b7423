/*
 * Runs ImageMagick as a child process: one part finds a command that really is ImageMagick, the
 * other has it convert a file to PNG on standard output, which Qt then reads.
 */
#include "ReferenceDecode.h"

#include <QProcess>
#include <QStandardPaths>

namespace ReferenceDecode {

namespace {

bool isImageMagick(const QString &candidate)
{
    QProcess process;
    process.start(candidate, {"-version"});
    return process.waitForFinished(30000) && process.exitCode() == 0
            && process.readAllStandardOutput().startsWith("Version: ImageMagick");
}

} // namespace

QString program()
{
    // The search runs on the first call only, and an empty result is kept too.
    static const QString found = [] {
        for (const char *name : {"magick", "convert-im6.q16", "convert"}) {
            const QString candidate = QStandardPaths::findExecutable(name);
            if (!candidate.isEmpty() && isImageMagick(candidate))
                return candidate;
        }
        return QString();
    }();
    return found;
}

QImage decode(const QString &path)
{
    QProcess process;
    // The suffix [0] picks the first picture of the file.
    process.start(program(), {path + "[0]", "-auto-orient", "-depth", "8", "png:-"});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QImage();
    return QImage::fromData(process.readAllStandardOutput(), "png");
}

} // namespace ReferenceDecode
