/*
 * Builds the gallery page from the pictures found in a folder. collect looks for numbered outputs,
 * makes a cell of each and notes the archive if there is one; markup then turns the cells into
 * HTML without looking at the folder again, so sizes and descriptions are those of the time of
 * collecting. File names pass through addressOf and then escaped, the heading and the descriptions
 * through escaped alone, before they enter the page.
 */
#include "gallery/HtmlGallery.h"

#include "files/RawPath.h"
#include "gallery/OutputFile.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace {

QString outputName(const QString &stem, int number)
{
    // Numbers are not padded: stem "b" and number 12 give "b12.jpg".
    return stem + QString::number(number) + QLatin1String(".jpg");
}

std::optional<HtmlGallery::Output> outputOf(const QString &folder, const QString &stem, int number)
{
    const QString name = outputName(stem, number);
    const std::optional<QSize> size = OutputFile::jpegSize(folder + name);
    if (!size)
        return std::nullopt;
    return HtmlGallery::Output {name, *size};
}

// The grid shows squares where the folder holds them, else the small outputs.
Kind gridKind(const QString &folder, const ConversionSettings &settings)
{
    // Number 0 alone decides, and collect keeps that stem for the whole gallery, so squares and
    // small outputs are not mixed in one grid.
    return outputOf(folder, settings[Kind::Square].name, 0) ? Kind::Square : Kind::Small;
}

// Medium and big of one number, one per width (the big one where both have it), rising.
QList<HtmlGallery::Output> viewsOf(const QString &folder, const ConversionSettings &settings,
                                   int number)
{
    QList<HtmlGallery::Output> views;
    // Big comes first so that it wins a shared width: big 1600 and medium 800 wide give 800, 1600
    // after the sort, while both at 800 give the big one only.
    for (Kind kind : {Kind::Big, Kind::Medium}) {
        const std::optional<HtmlGallery::Output> output
                = outputOf(folder, settings[kind].name, number);
        const bool widthTaken = output
                && std::any_of(views.begin(), views.end(), [&](const HtmlGallery::Output &view) {
                                    return view.size.width() == output->size.width();
                                });
        if (output && !widthTaken)
            views.append(*output);
    }
    // collect links to the last view, so the widest one has to end up there.
    std::sort(views.begin(), views.end(),
              [](const HtmlGallery::Output &a, const HtmlGallery::Output &b) {
                  return a.size.width() < b.size.width();
              });
    return views;
}

QString noOutputsText(const QString &folder, const ConversionSettings &settings)
{
    return QStringLiteral("Im Verzeichnis \"%1\" liegen keine Bilder für eine Galerie: weder "
                          "\"%2\" noch \"%3\" ist da.")
            .arg(displayPath(folder), outputName(settings[Kind::Square].name, 0),
                 outputName(settings[Kind::Small].name, 0));
}

} // namespace

Outcome<HtmlGallery> HtmlGallery::collect(const QString &folder, const ConversionSettings &settings,
                                          const Describe &describe)
{
    HtmlGallery gallery;
    const QString &gridStem = settings[gridKind(folder, settings)].name;
    for (int number = 0;; ++number) {
        const std::optional<Output> grid = outputOf(folder, gridStem, number);
        // The first gap ends the gallery: with numbers 0, 1 and 3 in the folder only 0 and 1
        // become cells.
        if (!grid)
            break;
        Cell cell;
        cell.number = number;
        cell.grid = *grid;
        cell.views = viewsOf(folder, settings, number);
        // Without a medium or big output the grid picture serves as view and link, which also
        // keeps back() below valid.
        if (cell.views.isEmpty())
            cell.views.append(*grid);
        cell.link = cell.views.back();
        cell.description = describe ? describe(number) : QString();
        gallery.m_cells.append(cell);
    }
    if (gallery.m_cells.isEmpty())
        return Problem::because(noOutputsText(folder, settings), folder);
    const QString &archiveName = settings[Kind::Archive].name;
    // With an empty archive name the path would be the folder itself, so such a name never yields
    // an archive.
    if (const std::optional<qint64> bytes = OutputFile::regularFileSize(folder + archiveName);
        bytes && !archiveName.isEmpty())
        gallery.m_archive = Archive {archiveName, *bytes};
    return gallery;
}

HtmlGallery::Describe HtmlGallery::fromCopies(const QString &folder,
                                              const ConversionSettings &settings)
{
    const QString stem = settings[Kind::Original].name;
    // Both strings are captured by value, since the returned function may be called after the
    // arguments are gone.
    return [folder, stem](int number) {
        return OutputFile::description(folder + outputName(stem, number));
    };
}

QString HtmlGallery::escaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    // Each character is looked at once, so the '&' of an inserted reference is not escaped again:
    // "a&b<" gives "a&amp;b&lt;". Both quote signs are replaced because the result also goes into
    // quoted attributes.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'\'':
            escaped += QLatin1String("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString HtmlGallery::addressOf(const QString &fileName)
{
    // Spaces and commas are encoded too, as %20 and %2C. cellMarkup relies on it: in a srcset a
    // space ends the address and a comma parts the entries.
    return QString::fromLatin1(QUrl::toPercentEncoding(encodePath(fileName)));
}

QString HtmlGallery::sizeText(qint64 bytes)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    constexpr double kKilo = 1024.0;
    // Rounded up and at least 1: 1025 bytes give (1025 + 1023) / 1024 = 2 KB, and 0 bytes give 1
    // KB. From 1048576 bytes on there is one decimal with the German comma, so 1572864 gives "1,5
    // MB".
    if (bytes < qint64(kKilo * kKilo))
        return QStringLiteral("%1 KB").arg(qMax<qint64>(1, (bytes + 1023) / 1024));
    const bool giga = bytes >= qint64(kKilo * kKilo * kKilo);
    const double value = double(bytes) / (giga ? kKilo * kKilo * kKilo : kKilo * kKilo);
    return german.toString(value, 'f', 1) + (giga ? QLatin1String(" GB") : QLatin1String(" MB"));
}

QString HtmlGallery::cellMarkup(const Cell &cell, int index) const
{
    const QString number = QString::number(cell.number);
    QStringList sources;
    for (const Output &view : cell.views)
        sources << addressOf(view.name) + u' ' + QString::number(view.size.width()) + u'w';
    const QString alt
            = cell.description.isEmpty() ? QStringLiteral("Bild ") + number : cell.description;
    // All ten values go in with one arg() call, which leaves inserted text alone; in chained calls
    // the "%20" of an encoded name would be taken for a place marker. index is the cell's position
    // in the page: the first kEagerCells pictures load at once, the later ones when they are
    // needed.
    return QStringLiteral("<li class=\"pw-cell\" id=\"%1\"><a class=\"pw-link\" href=\"%2\" "
                          "data-number=\"%1\" data-srcset=\"%3\" data-width=\"%4\" "
                          "data-height=\"%5\"><img src=\"%6\" width=\"%7\" height=\"%8\" "
                          "alt=\"%9\" loading=\"%10\" decoding=\"async\"></a></li>\n")
            .arg(number, escaped(addressOf(cell.link.name)), escaped(sources.join(u", ")),
                 QString::number(cell.link.size.width()), QString::number(cell.link.size.height()),
                 escaped(addressOf(cell.grid.name)), QString::number(cell.grid.size.width()),
                 QString::number(cell.grid.size.height()), escaped(alt),
                 index < kEagerCells ? QStringLiteral("eager") : QStringLiteral("lazy"));
}

QString HtmlGallery::markup(const QString &heading) const
{
    const QString title = escaped(heading);
    // The heading is filled in here and the rest only appended, so a percent sign in it is not
    // read as a place marker later. GalleryWriter finds the heading again by this very h1 element,
    // so its pattern and this text have to change together.
    QString page = QStringLiteral(
                           "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, "
                           "initial-scale=1\">\n<meta name=\"generator\" content=\"Pixwand\">\n"
                           "<title>%1</title>\n"
                           "<link rel=\"stylesheet\" href=\"pixwand-galerie.css\">\n"
                           "<script src=\"pixwand-galerie.js\" defer></script>\n</head>\n<body>\n"
                           "<main class=\"pw-gallery\">\n<h1 class=\"pw-heading\">%1</h1>\n")
                           .arg(title);
    // The download line appears only when collect found the archive; its size is the one measured
    // then.
    if (m_archive)
        page += QStringLiteral("<p class=\"pw-download\"><a href=\"%1\" download>Alle Bilder als "
                               "ZIP-Archiv (%2)</a></p>\n")
                        .arg(escaped(addressOf(m_archive->name)), sizeText(m_archive->bytes));
    page += QLatin1String("<ul class=\"pw-grid\">\n");
    for (int i = 0; i < m_cells.size(); ++i)
        page += cellMarkup(m_cells[i], i);
    page += QLatin1String("</ul>\n</main>\n</body>\n</html>\n");
    return page;
}
