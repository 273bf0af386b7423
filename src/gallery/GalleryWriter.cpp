/*
 * Puts the HTML gallery into a folder and finds the heading for it. write collects the gallery and
 * hands it to writeFiles, which takes the index from HtmlGallery::markup and the other two files
 * from the resources built into the program. writeAtRunEnd does the same after a conversion, with
 * the heading that existingHeading reads back from a page already there, so a heading survives
 * repeated runs. The helpers join folder and name directly and need the folder to end in '/',
 * which write, existingHeading and writeAtRunEnd see to.
 */
#include "gallery/GalleryWriter.h"

#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/KnownFile.h"
#include "files/RawPath.h"
#include "files/SmallFile.h"
#include "gallery/OutputFile.h"
#include "gallery/PhpPage.h"
#include "imaging/PictureDescription.h"
#include "imaging/PictureFile.h"

#include <QFile>
#include <QRegularExpression>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser by its global
// name. The resource lives in the core library, which nothing else would make the linker keep.
static void loadGalleryResource()
{
    Q_INIT_RESOURCE(gallery);
}

namespace {

constexpr qint64 kLongestPage = 4 * 1024 * 1024;

const QString kIndexName = QString::fromUtf16(kGalleryIndexName);

QString resourcePath(const QString &fileName)
{
    return QStringLiteral(":/gallery/") + fileName;
}

// &#39; &#x1F389; and the five named references, back into characters.
QString unescapedHtml(const QString &text)
{
    // The scan runs over the source text, not over its own result, so a reference is resolved just
    // once: "&amp;lt;" gives "&lt;", not "<". last is the end of the previous match; what lies
    // between two matches is copied unchanged.
    static const QRegularExpression reference(
            QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    QString plain;
    qsizetype last = 0;
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        plain += QStringView(text).mid(last, one.capturedStart() - last);
        const QString name = one.captured(1);
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            // For "&#x42;" name is "#x42", mid(2) is "42", and base 16 gives 'B'. toUInt returns 0
            // when the number overflows, so the test below drops that case along with surrogates
            // and values past Unicode's end; a dropped reference leaves nothing in the text.
            const uint code = name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
            if (code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)) {
                const char32_t character = code;
                plain += QString::fromUcs4(&character, 1);
            }
        } else {
            static const QHash<QString, QString> named {
                    {QStringLiteral("amp"), QStringLiteral("&")},
                    {QStringLiteral("lt"), QStringLiteral("<")},
                    {QStringLiteral("gt"), QStringLiteral(">")},
                    {QStringLiteral("quot"), QStringLiteral("\"")},
                    {QStringLiteral("apos"), QStringLiteral("'")}};
            plain += named.value(name);
        }
        last = one.capturedEnd();
    }
    plain += QStringView(text).mid(last);
    return plain;
}

std::optional<QString> headingOfIndex(const QString &folder)
{
    const Outcome<SmallFile> page = SmallFile::read(folder + kIndexName, kLongestPage);
    if (!page)
        return std::nullopt;
    const QString text = QString::fromUtf8(page->bytes);
    // Has to match the h1 element of HtmlGallery::markup to the letter. [^<]* can take the whole
    // heading because escaped() has turned any '<' in it into a reference. An empty heading
    // matches too and is kept, not replaced by the default.
    static const QRegularExpression heading(
            QStringLiteral("<h1 class=\"pw-heading\">([^<]*)</h1>"));
    const QRegularExpressionMatch match = heading.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return unescapedHtml(match.captured(1));
}

// The dialog's invitation is never the user's words.
std::optional<QString> headingOfPhpPage(const QString &folder)
{
    std::optional<QString> heading = PhpPage::readCaption(folder);
    if (heading && *heading == QString::fromUtf16(PhpPage::kDefaultCaption))
        return std::nullopt;
    return heading;
}

QString notWrittenText(const QString &path, int error)
{
    // Both values go into one arg() call: with chained calls a "%2" within the path would be
    // filled with the error text as well.
    return QStringLiteral("Die Datei \"%1\" der HTML-Galerie konnte nicht geschrieben werden: %2")
            .arg(displayPath(path), errorText(error));
}

// The source's description, read through the descriptor the run checked: a file put under
// its name since the reading is not read.
QString sourceDescription(const ConversionSource &source)
{
    // An empty description is allowed; HtmlGallery then writes "Bild" and the number as the
    // alternative text.
    if (!source.m_picture)
        return QString();
    QFile file;
    if (!source.m_picture->knownFile().openUnchanged(file))
        return QString();
    return PictureDescription::readFromOpened(file);
}

} // namespace

namespace GalleryWriter {

QStringList fileNames()
{
    return {QString::fromUtf16(kGalleryStyleName), QString::fromUtf16(kGalleryScriptName),
            kIndexName};
}

QByteArray asset(const QString &fileName)
{
    // The index is made for its folder and is no resource; unknown names are turned away before
    // they become part of a resource path.
    if (fileName == kIndexName || !fileNames().contains(fileName))
        return QByteArray();
    loadGalleryResource();
    QFile resource(resourcePath(fileName));
    if (!resource.open(QIODevice::ReadOnly))
        return QByteArray();
    return resource.readAll();
}

Outcome<QStringList> writeFiles(const QString &folder, const HtmlGallery &gallery,
                                const QString &heading)
{
    QStringList written;
    for (const QString &name : fileNames()) {
        const QByteArray bytes
                = name == kIndexName ? gallery.markup(heading).toUtf8() : asset(name);
        const QString path = folder + name;
        // Only an asset can come out empty, since markup() always holds the page's frame. No
        // system error is at hand for that, so ENOENT is reported. Returning here or after a
        // failed write leaves the files already written in place, and the caller gets the problem
        // without their paths.
        if (bytes.isEmpty())
            return Problem::because(notWrittenText(path, ENOENT), path, ENOENT);
        const AtomicFile::Result result = AtomicFile::write(path, bytes, AtomicFile::Sync::ToDisk);
        if (!result)
            return Problem::because(notWrittenText(path, result.error), path, result.error);
        written << path;
    }
    return written;
}

Outcome<QStringList> write(const QString &folder, const ConversionSettings &settings,
                           const QString &heading, const HtmlGallery::Describe &describe)
{
    const QString slashed = folder.endsWith(u'/') ? folder : folder + u'/';
    const Outcome<HtmlGallery> gallery = HtmlGallery::collect(slashed, settings, describe);
    if (!gallery)
        return gallery.problem();
    return writeFiles(slashed, *gallery, heading);
}

QString existingHeading(const QString &folder)
{
    const QString slashed = folder.endsWith(u'/') ? folder : folder + u'/';
    if (const std::optional<QString> heading = headingOfIndex(slashed))
        return *heading;
    if (const std::optional<QString> heading = headingOfPhpPage(slashed))
        return *heading;
    return QString::fromUtf16(kDefaultHeading);
}

Outcome<void> writeAtRunEnd(const ConversionRun::RunEnd &end)
{
    const QString folder
            = end.targetFolder.endsWith(u'/') ? end.targetFolder : end.targetFolder + u'/';
    const QList<ConversionSource> &sources = end.sources;
    const QString originalStem = end.settings[Kind::Original].name;
    // The copy is the source's very content; only where the run made none is the source read.
    const HtmlGallery::Describe describe = [&](int number) {
        const QString copy = folder + originalStem + QString::number(number) + u".jpg";
        // Output number n belongs to sources[n]. The folder may hold more outputs than this run
        // had sources, and for those only the copy can be asked: with 3 sources, number 3 goes to
        // its copy even if there is none, which also keeps the index below in range.
        if (OutputFile::regularFileSize(copy) || number >= sources.size())
            return OutputFile::description(copy);
        return sourceDescription(sources[number]);
    };
    const Outcome<QStringList> written
            = write(folder, end.settings, existingHeading(folder), describe);
    if (!written)
        return written.problem();
    return {};
}

} // namespace GalleryWriter
