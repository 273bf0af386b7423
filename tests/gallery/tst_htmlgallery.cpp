/*
 * Numbered JPEG outputs are written into a temporary folder, a gallery is made from them, and its
 * markup, the files left behind or the exit code are compared with what is expected. The same
 * gallery is reached by four ways: collected in memory with HtmlGallery, written to disk by
 * GalleryWriter, made by the built program as a child process, and made as the end step of a
 * ConversionRun. The tests share the folder in m_dir, which init() replaces before each row, so
 * that numbers left by one row cannot add cells to the next. The helpers at the top build the
 * inputs and the exact cell lines to compare with.
 */
#include "../convert/ConversionTestKit.h"
#include "MetadataFixtures.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionSettings.h"
#include "gallery/GalleryWriter.h"
#include "gallery/HtmlGallery.h"
#include "gallery/PhpPage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace ConversionTestKit;

namespace {

// "quad0.jpg 100x100": a JPEG of that size under that name in folder.
void writeOutputs(const QString &folder, const QStringList &files)
{
    // An entry is split at the space and its size at the x, so "pic0.jpg 64x48" gives 64 and 48.
    // value() yields an empty string where a part is missing, and toInt() then 0; callers
    // therefore sort out entries without a usable size, such as a ZIP, before they come here.
    for (const QString &file : files) {
        const QStringList parts = file.split(u' ');
        const QStringList size = parts.value(1).split(u'x');
        TestPictures::writeJpeg(folder + u'/' + parts[0],
                                QSize(size.value(0).toInt(), size.value(1).toInt()));
    }
}

// Works only while the markup puts each cell on a line of its own that begins with the tag. An
// indented cell would be missed and one broken over two lines cut short, so the comparison with
// cell() also fixes this layout.
QStringList cellLines(const QString &markup)
{
    QStringList cells;
    for (const QString &line : markup.split(u'\n')) {
        if (line.startsWith(QLatin1String("<li ")))
            cells << line;
    }
    return cells;
}

// Gives the whole expected line, so a changed attribute or a changed order of attributes in the
// markup fails the tests. The eager loading and the text "Bild n" are fixed here: use it for cells
// below HtmlGallery::kEagerCells that have no description.
QString cell(int number, const QString &href, const QString &srcset, QSize link,
             const QString &grid, QSize gridSize)
{
    // The values go in by one arg() call with many arguments, which replaces the markers in a
    // single pass. With chained calls a percent sign followed by a digit inside an inserted
    // address would be taken for a marker itself.
    return QStringLiteral("<li class=\"pw-cell\" id=\"%1\"><a class=\"pw-link\" href=\"%2\" "
                          "data-number=\"%1\" data-srcset=\"%3\" data-width=\"%4\" "
                          "data-height=\"%5\"><img src=\"%6\" width=\"%7\" height=\"%8\" "
                          "alt=\"Bild %1\" loading=\"eager\" decoding=\"async\"></a></li>")
            .arg(QString::number(number), href, srcset, QString::number(link.width()),
                 QString::number(link.height()), grid, QString::number(gridSize.width()),
                 QString::number(gridSize.height()));
}

// Describes each number with an empty text, which makes the alt text fall back to "Bild" and the
// number.
HtmlGallery::Describe nothing()
{
    return [](int) { return QString(); };
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which fetches the
// columns by their names; a renamed column has to change in both. The htmlMode and convertMode
// tests start the program at TestFiles::pixwandBinary(), so it must have been built first.
class TestHtmlGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void buildsOneCellPerNumberUpToTheFirstGap_data();
    void buildsOneCellPerNumberUpToTheFirstGap();
    void folderWithoutOutputsIsRefused();
    void sizesAreGerman_data();
    void sizesAreGerman();
    void escapesHeadingDescriptionsAndNames();
    void onlyTheFirstScreenLoadsEagerly();
    void plantedFileUnderAGalleryNameIsReplacedNotFollowed_data();
    void plantedFileUnderAGalleryNameIsReplacedNotFollowed();
    void headingIsTakenFromThePageThere_data();
    void headingIsTakenFromThePageThere();
    void galleryFilesAreOurOutputs_data();
    void galleryFilesAreOurOutputs();
    void htmlModeExitCodes_data();
    void htmlModeExitCodes();
    void htmlModeTakesAFolderNamedInLatin1();
    void convertModeWritesTheGalleryWithTheKeySet_data();
    void convertModeWritesTheGalleryWithTheKeySet();
    void runWritesTheGalleryOnlyWhenAsked_data();
    void runWritesTheGalleryOnlyWhenAsked();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Owns the folder of the current row; destroying the object deletes the folder with its
    // contents. It is a pointer so that init() can put a fresh one in its place.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHtmlGallery::init()
{
    // Runs before each row, not just once for each function. The assignment deletes the previous
    // folder after the new one exists, so paths kept from an earlier row are no longer valid.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHtmlGallery::buildsOneCellPerNumberUpToTheFirstGap_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("download");

    // Number 0 is landscape and number 1 portrait, so width and height mixed up anywhere in a cell
    // would show.
    const QStringList allKinds
            = {"quad0.jpg 20x20",     "quad1.jpg 20x20",    "pic0.jpg 64x48", "pic1.jpg 48x64",
               "big0.jpg 128x96",     "big1.jpg 96x128",    "tn0.jpg 32x24",  "tn1.jpg 24x32",
               "orgpic0.jpg 200x150", "orgpic1.jpg 150x200"};
    // With every kind present the square is the grid image, the big picture the link, and srcset
    // lists medium before big with their real widths. The tn and orgpic files appear nowhere in
    // the cell.
    const QStringList allCells
            = {cell(0, "big0.jpg", "pic0.jpg 64w, big0.jpg 128w", {128, 96}, "quad0.jpg", {20, 20}),
               cell(1, "big1.jpg", "pic1.jpg 48w, big1.jpg 96w", {96, 128}, "quad1.jpg", {20, 20})};
    QTest::newRow("all kinds") << allKinds << allCells << QString();
    // Without squares the small pictures make the grid. With no medium or big picture either, the
    // same file is also the link and the one srcset entry, with its own 32 x 24 as the link size.
    QTest::newRow("only small")
            << QStringList {"tn0.jpg 32x24", "tn1.jpg 24x32", "tn2.jpg 30x30"}
            << QStringList {cell(0, "tn0.jpg", "tn0.jpg 32w", {32, 24}, "tn0.jpg", {32, 24}),
                            cell(1, "tn1.jpg", "tn1.jpg 24w", {24, 32}, "tn1.jpg", {24, 32}),
                            cell(2, "tn2.jpg", "tn2.jpg 30w", {30, 30}, "tn2.jpg", {30, 30})}
            << QString();
    // The link falls back to the medium picture, and srcset then has a single entry, without a gap
    // for the absent big one.
    QTest::newRow("medium without big")
            << QStringList {"quad0.jpg 20x20", "pic0.jpg 64x48"}
            << QStringList {cell(0, "pic0.jpg", "pic0.jpg 64w", {64, 48}, "quad0.jpg", {20, 20})}
            << QString();
    // The test writes the archive with 700 bytes, which the link shows as 1 KB.
    QTest::newRow("with a ZIP") << allKinds + QStringList {"fotos.zip"} << allCells
                                << "<p class=\"pw-download\"><a href=\"fotos.zip\" download>Alle "
                                   "Bilder als ZIP-Archiv (1 KB)</a></p>";
    // Square 2 is missing: the cells stop there, whatever comes after.
    QTest::newRow("gap in the numbers")
            << allKinds + QStringList {"quad3.jpg 20x20", "big2.jpg 128x96", "big3.jpg 128x96"}
            << allCells << QString();
    // "0x0" is no size but the test's mark for a file filled with the letter z. Square 2 is a good
    // JPEG, yet it gets no cell because number 1 already ended the row of numbers.
    QTest::newRow("a square that is no JPEG ends the cells")
            << QStringList {"quad0.jpg 20x20", "quad1.jpg 0x0", "quad2.jpg 20x20"}
            << QStringList {cell(0, "quad0.jpg", "quad0.jpg 20w", {20, 20}, "quad0.jpg", {20, 20})}
            << QString();
}

void TestHtmlGallery::buildsOneCellPerNumberUpToTheFirstGap()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, cells);
    QFETCH(QString, download);
    for (const QString &file : files) {
        // Both the ZIP and the false JPEG get plain filler bytes. section() takes the name before
        // the space and returns the whole entry where there is none, as for "fotos.zip".
        if (file.endsWith(QLatin1String(".zip")) || file.endsWith(QLatin1String("0x0")))
            TestFiles::write(path(file.section(u' ', 0, 0)), QByteArray(700, 'z'));
        else
            writeOutputs(m_dir->path(), {file});
    }
    // collect() is given the folder with a slash at its end, unlike GalleryWriter::write(), which
    // takes it without one.
    const Outcome<HtmlGallery> gallery
            = HtmlGallery::collect(m_dir->path() + u'/', ConversionSettings(), nothing());
    QVERIFY2(gallery, qPrintable(gallery.reason()));
    const QString markup = gallery->markup(QStringLiteral("Urlaub"));
    QCOMPARE(cellLines(markup), cells);
    QCOMPARE(markup.contains(QLatin1String("pw-download")), !download.isEmpty());
    // The added line break requires the paragraph to end its line; what stands before it on the
    // line is left open.
    if (!download.isEmpty())
        QVERIFY2(markup.contains(download + u'\n'), qPrintable(markup));
    QVERIFY(markup.startsWith(QLatin1String("<!DOCTYPE html>\n<html lang=\"de\">\n")));
    QVERIFY(markup.contains(QLatin1String("<title>Urlaub</title>")));
    QVERIFY(markup.contains(QLatin1String("<h1 class=\"pw-heading\">Urlaub</h1>")));
    // No inline script or style: a strict Content-Security-Policy works.
    QVERIFY(!markup.contains(QLatin1String("<script>")));
    QVERIFY(!markup.contains(QLatin1String("<style")));
    QVERIFY(!markup.contains(QLatin1String(" style=")));
    QVERIFY(!markup.contains(QLatin1String("://"))); // no resource from elsewhere
}

void TestHtmlGallery::folderWithoutOutputsIsRefused()
{
    // Medium and big alone make no grid, nor does a link under the square's name.
    writeOutputs(m_dir->path(), {"pic0.jpg 64x48", "big0.jpg 128x96", "elsewhere.jpg 20x20"});
    // The link leads to a real JPEG of 20 x 20, so the refusal can only come from its being a link
    // and not from what it contains.
    QVERIFY(QFile::link(path("elsewhere.jpg"), path("quad0.jpg")));
    const Outcome<HtmlGallery> gallery
            = HtmlGallery::collect(m_dir->path() + u'/', ConversionSettings(), nothing());
    QVERIFY(!gallery);
    QVERIFY2(gallery.reason().contains("keine Bilder für eine Galerie"),
             qPrintable(gallery.reason()));
    // Writing refuses as well, and before the first file is put down: neither the page nor the
    // stylesheet may be left in a folder that gets no gallery.
    QVERIFY(!GalleryWriter::write(m_dir->path(), ConversionSettings(), "H", nothing()));
    QVERIFY(!QFileInfo::exists(path("index.html")));
    QVERIFY(!QFileInfo::exists(path("pixwand-galerie.css")));
}

void TestHtmlGallery::sizesAreGerman_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Even 3 bytes show as 1 KB, so a file that has content is not given as 0 KB.
    QTest::newRow("a few bytes") << qint64(3) << "1 KB";
    QTest::newRow("kilobytes") << qint64(850 * 1024) << "850 KB";
    // The unit is chosen from the exact byte count before rounding: 1048575 bytes are one short of
    // a megabyte, stay in kilobytes and round up to 1024 KB.
    QTest::newRow("just under a megabyte") << qint64(1024 * 1024 - 1) << "1024 KB";
    // The product is cut to 12897484 whole bytes, a fraction below 12.3 megabytes, and still reads
    // 12,3: one decimal place, rounded, with a decimal comma.
    QTest::newRow("megabytes") << qint64(12.3 * 1024 * 1024) << "12,3 MB";
    QTest::newRow("gigabytes") << qint64(1536) * 1024 * 1024 << "1,5 GB";
}

void TestHtmlGallery::sizesAreGerman()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(HtmlGallery::sizeText(bytes), text);
}

// Every text from the user or a file stands as text: the heading, the descriptions of the ORG
// copies (EXIF and XMP) and names with characters that mean something in an address.
void TestHtmlGallery::escapesHeadingDescriptionsAndNames()
{
    ConversionSettings settings;
    // The quote would end an attribute and # would begin a fragment in an address, just as ? in
    // the archive's name would begin a query. In an address they must therefore come out
    // percent-encoded, the name before the number as q%22%23%27%3C.
    settings[Kind::Square].name = "q\"#'<";
    settings[Kind::Archive].name = "a&b?.zip";
    // Three squares but only two ORG copies: cell 2 finds no copy to read a description from and
    // must show "Bild 2".
    writeOutputs(m_dir->path(),
                 {"q\"#'<0.jpg 20x20", "q\"#'<1.jpg 20x20", "q\"#'<2.jpg 20x20",
                  "orgpic0.jpg 40x30", "orgpic1.jpg 40x30"});
    TestFiles::write(path("a&b?.zip"));
    const QString org0 = path("orgpic0.jpg");
    const QString org1 = path("orgpic1.jpg");
    // The description already ends in an escaped ampersand. Since it is plain text, it has to be
    // escaped once more and appear as &amp;amp; in the page; leaving it as it is would show the
    // reader something else than the file holds.
    TestFiles::write(org0,
                     MetadataFixtures::withTags(TestFiles::read(org0),
                                                {{"Exif.Image.ImageDescription",
                                                  "\"><script>alert('x')</script>&amp;"}}));
    // The part up to the first space only names the language of the XMP text; the alt text is
    // expected to begin with the word after it.
    TestFiles::write(org1,
                     MetadataFixtures::withTags(
                             TestFiles::read(org1),
                             {{"Xmp.dc.description", "lang=x-default Brücke <b>\"Nacht\"</b>"}}));
    const QString heading = QString::fromUtf8("<script>alert(1)</script> Grüße 🎉");
    const Outcome<QStringList> written
            = GalleryWriter::write(m_dir->path(), settings, heading,
                                   HtmlGallery::fromCopies(m_dir->path() + u'/', settings));
    QVERIFY2(written, qPrintable(written.reason()));
    const QString markup = QString::fromUtf8(TestFiles::read(path("index.html")));

    const QString shown = QString::fromUtf8("&lt;script&gt;alert(1)&lt;/script&gt; Grüße 🎉");
    QVERIFY(markup.contains("<title>" + shown + "</title>"));
    QVERIFY(markup.contains("<h1 class=\"pw-heading\">" + shown + "</h1>"));
    QVERIFY(markup.contains(
            "alt=\"&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;amp;\""));
    QVERIFY(markup.contains(
            QString::fromUtf8("alt=\"Brücke &lt;b&gt;&quot;Nacht&quot;&lt;/b&gt;\"")));
    QVERIFY(markup.contains("alt=\"Bild 2\""));
    QVERIFY(markup.contains("src=\"q%22%23%27%3C0.jpg\""));
    QVERIFY(markup.contains("href=\"a%26b%3F.zip\" download"));
    // Counts the opening tag without its closing bracket, so a script tag with attributes that
    // slipped in from the heading or a description would raise the count too.
    QCOMPARE(markup.count("<script"), 1); // the gallery's own script, nothing else
    QVERIFY(!markup.contains("<b>"));
}

void TestHtmlGallery::onlyTheFirstScreenLoadsEagerly()
{
    QStringList files;
    // Three cells past the limit, so that both ways of loading occur whatever the constant is set
    // to.
    const int count = HtmlGallery::kEagerCells + 3;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("quad%1.jpg 8x8").arg(i);
    writeOutputs(m_dir->path(), files);
    const Outcome<HtmlGallery> gallery
            = HtmlGallery::collect(m_dir->path() + u'/', ConversionSettings(), nothing());
    QVERIFY(gallery);
    const QStringList cells = cellLines(gallery->markup("H"));
    QCOMPARE(cells.size(), count);
    for (int i = 0; i < count; ++i) {
        const bool eager = cells[i].contains("loading=\"eager\"");
        QVERIFY2(eager == (i < HtmlGallery::kEagerCells), qPrintable(cells[i]));
        // The quote after the number matters: without it, cell 1 would also accept the id 10.
        QVERIFY(cells[i].contains(QStringLiteral(" id=\"%1\"").arg(i)));
    }
}

void TestHtmlGallery::plantedFileUnderAGalleryNameIsReplacedNotFollowed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("planted"); // link, dangling, fifo
    // One row for each pair of gallery file and planted thing, taken from fileNames(), so a file
    // added to the gallery is tested without a change here.
    for (const QString &name : GalleryWriter::fileNames()) {
        for (const char *planted : {"link", "dangling", "fifo"})
            QTest::addRow("%s at %s", planted, qPrintable(name)) << name << QString(planted);
    }
}

void TestHtmlGallery::plantedFileUnderAGalleryNameIsReplacedNotFollowed()
{
    QFETCH(QString, name);
    QFETCH(QString, planted);
    QVERIFY(QDir().mkpath(path("web")));
    writeOutputs(path("web"), {"quad0.jpg 20x20", "big0.jpg 80x60"});
    TestFiles::write(path("precious.txt"), "precious");
    const QString plantedPath = path("web/" + name);
    // Each plant shows a different harm: writing through the first link would overwrite
    // precious.txt, writing through the dangling one would create made-elsewhere, and opening the
    // FIFO for reading would wait for a writer that does not come.
    if (planted == "link")
        QVERIFY(QFile::link(path("precious.txt"), plantedPath));
    else if (planted == "dangling")
        QVERIFY(QFile::link(path("made-elsewhere"), plantedPath));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(plantedPath).constData(), 0644), 0);

    // The heading is looked for in the planted index.html too: neither blocks nor follows.
    const Outcome<QStringList> written
            = GalleryWriter::write(path("web"), ConversionSettings(),
                                   GalleryWriter::existingHeading(path("web")), nothing());
    QVERIFY2(written, qPrintable(written.reason()));
    // The result lists the written files: page, stylesheet and script, with the one that replaced
    // the plant among them.
    QCOMPARE(written->size(), 3);
    for (const QString &file : GalleryWriter::fileNames()) {
        const QFileInfo info(path("web/" + file));
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(file));
    }
    // No row has a heading to take over, because index.html is either absent or the plant itself,
    // so the default heading stands.
    QVERIFY(TestFiles::read(path("web/index.html"))
                    .contains("<h1 class=\"pw-heading\">Bilder</h1>"));
    QCOMPARE(TestFiles::read(path("web/pixwand-galerie.css")),
             GalleryWriter::asset("pixwand-galerie.css"));
    QCOMPARE(TestFiles::read(path("precious.txt")), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(path("made-elsewhere")));
    // Nothing else in the folder: no temporary file left, no output touched.
    QCOMPARE(QDir(path("web")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"big0.jpg", "index.html", "pixwand-galerie.css", "pixwand-galerie.js",
                          "quad0.jpg"}));
}

void TestHtmlGallery::headingIsTakenFromThePageThere_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("php");
    QTest::addColumn<QString>("heading");
    // Holds characters with a meaning in HTML or in a PHP string in double quotes, and one outside
    // the 16-bit range. The row passes only if reading the heading undoes exactly what writing it
    // did.
    const QString hostile = QString::fromUtf8("<a> & \"b\" 'c' Grüße 🎉 $x \\");
    QTest::newRow("our index.html") << hostile << QString() << hostile;
    QTest::newRow("index.html before the PHP page") << "Neu"
                                                    << "Alt"
                                                    << "Neu";
    QTest::newRow("the PHP page") << QString() << hostile << hostile;
    // A PHP page still carrying its default caption counts as one without a heading, so that the
    // invitation text does not become the gallery's title.
    QTest::newRow("the PHP page's invitation")
            << QString() << QString::fromUtf16(PhpPage::kDefaultCaption) << "Bilder";
    QTest::newRow("no page") << QString() << QString() << "Bilder";
}

void TestHtmlGallery::headingIsTakenFromThePageThere()
{
    QFETCH(QString, index);
    QFETCH(QString, php);
    QFETCH(QString, heading);
    writeOutputs(m_dir->path(), {"quad0.jpg 20x20"});
    // A null string in a row means that this page is not written at all. Test with isNull(), since
    // an empty heading would be a page of its own.
    if (!index.isNull())
        QVERIFY(GalleryWriter::write(m_dir->path(), ConversionSettings(), index, nothing()));
    if (!php.isNull())
        QVERIFY(PhpPage::write(path("m_index.php"), PhpPage::fillTemplate(php, "", 1)));
    QCOMPARE(GalleryWriter::existingHeading(m_dir->path()), heading);
}

void TestHtmlGallery::galleryFilesAreOurOutputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("index.html") << "index.html" << true;
    QTest::newRow("stylesheet") << "pixwand-galerie.css" << true;
    QTest::newRow("script") << "pixwand-galerie.js" << true;
    QTest::newRow("PHP page") << "m_index.php" << true;
    // Near misses: one letter fewer, or the name without its first part. Names like these may
    // belong to the user and must not be taken for outputs.
    QTest::newRow("another page") << "index.htm" << false;
    QTest::newRow("another stylesheet") << "galerie.css" << false;
}

// Reading a picture folder leaves them out, so a gallery in the photos' folder is no photo.
void TestHtmlGallery::galleryFilesAreOurOutputs()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    // Asked of the settings themselves and of what ownOutputs() returns; both must give the same
    // answer for each name.
    QCOMPARE(ConversionSettings().isOutputName(name), ours);
    QCOMPARE(ConversionSettings().ownOutputs().isOutputName(name), ours);
}

void TestHtmlGallery::htmlModeExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stdout for 0, else on stderr

    const QStringList outputs = {"quad0.jpg 20x20", "big0.jpg 80x60"};
    // The folder is given with a slash at its end, yet the printed paths have a single one. The
    // page is printed last, after the two files it needs.
    QTest::newRow("written") << QStringList {"--heading", "Fest", "@/"} << outputs << 0
                             << "@/pixwand-galerie.css\n@/pixwand-galerie.js\n@/index.html\n";
    // Exit code 2 stands for a gallery that could not be begun, through wrong arguments,
    // unreadable settings or a folder without grid pictures; 1 stands for a failure while writing.
    QTest::newRow("no outputs") << QStringList {"@"} << QStringList {"pic0.jpg 20x20"} << 2
                                << "keine Bilder für eine Galerie";
    QTest::newRow("no folder") << QStringList {"@/fehlt"} << outputs << 2
                               << "keine Bilder für eine Galerie";
    QTest::newRow("settings that cannot be read")
            << QStringList {"--settings", "@/fehlt.ini", "@"} << outputs << 2 << "fehlt.ini";
    QTest::newRow("two folders") << QStringList {"@", "@"} << outputs << 2 << "Genau ein TARGET";
    // The slash at the end of the entry makes the test create a folder, which cannot be replaced
    // by the page.
    QTest::newRow("a folder under the page's name")
            << QStringList {"@"} << outputs + QStringList {"index.html/"} << 1
            << "index.html\" der HTML-Galerie konnte nicht geschrieben werden";
    // Other names in the settings: the default outputs are none of this gallery's.
    QTest::newRow("names of the settings")
            << QStringList {"--settings", "@/names.ini", "@"}
            << QStringList {"kachel0.jpg 20x20", "quad0.jpg 20x20"} << 0 << "@/index.html\n";
}

void TestHtmlGallery::htmlModeExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    for (const QString &file : files) {
        if (file.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path(file)));
        else
            writeOutputs(m_dir->path(), {file});
    }
    // Written for every row but used only by the one that passes it with --settings. It renames
    // the squares, so kachel0.jpg must be the grid image although quad0.jpg lies beside it.
    TestFiles::write(path("names.ini"), "[KONVERTDLG]\r\nQUAD_NAME=kachel\r\n");
    // The rows cannot name the folder themselves, because init() makes a new one for each of them.
    for (QString &argument : arguments)
        argument.replace(u'@', m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the configuration folder into the test's own, so that settings of whoever runs the
    // tests do not change the result.
    environment.insert("XDG_CONFIG_HOME", path("config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), QStringList {"html"} + arguments);
    QVERIFY(process.waitForFinished());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    said.replace(u'@', m_dir->path());
    if (exitCode == 0) {
        // Compares the end of the output, so the row with other names may give just its last line.
        QVERIFY2(out.endsWith(said), qPrintable(out));
        QVERIFY(QFileInfo(path("index.html")).isFile());
        // The first file of the row must be a grid image; the closing quote is left out of the
        // pattern. In the row with renamed squares this shows that the settings were followed.
        const QByteArray grid = "src=\"" + files[0].section(u' ', 0, 0).toUtf8();
        QVERIFY(TestFiles::read(path("index.html")).contains(grid));
    } else {
        QVERIFY2(err.contains(said), qPrintable(err));
        QVERIFY(out.isEmpty());
    }
    // Only code 2 promises that nothing was written. After code 1 the script may already be there,
    // so nothing is asked about it.
    if (exitCode == 2)
        QVERIFY(!QFileInfo::exists(path("pixwand-galerie.js")));
}

// The folder's name is bytes that are no UTF-8 ("Grüße" in Latin-1); the gallery lands in that
// very folder, and the printed path shows the bytes as replacement characters.
void TestHtmlGallery::htmlModeTakesAFolderNamedInLatin1()
{
    // The literal is split before the e because a hexadecimal escape takes in every hex digit that
    // follows: unsplit, the e would become part of the escape for the second byte.
    const QByteArray folder = QFile::encodeName(m_dir->path())
            + "/Gr\xFC\xDF"
              "e";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray square = TestPictures::jpegBytes(QSize(20, 20));
    const QByteArray squarePath = folder + "/quad0.jpg";
    // Opened with the C library, as QFile would need the name as a QString and these bytes do not
    // survive that conversion.
    FILE *file = std::fopen(squarePath.constData(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(square.constData(), 1, size_t(square.size()), file),
             size_t(square.size()));
    std::fclose(file);

    // The shell hands the raw bytes over, which a QString argument could not.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", path("config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The program becomes $0 and the parent folder $1, and printf makes the two bytes from octal:
    // 374 is FC and 337 is DF. exec puts the program in the shell's place, so output and exit code
    // are its own.
    process.start("/bin/sh",
                  {"-c", "exec \"$0\" html --heading H \"$1/$(printf 'Gr\\374\\337e')\"",
                   TestFiles::pixwandBinary(), m_dir->path()});
    QVERIFY(process.waitForFinished());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.contains(QString::fromUtf8("/Gr\uFFFD\uFFFDe/index.html\n")), qPrintable(out));
    struct stat info;
    const QByteArray index = folder + "/index.html";
    // Asks for the file by its raw bytes, and lstat() does not follow a link, so a regular file
    // must stand in that very folder.
    QCOMPARE(::lstat(index.constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
}

void TestHtmlGallery::convertModeWritesTheGalleryWithTheKeySet_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    QTest::newRow("set to 1") << "1" << true;
    QTest::newRow("set to 0") << "0" << false;
}

// The program hands the gallery to the command line's runs as to the window's.
void TestHtmlGallery::convertModeWritesTheGalleryWithTheKeySet()
{
    QFETCH(QString, value);
    QFETCH(bool, written);
    makePictures(path("photos"), 2);
    // Switches the archive off, which this test does not need, and says nothing about the gallery:
    // that key comes from --set alone.
    TestFiles::write(path("settings.ini"), "[KONVERTDLG]\r\nCHECK_ZIP=0\r\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", path("config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(),
                  {"convert", "--settings", path("settings.ini"), "--set", "HTML_GALERIE=" + value,
                   "--existing", "keep", "--target", path("web"), path("photos")});
    // A real conversion may take longer than the 30 seconds waitForFinished() allows by default.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(QFileInfo::exists(path("web/index.html")), written);
    QCOMPARE(QFileInfo::exists(path("web/pixwand-galerie.css")), written);
    if (written)
        QCOMPARE(cellLines(QString::fromUtf8(TestFiles::read(path("web/index.html")))).size(), 2);
}

void TestHtmlGallery::runWritesTheGalleryOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("blocked"); // a folder stands under index.html
    QTest::newRow("asked") << true << false;
    QTest::newRow("not asked") << false << false;
    QTest::newRow("asked, index.html cannot be written") << true << true;
}

// The descriptions come from the sources' copies; the heading from the gallery there.
void TestHtmlGallery::runWritesTheGalleryOnlyWhenAsked()
{
    QFETCH(bool, asked);
    QFETCH(bool, blocked);
    const QStringList sources = makePictures(path("photos"), 3);
    // Only the second source gets a description, so it must turn up in cell 1 and the cell after
    // it must fall back to its number. This also shows that descriptions and pictures keep the
    // same order.
    TestFiles::write(
            sources[1],
            MetadataFixtures::withTags(TestFiles::read(sources[1]),
                                       {{"Exif.Image.ImageDescription", "Hafen bei Nacht"}}));
    const QString target = path("web");
    QVERIFY(QDir().mkpath(target));
    if (blocked)
        QVERIFY(QDir().mkpath(target + "/index.html"));
    PictureList list;
    QVERIFY(load(list, sources));
    ConversionSettings settings = settingsInto(target, QString());
    settings[Kind::Archive].enabled = false;
    settings.htmlGallery = asked;

    ConversionRun run;
    // The end step has to be set, and the recorder and the spy connected, before runToEnd() starts
    // the run; signals sent earlier would be missed.
    run.setEndStep(&GalleryWriter::writeAtRunEnd);
    Recorder recorder(run);
    QSignalSpy failed(&run, &ConversionRun::endStepFailed);
    QVERIFY(runToEnd(run, recorder, list, settings));
    // A failed end step makes the whole run count as not successful, even though the pictures were
    // converted.
    QCOMPARE(recorder.allOk, !blocked);
    QCOMPARE(failed.size(), blocked ? 1 : 0);
    if (blocked) {
        QVERIFY2(failed[0][0].toString().contains("index.html"),
                 qPrintable(failed[0][0].toString()));
        // The run keeps the text it sent with the signal, so it can still be asked for after the
        // end. The folder that was in the way must stand untouched.
        QCOMPARE(run.endStepFailure(), failed[0][0].toString());
        QVERIFY(QFileInfo(target + "/index.html").isDir());
        return;
    }
    QCOMPARE(QFileInfo::exists(target + "/index.html"), asked);
    QCOMPARE(QFileInfo::exists(target + "/pixwand-galerie.js"), asked);
    if (!asked)
        return;
    const QString markup = QString::fromUtf8(TestFiles::read(target + "/index.html"));
    QCOMPARE(cellLines(markup).size(), 3);
    QVERIFY(markup.contains("<h1 class=\"pw-heading\">Bilder</h1>"));
    QVERIFY(cellLines(markup)[1].contains("alt=\"Hafen bei Nacht\""));
    QVERIFY(cellLines(markup)[2].contains("alt=\"Bild 2\""));
}

// Starts a QCoreApplication without a GUI, so these tests need no display or platform plugin.
QTEST_GUILESS_MAIN(TestHtmlGallery)
#include "tst_htmlgallery.moc"
