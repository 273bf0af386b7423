/*
 * Checks PhpPage piece by piece and then through the finished program. fillTemplate() builds the
 * page text, write() encodes and stores it, replaceCaption() changes the heading inside it and
 * readCaption() gets the heading back from the file; expectedPage() spells out the same page by
 * hand as bytes. One table of difficult headings, hostileHeadings(), feeds the tests for typing,
 * for reading back and for running the page in PHP. The command-line tests start the program as a
 * child process and judge it by exit code, output and files. init() empties the temporary folder
 * before each row, so no row sees the files of another.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "gallery/PhpPage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QString kDefaultCaption = QString::fromUtf16(PhpPage::kDefaultCaption);

// The page as the web site expects it, spelled out byte for byte in Windows-1252.
QByteArray expectedPage(const QByteArray &heading, const QByteArray &zip, int count)
{
    // Heading and archive name go in as they come, so callers pass them already encoded and
    // escaped. Literals break off after a hex escape when the next letter is a hex digit: "\xDCb"
    // would be read as one number, while "\xE4n" needs no break.
    return QByteArray("<?php\r\n"
                      "/* ----------------------- Fotos ----------------*/\r\n"
                      "include(\"$_SERVER[DOCUMENT_ROOT]/stats/counter.php\");\r\n"
                      "\r\n"
                      "/* Diese Dateien in das Foto-Verzeichnis kopieren und diese  Zeilen "
                      "\xE4ndern */\r\n"
                      "$ueberschrift = \"")
            + heading
            + "\";\t\t\t/* \xDC"
              "berschrift \xFC"
              "ber die quadratischen Fotos */\r\n"
              "$directory = \"./\";\t\t\t/* Verzeichnis der Fotos */\r\n"
              "$zip_datei = \""
            + zip
            + "\";\t\t/* steht im $directory - Verzeichnis,  wenn leer, so ohne ZIP-Datei */\r\n"
              "$titel_datei = \"\";\t\t\t/* steht im $directory - Verzeichnis, Bilduntertitel, "
              "wenn leer, so ohne Bilduntertitel */\r\n"
              "$anzahl_fotos = "
            + QByteArray::number(count)
            + ";\t\t/* Anzahl der Fotos */\r\n"
              "\r\n"
              "include \"../site_menu_inc.php\";\r\n"
              "$bResponsive=false;\t\t/* wenn false, so Men\xFC wird beim Fenstervergr\xF6\xDF"
              "ern nicht eingeblendet, Standard ist true */\r\n"
              "include_once \"$_SERVER[DOCUMENT_ROOT]/lib/gallery/gallery_inc.php\";\r\n"
              "?>\r\n"
              "\r\n";
}

// PhpPage's default heading, written out by hand as bytes, so that an encoding fault cannot sit on
// both sides of a comparison.
const QByteArray kDefaultCaptionBytes("Hier Bild\xFC"
                                      "berschrift eintragen");

// Numbers run from 1: "orgpic" and 3 give orgpic1.jpg, orgpic2.jpg and orgpic3.jpg.
QStringList originalFiles(const QString &stem, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << stem + QString::number(i) + ".jpg";
    return names;
}

} // namespace

// The gallery page: template, counting, caption rule, encoding, writing, the command line.
class TestPhpPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void writesTheDefaultPage_data();
    void writesTheDefaultPage();
    void encodesInWindows1252_data();
    void encodesInWindows1252();
    void headingOutsideTheCodePageBecomesCharacterReferences_data();
    void headingOutsideTheCodePageBecomesCharacterReferences();
    void replacesAPageWholeWhateverItsLength();
    void failedWriteKeepsTheOldPageAndNamesTheCause_data();
    void failedWriteKeepsTheOldPageAndNamesTheCause();
    void mapsErrnoToOurMessages_data();
    void mapsErrnoToOurMessages();

    void captionRuleOnHandEditedPages_data();
    void captionRuleOnHandEditedPages();
    void typedHeadingGivesTheFilledPage_data();
    void typedHeadingGivesTheFilledPage();
    void writtenHeadingIsReadBack_data();
    void writtenHeadingIsReadBack();
    void readsTheHeadingOfThePageInTheFolder_data();
    void readsTheHeadingOfThePageInTheFolder();
    void phpRunsThePageAndShowsTheHeading_data();
    void phpRunsThePageAndShowsTheHeading();

    void makesThePageFolder_data();
    void makesThePageFolder();

    void phpModeWritesTheDialogsPage();
    void phpModeReadsTheUsersSettingsFile();
    void phpModeRejectsWrongArguments_data();
    void phpModeRejectsWrongArguments();
    void phpModeReportsAFailedWrite();

private:
    QString path(const QString &relative) const { return m_dir.path() + '/' + relative; }
    // Not a slot, so Qt Test does not take it for a test; three of the _data functions call it.
    void hostileHeadings();
    QTemporaryDir m_dir;
};

// removeRecursively() takes the folder away too, so it is made anew. A file left from another row
// would falsify the counts of originals.
void TestPhpPage::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TestPhpPage::writesTheDefaultPage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("originalStem");
    QTest::addColumn<QString>("zipName");
    QTest::addColumn<QByteArray>("expectedZip");
    QTest::addColumn<int>("expectedCount");

    // JPEG files with other stems, which count only when the stem is empty.
    const QStringList otherKinds = {"big1.jpg", "pic1.jpg", "tn1.jpg", "quad1.jpg", "quad2.jpg"};
    QTest::newRow("25 ORG and the archive")
            << originalFiles("orgpic", 25) + QStringList {"fotos.zip"} << "orgpic"
            << "fotos.zip" << QByteArray("fotos.zip") << 25;
    QTest::newRow("archive missing") << originalFiles("orgpic", 25) << "orgpic"
                                     << "fotos.zip" << QByteArray() << 25;
    // An archive lies in the folder, but not under the name asked for. The page names none rather
    // than taking the one it finds.
    QTest::newRow("archive of another name")
            << originalFiles("orgpic", 2) + QStringList {"fotos.zip"} << "orgpic"
            << "bilder.zip" << QByteArray() << 2;
    // Archive and count do not depend on each other: the page may name an archive and still say 0
    // photos.
    QTest::newRow("no ORG file") << otherKinds + QStringList {"fotos.zip"} << "orgpic"
                                 << "fotos.zip" << QByteArray("fotos.zip") << 0;
    // The count is 4: orgpic1 to orgpic3 and ORGPIC6.JPG, since upper and lower case make no
    // difference. The subfolder, .png, .jpeg and a name that merely contains the stem stay out.
    QTest::newRow("only the ORG files directly in the folder") << originalFiles("orgpic", 3)
                    + otherKinds
                    + QStringList {"sub/orgpic9.jpg", "orgpic4.png", "orgpic5.jpeg", "ORGPIC6.JPG",
                                   "xorgpic7.jpg"} << "orgpic"
                                                               << "fotos.zip" << QByteArray() << 4;
    // Three originals and five other JPEG files make 8. The subfolder and the .png do not count
    // here either.
    QTest::newRow("empty stem counts every JPEG")
            << originalFiles("orgpic", 3) + otherKinds + QStringList {"sub/a.jpg", "b.png"} << ""
            << "fotos.zip" << QByteArray() << 8;
}

void TestPhpPage::writesTheDefaultPage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, originalStem);
    QFETCH(QString, zipName);
    QFETCH(QByteArray, expectedZip);
    QFETCH(int, expectedCount);
    for (const QString &name : files)
        TestFiles::write(path(name));
    // The name begins with the stem and ends in .jpg, so it can be told from a picture only by its
    // type.
    QDir().mkpath(path("orgpicfolder.jpg")); // a folder is no picture

    const QString folder = m_dir.path() + '/';
    // fillTemplate() gets no folder, so what depends on the disk is looked up first: the archive
    // name, empty if there is no such file, and the number of originals.
    const QString page
            = PhpPage::fillTemplate(kDefaultCaption, PhpPage::existingZipName(folder, zipName),
                                    PhpPage::countOriginals(folder, originalStem));
    QVERIFY(PhpPage::write(folder + "m_index.php", page));

    const QByteArray written = TestFiles::read(path("m_index.php"));
    QCOMPARE(written, expectedPage(kDefaultCaptionBytes, expectedZip, expectedCount));
    const QList<QByteArray> lines = written.split('\n');
    QCOMPARE(lines.size(), 17); // 16 lines, each ending in CR LF, nothing after the last
    // Indexes start at 0, so this is the sixth line. The split is at LF alone, which leaves the CR
    // at the end of each piece.
    QCOMPARE(lines[5],
             "$ueberschrift = \"" + kDefaultCaptionBytes
                     + "\";\t\t\t/* \xDC"
                       "berschrift \xFC"
                       "ber die quadratischen "
                       "Fotos */\r");
    QVERIFY(lines[7].startsWith(QByteArray("$zip_datei = \"" + expectedZip + "\";\t\t/*")));
    QVERIFY(lines[9].startsWith(
            QByteArray("$anzahl_fotos = " + QByteArray::number(expectedCount) + ";\t\t/* Anzahl")));
    QVERIFY(written.endsWith("?>\r\n\r\n"));
}

void TestPhpPage::encodesInWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "abc \t\r\n\"$\\" << QByteArray("abc \t\r\n\"$\\");
    QTest::newRow("umlaut") << QString::fromUtf8("ü") << QByteArray("\xFC");
    QTest::newRow("German text") << QString::fromUtf8("Grüße aus Köln")
                                 << QByteArray("Gr\xFC\xDF"
                                               "e aus K\xF6ln");
    // Here Windows-1252 differs from Latin-1: the euro sign U+20AC is byte 0x80, the dash U+2013
    // is 0x96, and the two quotes are 0x84 and 0x93. A plain toLatin1() would lose all four.
    QTest::newRow("euro and dash, the upper part of the code page")
            << QString::fromUtf8("5 € – „x“") << QByteArray("5 \x80 \x96 \x84x\x93");
    QTest::newRow("outside the code page") << QString::fromUtf8("aāb") << QByteArray("a?b");
    QTest::newRow("Greek") << QString::fromUtf8("Ελλάδα") << QByteArray("??????");
    // The emoji takes two UTF-16 units but gives one '?', not two.
    QTest::newRow("emoji is one character") << QString::fromUtf8("a😀b") << QByteArray("a?b");
    // Half a pair gives one '?' and must not swallow the character after it. In the next row
    // nothing follows, so the encoder may not read past the end.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("?x");
    QTest::newRow("lone surrogate at the end") << "x" + QString(QChar(0xDC00)) << QByteArray("x?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestPhpPage::encodesInWindows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(PhpPage::encodeWindows1252(text), bytes);
}

// The heading keeps what the code page holds; anything else becomes a character reference,
// so the page shows it instead of '?'.
void TestPhpPage::headingOutsideTheCodePageBecomesCharacterReferences_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("written");
    // All of these are in the code page, so the heading comes back unchanged.
    QTest::newRow("umlauts and euro")
            << QString::fromUtf8("Grüße – 5 €") << QString::fromUtf8("Grüße – 5 €");
    // One reference stands for the whole character, not for each UTF-16 half: U+1F3D6 is 127958 in
    // decimal.
    QTest::newRow("emoji") << QString::fromUtf8("Strand 🏖 2024") << "Strand &#127958; 2024";
    QTest::newRow("Greek") << QString::fromUtf8("Ελλάδα") << "&#917;&#955;&#955;&#940;&#948;&#945;";
    // Half a pair is no character and has no number to refer to, so it is left in the text and
    // turns into '?' when the page is encoded.
    QTest::newRow("lone surrogate stays '?'") << QString(QChar(0xD800)) << QString(QChar(0xD800));
}

void TestPhpPage::headingOutsideTheCodePageBecomesCharacterReferences()
{
    QFETCH(QString, heading);
    QFETCH(QString, written);
    QCOMPARE(PhpPage::withCharacterReferences(heading), written);
    // A heading fits exactly when no reference was needed. By that rule the lone surrogate fits as
    // well, although it is written as '?'.
    QCOMPARE(PhpPage::fitsWindows1252(heading), heading == written);
    QVERIFY(PhpPage::fillTemplate(heading, "fotos.zip", 1)
                    .contains("$ueberschrift = \"" + written + "\";"));
}

void TestPhpPage::replacesAPageWholeWhateverItsLength()
{
    const QString file = path("m_index.php");
    // Each ü is one byte in Windows-1252, so the file is 4000 bytes longer than the page with an
    // empty heading. In UTF-8 it would be 8000.
    const QString longPage = PhpPage::fillTemplate(QString(4000, u'ü'), "fotos.zip", 3);
    QVERIFY(PhpPage::write(file, longPage));
    const QByteArray written = TestFiles::read(file);
    QCOMPARE(written.size(), 4000 + expectedPage({}, "fotos.zip", 3).size());
    QCOMPARE(written, expectedPage(QByteArray(4000, '\xFC'), "fotos.zip", 3));

    // Much shorter than the page before it; writing over the old bytes without cutting the file
    // would leave the rest of them behind.
    const QString shortPage = "<?php $a = \"k\"; ?>\r\n";
    QVERIFY(PhpPage::write(file, shortPage));
    QCOMPARE(TestFiles::read(file), shortPage.toLatin1());
    // Hidden files are listed too, so a temporary file left beside the page would show.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"m_index.php"});
}

void TestPhpPage::failedWriteKeepsTheOldPageAndNamesTheCause_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("fullDisk");
    // %1 stands for the full path of the target, which is filled in by the test.
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder")
            << "missing/m_index.php" << false << "%1 enthält eine falsche Pfadangabe.";
    // With an empty name the path is that of the test folder with its closing slash.
    QTest::newRow("empty file name names the folder")
            << "" << false << "%1 enthält eine falsche Pfadangabe.";
    // This folder exists, so the target is there but cannot be replaced by a file. The user gets
    // the same message as for a wrong path.
    QTest::newRow("file name of a subfolder")
            << "sub" << false << "%1 enthält eine falsche Pfadangabe.";
    // A file size limit plays the full disk: 1000 is allowed, and the heading alone has 3000
    // characters.
    QTest::newRow("full disk") << "m_index.php" << true
                               << "Beim Zugriff auf %1 wurde ein voller Datenträger gemeldet.";
}

void TestPhpPage::failedWriteKeepsTheOldPageAndNamesTheCause()
{
    QFETCH(QString, relative);
    QFETCH(bool, fullDisk);
    QFETCH(QString, message);
    QDir().mkpath(path("sub"));
    const QByteArray oldPage("<?php /* old */ ?>\r\n");
    TestFiles::write(path("m_index.php"), oldPage);
    const QString file = path(relative);

    Outcome<void> result;
    {
        // The limit exists only in the row that asks for it. Its block ends right after the write,
        // so the limit is gone before the checks; the result is declared outside to outlive it.
        std::optional<FileSizeLimit> limit;
        if (fullDisk)
            limit.emplace(1000);
        result = PhpPage::write(file, PhpPage::fillTemplate(QString(3000, u'x'), {}, 0));
    }
    QVERIFY(!result);
    // The message made from the stored error number and the one the result carries must be the
    // same.
    QCOMPARE(PhpPage::writeErrorMessage(result.problem().error, file), message.arg(file));
    QCOMPARE(result.reason(), message.arg(file));
    // A write that emptied the file before it failed would lose the user's page. The target is
    // another path in three of the rows, and there too the old page must stay as it was.
    QCOMPARE(TestFiles::read(path("m_index.php")), oldPage);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"m_index.php"});
}

void TestPhpPage::mapsErrnoToOurMessages_data()
{
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<QString>("message");
    QTest::newRow("access") << QList<int> {EACCES, EPERM, EROFS}
                            << "Zugriff auf /w/m_index.php wurde verweigert.";
    QTest::newRow("path") << QList<int> {ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG}
                          << "/w/m_index.php enthält eine falsche Pfadangabe.";
    QTest::newRow("sharing") << QList<int> {ETXTBSY, EBUSY}
                             << "Freigabeverletzung beim Zugriff auf /w/m_index.php.";
    // A used-up quota and a file beyond the allowed size leave the user in the same position as a
    // full disk, so they share its message.
    QTest::newRow("disk full") << QList<int> {
            ENOSPC, EDQUOT,
            EFBIG} << "Beim Zugriff auf /w/m_index.php wurde ein voller Datenträger gemeldet.";
    // 0 is no error number, yet it still gives a message and not an empty text.
    QTest::newRow("anything else")
            << QList<int> {EIO, 0}
            << "Beim Zugriff auf /w/m_index.php ist ein unbekannter Fehler aufgetreten.";
}

void TestPhpPage::mapsErrnoToOurMessages()
{
    QFETCH(QList<int>, errors);
    QFETCH(QString, message);
    for (int error : errors)
        QCOMPARE(PhpPage::writeErrorMessage(error, "/w/m_index.php"), message);
}

void TestPhpPage::captionRuleOnHandEditedPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");

    // The edits lie before and behind the heading, and the expected page differs from the edited
    // one in the quoted value alone. "Neu $x" goes in as "Neu \$x".
    const QString filled = PhpPage::fillTemplate("Alt", "fotos.zip", 7);
    QString handEdited = filled;
    handEdited.replace("$anzahl_fotos = 7;", "$anzahl_fotos = 12; // von Hand");
    handEdited.prepend("<!-- oben -->\r\n");
    QString handEditedExpected = handEdited;
    handEditedExpected.replace("\"Alt\"", "\"Neu \\$x\"");

    QTest::newRow("the template") << filled << "Neu"
                                  << PhpPage::fillTemplate("Neu", "fotos.zip", 7);
    QTest::newRow("hand edits stay") << handEdited << "Neu $x" << handEditedExpected;
    QTest::newRow("empty heading") << filled << "" << PhpPage::fillTemplate("", "fotos.zip", 7);
    // Where the rule finds no place for the heading, it gives the page back unchanged; this row
    // and the three after it show the cases.
    QTest::newRow("no name") << "<?php $titel = \"a\";"
                             << "Neu"
                             << "<?php $titel = \"a\";";
    // PHP variable names depend on case, so this is another variable.
    QTest::newRow("name in other case") << "$Ueberschrift = \"a\";"
                                        << "Neu"
                                        << "$Ueberschrift = \"a\";";
    // The double quotes before the name do not count, and a value in single quotes is not taken
    // for the heading.
    QTest::newRow("no quotes after the name") << "$a = \"x\"; $ueberschrift = 'a';"
                                              << "Neu"
                                              << "$a = \"x\"; $ueberschrift = 'a';";
    // Without a closing quote the end of the value is unknown, and replacing up to the end of the
    // page would destroy the rest.
    QTest::newRow("only one quote after the name") << "$ueberschrift = \"a;"
                                                   << "Neu"
                                                   << "$ueberschrift = \"a;";
    QTest::newRow("the first name only") << "$ueberschrift = \"a\"; $ueberschrift = \"b\";"
                                         << "N"
                                         << "$ueberschrift = \"N\"; $ueberschrift = \"b\";";
    // Spaces and line breaks between the name and its value are passed over and kept.
    QTest::newRow("quote on a later line") << "$ueberschrift =\r\n  \"a\";"
                                           << "N"
                                           << "$ueberschrift =\r\n  \"N\";";
    // The quote after the backslash belongs to the value, which ends behind b. Stopping at the
    // first quote would leave b"; in the page.
    QTest::newRow("escaped quote inside the value") << "$ueberschrift = \"a\\\"b\"; $x = \"c\";"
                                                    << "N"
                                                    << "$ueberschrift = \"N\"; $x = \"c\";";
    // The two backslashes form a pair, so the quote behind them ends the value. Looking only at
    // the character before the quote would run on to the quote that opens "c".
    QTest::newRow("escaped backslash before the end") << "$ueberschrift = \"a\\\\\"; $x = \"c\";"
                                                      << "N"
                                                      << "$ueberschrift = \"N\"; $x = \"c\";";
    QTest::newRow("heading with quote is escaped") << "$ueberschrift = \"a\";"
                                                   << "\"x\""
                                                   << "$ueberschrift = \"\\\"x\\\"\";";
}

void TestPhpPage::captionRuleOnHandEditedPages()
{
    QFETCH(QString, page);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(PhpPage::replaceCaption(page, caption), expected);
}

void TestPhpPage::hostileHeadings()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("zipName");
    const QString zip = "fotos.zip";
    QTest::newRow("plain") << "Urlaub 2024" << zip;
    QTest::newRow("empty") << "" << zip;
    QTest::newRow("umlauts and euro") << QString::fromUtf8("Grüße aus Köln – 5 €") << zip;
    QTest::newRow("outside the code page") << QString::fromUtf8("Ελλάδα 😀") << zip;
    QTest::newRow("double quotes") << "Er sagte \"Hallo\"" << zip;
    // Unescaped, the first quote would end the string and the rest would run as PHP. The test that
    // runs the page looks for the file this would create.
    QTest::newRow("breaking out") << "\"; file_put_contents('pwned', 1); $x = \"" << zip;
    QTest::newRow("single quotes") << "it's 'fine'" << zip;
    // Left as it is, the last backslash would escape the closing quote and the string would not
    // end there.
    QTest::newRow("backslash at the end") << "C:\\Bilder\\" << zip;
    QTest::newRow("only a backslash") << "\\" << zip;
    QTest::newRow("backslash before quote") << "a\\\"b\\\\\"c" << zip;
    // Each backslash has to be doubled in the page, or PHP would turn \n, \x41 and the like into
    // other characters.
    QTest::newRow("escape sequences") << "\\n\\t\\x41\\u{41}\\101\\e\\$" << zip;
    // Inside double quotes PHP puts in the value of a variable, so every dollar sign has to be
    // escaped to reach the reader as typed.
    QTest::newRow("variables") << "$ueberschrift $directory $_SERVER[x] $" << zip;
    QTest::newRow("complex syntax") << "{$x} ${x} {${'x'}} {$_SERVER['a']}" << zip;
    QTest::newRow("closing tag") << "Ende ?> <?php echo 1; ?>" << zip;
    QTest::newRow("opening tag") << "<?php phpinfo(); <?= 1 ?>" << zip;
    // A template filled by repeated QString::arg() calls would take the %1 in a heading for its
    // own placeholder.
    QTest::newRow("percent") << "100% %s %d %1" << zip;
    QTest::newRow("comment") << "/* */ // # */" << zip;
    // The heading is harmless here; the archive name goes into a PHP string as well and needs the
    // same escaping.
    QTest::newRow("hostile archive name") << "x"
                                          << "a\"$b\\{$c}.zip";
}

void TestPhpPage::typedHeadingGivesTheFilledPage_data()
{
    hostileHeadings();
}

// Key by key the heading follows into the page and must end as the filled template: the rule
// finds the end of the value behind everything typed so far. Deleting it again key by key
// must leave the empty value.
void TestPhpPage::typedHeadingGivesTheFilledPage()
{
    QFETCH(QString, heading);
    QFETCH(QString, zipName);
    QString page = PhpPage::fillTemplate(kDefaultCaption, zipName, 5);
    // Starts with the empty heading and ends with the whole one, each step working on the page the
    // last one left. A cut can fall inside an emoji: the first 8 units of "Ελλάδα 😀" end in half a
    // pair, which the next step must replace cleanly.
    for (qsizetype typed = 0; typed <= heading.size(); ++typed)
        page = PhpPage::replaceCaption(page, heading.left(typed));
    QCOMPARE(page, PhpPage::fillTemplate(heading, zipName, 5));
    // The first round puts the full heading in once more, which must change nothing.
    for (qsizetype kept = heading.size(); kept >= 0; --kept)
        page = PhpPage::replaceCaption(page, heading.left(kept));
    QCOMPARE(page, PhpPage::fillTemplate("", zipName, 5));
}

void TestPhpPage::writtenHeadingIsReadBack_data()
{
    hostileHeadings();
}

// Whatever heading a page was written with, the dialog opened on its folder starts with it.
void TestPhpPage::writtenHeadingIsReadBack()
{
    QFETCH(QString, heading);
    QFETCH(QString, zipName);
    // The heading leaves here escaped and with character references, and both must be undone to
    // get the typed text back.
    QVERIFY(PhpPage::write(path("m_index.php"), PhpPage::fillTemplate(heading, zipName, 3)));
    // Given the folder with its closing slash; the page's file name is added by readCaption()
    // itself.
    const std::optional<QString> read = PhpPage::readCaption(m_dir.path() + '/');
    QVERIFY(read.has_value());
    QCOMPARE(*read, heading);
}

// What stands under the page's name decides; anything that is no page of one heading gives
// nothing, so the dialog takes the template's heading, and nothing there may hold it up.
void TestPhpPage::readsTheHeadingOfThePageInTheFolder_data()
{
    QTest::addColumn<QString>("planted"); // file, link, fifo, folder, none
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("heading");
    // A complete small page is put together as head, heading and tail; the rows change or leave
    // out one of these.
    const QByteArray head = "<?php\r\n$ueberschrift = \"";
    const QByteArray tail = "\";\t/* \xDC"
                            "berschrift */\r\n$zip_datei = \"\";\r\n?>\r\n";
    QTest::newRow("no page") << "none" << QByteArray() << false << QString();
    QTest::newRow("heading") << "file" << head + "Sommer 2024" + tail << true << "Sommer 2024";
    // The three escapes of a written page are undone: \" gives a quote, \$ a dollar sign, and two
    // backslashes give one.
    QTest::newRow("escaped quotes, dollar, backslash")
            << "file" << head + "Er sagte \\\"Hallo\\\" \\$x C:\\\\" + tail << true
            << "Er sagte \"Hallo\" $x C:\\";
    // A backslash before n is no such escape, so both characters come back as they stand in the
    // file.
    QTest::newRow("a backslash PHP keeps") << "file" << head + "a\\nb" + tail << true << "a\\nb";
    QTest::newRow("Windows-1252 bytes") << "file"
                                        << head
                    + "Gr\xFC\xDF"
                      "e \x80 5"
                    + tail << true << QString::fromUtf8("Grüße € 5");
    // A reference is resolved only where a page would have been written with one. 65 is "A", which
    // the code page holds, 0 is no usable character, and 9999999 lies above the last one, 1114111;
    // these three stay as text.
    QTest::newRow("character references")
            << "file" << head + "&#917;&#955; &#128512; &#65; &#0; &#9999999;" + tail << true
            << QString::fromUtf8("Ελ 😀 &#65; &#0; &#9999999;");
    // The lengths 10 and 3 are given because the literals hold a zero byte, which would otherwise
    // end them. head.mid(6) drops "<?php" and the CR, since the opening tag is already in the
    // first part. Bytes without a meaning in the code page must not spoil the heading between
    // them.
    QTest::newRow("odd bytes around the heading") << "file"
                                                  << QByteArray("\xFF\xFE\x00\x81<?php ", 10)
                    + head.mid(6) + "Strand" + tail + QByteArray("\x00\x9D\xFF", 3)
                                                  << true << "Strand";
    // A control character, like the line break in the next row, makes the whole heading void; it
    // is not just left out.
    QTest::newRow("a control byte in the heading")
            << "file" << head + "Strand\x1B[2J" + tail << false << QString();
    QTest::newRow("heading over two lines")
            << "file" << head + "erste\r\nzweite" + tail << false << QString();
    QTest::newRow("no closing quote") << "file" << head + "offen" << false << QString();
    QTest::newRow("no heading at all")
            << "file" << QByteArray("<?php echo 1; ?>") << false << QString();
    // The page itself is complete; the spaces behind it alone push it over the limit.
    QTest::newRow("bigger than a page")
            << "file" << head + "Riesig" + tail + QByteArray(PhpPage::kMaxPageBytes, ' ') << false
            << QString();
    // The file behind the link is a good page, so it is the link itself that is refused.
    QTest::newRow("link to a page") << "link" << head + "Verlinkt" + tail << false << QString();
    QTest::newRow("fifo") << "fifo" << QByteArray() << false << QString();
    QTest::newRow("folder") << "folder" << QByteArray() << false << QString();
}

void TestPhpPage::readsTheHeadingOfThePageInTheFolder()
{
    QFETCH(QString, planted);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QFETCH(QString, heading);
    const QString page = path("album/m_index.php");
    QVERIFY(QDir().mkpath(path("album")));
    if (planted == "file") {
        TestFiles::write(page, bytes);
    } else if (planted == "link") {
        // The target lies outside the folder that is read, under another name.
        TestFiles::write(path("elsewhere.php"), bytes);
        QVERIFY(QFile::link(path("elsewhere.php"), page));
    } else if (planted == "fifo") {
        // No one writes to this pipe, so simply opening it for reading would wait for ever and
        // hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
    } else if (planted == "folder") {
        QVERIFY(QDir().mkpath(page));
    }
    const std::optional<QString> read = PhpPage::readCaption(path("album/"));
    QCOMPARE(read.has_value(), found);
    // The comparison before this one leaves the test on a mismatch, so the optional holds a value
    // whenever it is dereferenced.
    if (found)
        QCOMPARE(*read, heading);
}

void TestPhpPage::phpRunsThePageAndShowsTheHeading_data()
{
    hostileHeadings();
}

// The site's own code is stubbed: it records the page's variables as PHP sees them.
void TestPhpPage::phpRunsThePageAndShowsTheHeading()
{
    // Without an interpreter the test is skipped and does not fail.
    const QString php = QStandardPaths::findExecutable("php");
    if (php.isEmpty())
        QSKIP("php is not installed (Debian package php-cli)");
    QFETCH(QString, heading);
    QFETCH(QString, zipName);
    const QString root = path("docroot");
    // Laid out as the page's includes expect: two paths start at the document root, and
    // "../site_menu_inc.php" is one level above the album, which is the root again.
    TestFiles::write(root + "/stats/counter.php", "<?php\n");
    TestFiles::write(root + "/site_menu_inc.php", "<?php\n");
    // Heading and archive name go to files as raw bytes. The echo that follows shows that the page
    // got as far as its last include with its other variables set.
    TestFiles::write(root + "/lib/gallery/gallery_inc.php",
                     "<?php\n"
                     "file_put_contents(__DIR__ . '/heading.bin', $ueberschrift);\n"
                     "file_put_contents(__DIR__ . '/zip.bin', $zip_datei);\n"
                     "echo 'gallery ', $anzahl_fotos, ' ', $directory;\n");
    // On the command line no web server sets the document root, so a small script that runs before
    // the page does it.
    const QString prepend = path("prepend.php");
    TestFiles::write(prepend, "<?php $_SERVER['DOCUMENT_ROOT'] = '" + root.toUtf8() + "';\n");
    const QString pageFile = root + "/album/m_index.php";
    QDir().mkpath(root + "/album");
    QVERIFY(PhpPage::write(pageFile, PhpPage::fillTemplate(heading, zipName, 9)));

    QProcess lint;
    // -n leaves out the machine's php.ini, so its settings cannot change the result; -l only
    // checks the syntax.
    lint.start(php, {"-n", "-l", pageFile});
    QVERIFY(lint.waitForFinished());
    QVERIFY2(lint.exitCode() == 0, lint.readAll().constData());

    QProcess run;
    // The page's relative paths, and a file that a broken-out heading would write, are resolved
    // from here.
    run.setWorkingDirectory(root + "/album");
    // Every notice is switched on and sent to the error stream. If a $x from the heading were
    // taken for a variable, the warning about it would fail the check for empty errors below.
    run.start(php,
              {"-n", "-d", "auto_prepend_file=" + prepend, "-d", "display_errors=stderr", "-d",
               "error_reporting=-1", "m_index.php"});
    QVERIFY(run.waitForFinished());
    const QByteArray errors = run.readAllStandardError();
    QVERIFY2(run.exitCode() == 0 && errors.isEmpty(), errors.constData());
    // The page ends in two line breaks after the closing tag. PHP swallows the first one and
    // prints the second, hence the CR LF.
    QCOMPARE(run.readAllStandardOutput(), QByteArray("gallery 9 ./\r\n"));
    // What the code page cannot hold arrives as character references the browser shows.
    QCOMPARE(TestFiles::read(root + "/lib/gallery/heading.bin"),
             PhpPage::encodeWindows1252(PhpPage::withCharacterReferences(heading)));
    QCOMPARE(TestFiles::read(root + "/lib/gallery/zip.bin"), PhpPage::encodeWindows1252(zipName));
    QVERIFY(!QFileInfo::exists(root + "/album/pwned"));
}

void TestPhpPage::makesThePageFolder_data()
{
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("expectedFolder");
    QTest::addColumn<QString>("message");
    // Whether a folder is there afterwards, apart from whether there was a message.
    QTest::addColumn<bool>("folderExists");
    // '@' stands for the test's folder.
    QTest::newRow("empty") << ""
                           << ""
                           << "Kein Zielverzeichnis angegeben." << false;
    QTest::newRow("new folder gets its slash") << "@new"
                                               << "@new/"
                                               << "" << true;
    QTest::newRow("existing folder with slash") << "@old/"
                                                << "@old/"
                                                << "" << true;
    // "missing" does not exist, and the call makes no chain of folders. The path comes back all
    // the same, with its slash, while the message names the folder as it was given.
    QTest::newRow("only the last level is made")
            << "@missing/new"
            << "@missing/new/"
            << "Verzeichnis: @missing/new kann nicht angelegt werden." << false;
    // Something of that name is there already, so nothing is made and no message comes from here,
    // although the path is no folder.
    QTest::newRow("a file of that name") << "@file"
                                         << "@file/"
                                         << "" << false;
}

void TestPhpPage::makesThePageFolder()
{
    QFETCH(QString, folderText);
    QFETCH(QString, expectedFolder);
    QFETCH(QString, message);
    QFETCH(bool, folderExists);
    const QString base = m_dir.path() + '/';
    QDir().mkpath(path("old"));
    TestFiles::write(path("file"));
    // The rows are set up with a sign in place of the path, which is put in for input and
    // expectations alike.
    folderText.replace('@', base);
    expectedFolder.replace('@', base);
    message.replace('@', base);

    // There are two ways to get a message. Without a target the outcome itself is a failure and
    // has no path; when the folder could not be made, the outcome succeeds and carries the message
    // in notMade beside the path.
    const Outcome<PhpPage::PageFolder> folder = PhpPage::makePageFolder(folderText);
    QStringList messages;
    if (!folder)
        messages << folder.problem().text();
    else if (folder->notMade)
        messages << folder->notMade->text();
    QCOMPARE(folder ? folder->path : QString(), expectedFolder);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(QFileInfo(expectedFolder).isDir(), folderExists);
}

void TestPhpPage::phpModeWritesTheDialogsPage()
{
    // Both names differ from the defaults. The two orgpic files are decoys: the count must be 3,
    // not 2, and the archive must be found under its set name.
    TestFiles::write(path("settings.ini"),
                     "[KONVERTDLG]\r\nORG_NAME=orig\r\nZIP_NAME=archiv.zip\r\n");
    for (const QString &name :
         originalFiles("orig", 3) + originalFiles("orgpic", 2) + QStringList {"archiv.zip"})
        TestFiles::write(path("out/" + name));
    const QString heading = QString::fromUtf8("Grüße \"$x\"");

    QProcess process;
    process.start(TestFiles::pixwandBinary(),
                  {"php", "--heading", heading, "--name", "index.php", "--settings",
                   path("settings.ini"), path("out/")});
    QVERIFY(process.waitForFinished());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    // Standard output carries the path of the written page and nothing else, so a script can use
    // it.
    QCOMPARE(process.readAllStandardOutput(), (path("out/index.php") + '\n').toUtf8());
    // The heading is escaped as in the dialog: "$x" stands in the page as \"\$x\".
    QCOMPARE(TestFiles::read(path("out/index.php")),
             expectedPage("Gr\xFC\xDF"
                          "e \\\"\\$x\\\"",
                          "archiv.zip", 3));

    // A settings file without the keys, and a new target folder: the defaults, nothing found.
    TestFiles::write(path("empty.ini"), "[KONVERTDLG]\r\n");
    QProcess defaults;
    // The target is given as "neu" and counts from this folder; the path printed is the full one.
    defaults.setWorkingDirectory(m_dir.path());
    // An empty heading is a valid choice, whereas leaving the option out is an error. Without
    // --name the page is called m_index.php.
    defaults.start(TestFiles::pixwandBinary(),
                   {"php", "--heading", "", "--settings", path("empty.ini"), "neu"});
    QVERIFY(defaults.waitForFinished());
    QCOMPARE(defaults.exitCode(), 0);
    QCOMPARE(defaults.readAllStandardOutput(), (path("neu/m_index.php") + '\n').toUtf8());
    QCOMPARE(TestFiles::read(path("neu/m_index.php")), expectedPage("", "", 0));
}

void TestPhpPage::phpModeReadsTheUsersSettingsFile()
{
    // Names the stem only, so the archive name has to come from the defaults.
    TestFiles::write(path("config/pixwand/pixwand.ini"), "[KONVERTDLG]\r\nORG_NAME=mine\r\n");
    for (const QString &name :
         originalFiles("mine", 2) + originalFiles("orgpic", 5) + QStringList {"fotos.zip"})
        TestFiles::write(path("out/" + name));
    // Starts from the real environment, since the child may need the rest of it; just the
    // variables about the place of the settings are changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("U3_APP_DATA_PATH");
    environment.remove("APPDATA");
    environment.insert("XDG_CONFIG_HOME", path("config"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), {"php", "--heading", "H", path("out")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    // 2 is the number of "mine" files. Had the settings file not been read, the default stem would
    // have given 5.
    QCOMPARE(TestFiles::read(path("out/m_index.php")), expectedPage("H", "fotos.zip", 2));
}

void TestPhpPage::phpModeRejectsWrongArguments_data()
{
    // '@' stands for the test's folder, as in the table for the page folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no heading") << QStringList {"php", "@out"};
    QTest::newRow("no target") << QStringList {"php", "--heading", "H"};
    QTest::newRow("two targets") << QStringList {"php", "--heading", "H", "@out", "@other"};
    // The argument is there but empty, which counts as wrong usage and not as the current folder.
    QTest::newRow("empty target") << QStringList {"php", "--heading", "H", ""};
    QTest::newRow("unknown option") << QStringList {"php", "--heading", "H", "--x", "@out"};
    // --name takes a bare file name. This row and the three after it show that a path out of the
    // target, into a subfolder, to the parent or from the root is refused.
    QTest::newRow("name leaving the target")
            << QStringList {"php", "--heading", "H", "--name", "../evil.php", "@out"};
    QTest::newRow("name in a subfolder")
            << QStringList {"php", "--heading", "H", "--name", "sub/evil.php", "@out"};
    QTest::newRow("name of the parent")
            << QStringList {"php", "--heading", "H", "--name", "..", "@out"};
    QTest::newRow("absolute name")
            << QStringList {"php", "--heading", "H", "--name", "@evil.php", "@out"};
    QTest::newRow("empty name") << QStringList {"php", "--heading", "H", "--name", "", "@out"};
}

void TestPhpPage::phpModeRejectsWrongArguments()
{
    QFETCH(QStringList, arguments);
    // The target and its subfolder exist, so a refusal cannot be put down to a missing folder.
    QDir().mkpath(path("out/sub"));
    arguments.replaceInStrings("@", m_dir.path() + '/');
    QProcess process;
    process.start(TestFiles::pixwandBinary(), arguments);
    QVERIFY(process.waitForFinished());
    // 2 means wrong arguments; a page that could not be written gives 1.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(!process.readAllStandardError().isEmpty());
    // Each place a refused name could have reached is searched: "../evil.php" would land here, the
    // default page in "out" and "sub/evil.php" below that.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(path("out/sub")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestPhpPage::phpModeReportsAFailedWrite()
{
    // An empty settings file is named so that the run does not depend on the one of the user who
    // starts the tests.
    TestFiles::write(path("none.ini"), "");
    QProcess process;
    // "a" is missing, so "a/b" cannot be made. The program reports that, still tries to write and
    // reports the second failure too, in this order.
    process.start(TestFiles::pixwandBinary(),
                  {"php", "--heading", "H", "--settings", path("none.ini"), path("a/b")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(errors,
             "Verzeichnis: " + path("a/b") + " kann nicht angelegt werden.\n"
                     + path("a/b/m_index.php") + " enthält eine falsche Pfadangabe.\n");
}

// Needs no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPhpPage)
#include "tst_phppage.moc"
