/*
 * Builds the text of the PHP gallery page, reads the heading back from a page on disk and writes
 * the page as Windows-1252. A heading passes through withCharacterReferences() and then
 * escapeForPhpString() before it enters the page; unescapeHeading() undoes the two steps in
 * reverse order. findCaptionValue() locates the heading for reading as well as replacing, so it
 * has to keep understanding what the escaping produces.
 */
#include "PhpPage.h"

#include "convert/ConversionTexts.h"
#include "files/AtomicFile.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "files/SmallFile.h"
#include "gallery/PhpTemplate.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr char kCodePage[] = "windows-1252";

// Without a converter for the code page, Latin-1 is the part of it that is certain.
QByteArray encodeLatin1Part(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // Windows-1252 and Latin-1 differ in 0x80 to 0x9F, so these become '?' like anything above
        // 0xFF: "ä€" gives the byte 0xE4 and then '?'.
        const bool sameInBoth = c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        bytes += sameInBoth ? char(c.unicode()) : '?';
    }
    return bytes;
}

// Expects i inside text. A lone surrogate counts as one unit, also at the very end, so loops that
// step by the result always advance and never split a pair.
qsizetype codePointLength(QStringView text, qsizetype i)
{
    const bool pair
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

// The converter puts its own substitute byte (0x1A) where a character does not fit; the
// page shows '?' there instead, as the Windows program's pages did. A converter that has
// met an error keeps reporting it, so it is replaced after each one.
QByteArray encodeEachCodePoint(QStringView text)
{
    QByteArray bytes;
    auto encoder = std::make_unique<QStringEncoder>(kCodePage);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        const QByteArray one = encoder->encode(text.mid(i, length));
        // Empty output counts as a failure too, so each code point leaves at least one byte: "aЖb"
        // becomes "a?b".
        if (encoder->hasError() || one.isEmpty()) {
            bytes += '?';
            encoder = std::make_unique<QStringEncoder>(kCodePage);
        } else {
            bytes += one;
        }
        i += length;
    }
    return bytes;
}

// One code point, as the page's code page holds it; false for one it cannot hold.
bool fitsCodePage(QStringView codePoint)
{
    // A new encoder for each call, since an error met with one character would otherwise be
    // reported for the next.
    QStringEncoder encoder(kCodePage);
    if (!encoder.isValid())
        return encodeLatin1Part(codePoint) == codePoint.toLatin1();
    const QByteArray bytes = encoder.encode(codePoint);
    return !encoder.hasError() && !bytes.isEmpty();
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// Undoes escapeForPhpString; a backslash before anything else stays, as PHP keeps it.
QString withoutPhpEscapes(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Looking at two characters at a time keeps pairs together: an escaped backslash followed
        // by a quote loses one backslash, and its second one is not taken as the escape of the
        // quote.
        const bool escaped = value[i] == u'\\' && i + 1 < value.size()
                && (value[i + 1] == u'\\' || value[i + 1] == u'"' || value[i + 1] == u'$');
        if (escaped)
            ++i;
        text += value[i];
    }
    return text;
}

// A reference made of a character the code page holds was typed as such by the user and
// stays; so does one that names no character.
QString withoutCharacterReferences(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("&#([0-9]{1,7});"));
    QString plain;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Seven digits at most, so the number fits into uint; the range check then drops zero,
        // surrogates and values above 0x10FFFF.
        const uint code = match.captured(1).toUInt();
        const bool isCharacter = code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code);
        const QString character = isCharacter
                ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                : QString();
        // "&#1046;" becomes "Ж", which the code page lacks, while "&#65;" stays as typed. done is
        // not moved for a skipped reference, so its text is copied along with the next piece.
        if (character.isEmpty() || fitsCodePage(character))
            continue;
        plain += QStringView(text).mid(done, match.capturedStart() - done);
        plain += character;
        done = match.capturedEnd();
    }
    return plain + QStringView(text).mid(done);
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

namespace PhpPage {

QString unescapeHeading(const QString &value)
{
    return withoutCharacterReferences(withoutPhpEscapes(value));
}

// Looks under the default file name, so a page written under another name is not found. Nothing is
// returned for a page that cannot be read or has no heading value; an existing but empty heading
// comes back as an empty text.
std::optional<QString> readCaption(const QString &folder)
{
    const Outcome<SmallFile> page
            = SmallFile::read(folder + QString::fromUtf16(kDefaultFileName), kMaxPageBytes);
    if (!page)
        return std::nullopt;
    const QString text = decodeWindows1252(page->bytes);
    qsizetype start = 0;
    qsizetype length = 0;
    if (!findCaptionValue(text, &start, &length))
        return std::nullopt;
    const QString caption = unescapeHeading(text.mid(start, length));
    // A value over several lines, or with bytes no one types, is no heading of ours.
    if (hasControlCharacter(caption))
        return std::nullopt;
    return caption;
}

QString withCharacterReferences(const QString &heading)
{
    QString page;
    page.reserve(heading.size());
    for (qsizetype i = 0; i < heading.size();) {
        // Whole code points, because a character beyond U+FFFF must become one reference and not
        // one for each half of its pair.
        const qsizetype length = codePointLength(heading, i);
        const QStringView one = QStringView(heading).mid(i, length);
        const char32_t code
                = length == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
        if (fitsCodePage(one) || QChar::isSurrogate(code))
            page += one; // a lone surrogate is no character: '?' as before
        else
            page += QStringLiteral("&#%1;").arg(quint32(code));
        i += length;
    }
    return page;
}

bool fitsWindows1252(const QString &heading)
{
    // Equal texts mean that no character had to be replaced by a reference.
    return withCharacterReferences(heading) == heading;
}

QString escapeHeading(const QString &heading)
{
    // References come first; they consist of '&', '#', digits and ';', which the PHP escaping
    // leaves alone.
    return escapeForPhpString(withCharacterReferences(heading));
}

QString escapeForPhpString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // These three have a meaning inside a double-quoted PHP string: a bare quote would end it,
        // and a dollar sign could start a variable.
        if (c == u'\\' || c == u'"' || c == u'$')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString fillTemplate(const QString &caption, const QString &zipName, int imageCount)
{
    const QStringView pattern(kPhpTemplate);
    // In the order of the template's text placeholders: heading first, then archive name. There
    // are two entries, so the template may hold no more than two placeholders other than %d.
    const QString texts[] = {escapeHeading(caption), escapeForPhpString(zipName)};
    int nextText = 0;
    QString page;
    page.reserve(pattern.size() + caption.size() + zipName.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Only the template is scanned, so a '%' inside the heading or archive name is copied as
        // it stands. A '%' as the template's last character is copied too.
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar kind = pattern[++i];
            page += kind == u'd' ? QString::number(imageCount) : texts[nextText++];
        } else {
            page += pattern[i];
        }
    }
    return page;
}

// Gives the range between the quotes, still escaped: for $ueberschrift = "a\"b" the length is 4.
// The first occurrence of the name counts, and start and length are set only when true is
// returned.
bool findCaptionValue(const QString &pageText, qsizetype *start, qsizetype *length)
{
    const qsizetype name = pageText.indexOf(QLatin1String("$ueberschrift"));
    if (name < 0)
        return false;
    const qsizetype open = pageText.indexOf(u'"', name);
    if (open < 0)
        return false;
    for (qsizetype i = open + 1; i < pageText.size(); ++i) {
        if (pageText[i] == u'\\') {
            ++i; // the escaped character, a quote included, belongs to the value
        } else if (pageText[i] == u'"') {
            *start = open + 1;
            *length = i - open - 1;
            return true;
        }
    }
    return false;
}

QString replaceCaption(const QString &pageText, const QString &caption)
{
    qsizetype start = 0;
    qsizetype length = 0;
    // A page without a heading value comes back unchanged.
    if (!findCaptionValue(pageText, &start, &length))
        return pageText;
    QString page = pageText;
    return page.replace(start, length, escapeHeading(caption));
}

int countOriginals(const QString &folder, const QString &originalStem)
{
    return countMatchingFiles(folder, originalStem + QLatin1String("*.jpg"));
}

QString existingZipName(const QString &folder, const QString &zipName)
{
    struct stat info;
    // stat() follows links, so a link whose target is gone counts as no archive.
    return ::stat(encodePath(folder + zipName).constData(), &info) == 0 ? zipName : QString();
}

QByteArray encodeWindows1252(const QString &text)
{
    QStringEncoder encoder(kCodePage);
    if (!encoder.isValid())
        return encodeLatin1Part(text);
    const QByteArray whole = encoder.encode(text);
    // The usual case ends here. After an error the bytes are thrown away and the text is encoded
    // again piece by piece, to get '?' where a character does not fit.
    if (!encoder.hasError())
        return whole;
    return encodeEachCodePoint(text);
}

Outcome<void> write(const QString &path, const QString &pageText)
{
    // An empty file name leaves the folder itself as the path.
    int error = EISDIR;
    struct stat info;
    // Caught before the write, so that a folder is reported as a wrong path with the preset
    // EISDIR.
    const bool isFolder = ::stat(encodePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!path.endsWith(u'/') && !isFolder) {
        const AtomicFile::Result written
                = AtomicFile::write(path, encodeWindows1252(pageText), AtomicFile::Sync::ToDisk);
        if (written)
            return {};
        error = written.error;
    }
    return Problem::because(writeErrorMessage(error, path), path, error);
}

// Sorts the errno values into a few messages: no permission, wrong path, file in use, storage
// full. Anything else gets the general text, so a new case is needed only for a more exact
// message.
QString writeErrorMessage(int error, const QString &path)
{
    QString message;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        message = QStringLiteral("Zugriff auf %1 wurde verweigert.");
        break;
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
        message = QStringLiteral("%1 enthält eine falsche Pfadangabe.");
        break;
    case ETXTBSY:
    case EBUSY:
        message = QStringLiteral("Freigabeverletzung beim Zugriff auf %1.");
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        message = QStringLiteral("Beim Zugriff auf %1 wurde ein voller Datenträger gemeldet.");
        break;
    default:
        message = QStringLiteral("Beim Zugriff auf %1 ist ein unbekannter Fehler aufgetreten.");
        break;
    }
    return message.arg(path);
}

// An empty text is the one failure that returns a Problem. A folder that could not be made still
// returns its path, with the reason in notMade, and the caller goes on to the write.
Outcome<PageFolder> makePageFolder(const QString &folderText)
{
    if (folderText.isEmpty())
        return Problem::because(noTargetFolderText());
    PageFolder folder;
    // The path always ends with a slash, since callers append file names directly.
    folder.path = folderText.endsWith(u'/') ? folderText : folderText + u'/';
    // Only the last level, and anything already of that name is fine: the page write that
    // follows reports what is really wrong.
    if (::mkdir(encodePath(folderText).constData(), 0777) != 0 && errno != EEXIST) {
        // Saved first, because the calls that build the message may change errno.
        const int error = errno;
        folder.notMade = Problem::because(u"Verzeichnis: " + displayPath(folderText)
                                                  + u" kann nicht angelegt werden.",
                                          folderText, error);
    }
    return folder;
}

} // namespace PhpPage
