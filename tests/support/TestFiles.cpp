/*
 * File helpers for tests. A failed write aborts the process, while a failed read gives an empty
 * array, so the checksum of an unreadable file is the SHA-256 of no bytes.
 */
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace TestFiles {

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write test file %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray checksum(const QString &path)
{
    return QCryptographicHash::hash(read(path), QCryptographicHash::Sha256);
}

QStringList entriesOf(const QString &folder)
{
    // System is what brings in links whose target is gone.
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QString pixwandBinary()
{
    // Empty when the environment variable is not set.
    return qEnvironmentVariable("PIXWAND_BINARY");
}

} // namespace TestFiles
