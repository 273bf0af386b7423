/*
 * Decodes a field as UTF-8 and, on any invalid sequence, reads all of it again as Latin-1, which
 * cannot fail.
 */
#include "imaging/MetadataText.h"

#include <QByteArray>
#include <QStringDecoder>

QString metadataText(const std::string &bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}
