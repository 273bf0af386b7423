// Any text as page and heading (split at the first zero byte): finding the heading's value
// never reads outside the page, replacing it changes nothing but the value, and the value
// found afterwards is the heading as the PHP string holds it (characters outside
// Windows-1252 as references).
#include "gallery/PhpPage.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The value findCaptionValue finds in page, or a null string when it finds none.
QString captionValue(const QString &page)
{
    qsizetype start = -1;
    qsizetype length = -1;
    if (!PhpPage::findCaptionValue(page, &start, &length))
        return QString();
    check(start >= 1 && length >= 0 && start + length < page.size());
    check(page[start - 1] == u'"' && page[start + length] == u'"');
    return page.mid(start, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = text.indexOf(QChar(0));
    const QString heading = split < 0 ? text : text.left(split);
    const QString page = split < 0 ? text : text.mid(split + 1);
    const QString escaped = PhpPage::escapeHeading(heading);

    qsizetype start = 0;
    qsizetype length = 0;
    const bool found = PhpPage::findCaptionValue(page, &start, &length);
    const QString replaced = PhpPage::replaceCaption(page, heading);
    if (!found) {
        check(replaced == page);
    } else {
        captionValue(page);
        check(replaced.left(start) == page.left(start));
        check(replaced.mid(start + escaped.size()) == page.mid(start + length));
        check(captionValue(replaced) == escaped);
    }
    const QString filled = PhpPage::fillTemplate(heading, QStringLiteral("fotos.zip"), 3);
    check(captionValue(filled) == escaped);
    return 0;
}
