/*
 * Pins down the way from a folder on disk to the ordered list of pictures. The tests first take
 * the steps one by one: listing a folder, filtering by prefix and sorting, comparing names,
 * matching masks and splitting paths. The last ones run the program in its list mode and check its
 * output, messages and exit codes. Tests that need files build them in one shared temporary
 * folder, which is emptied before each test and each table row, so expected lists can name
 * everything it holds.
 */
#include "TestFiles.h"
#include "TestPictures.h"
#include "files/FolderScan.h"
#include "files/PathList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Which files become pictures and in which order.
class TestFolderScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void listsEntriesByNameWithoutCase();
    void listsSubfolderFilesWhereTheSubfolderStands();
    void entersEachRealFolderOnce();
    void passesOverMissingFoldersButNotLinksToNothing();
    void doesNotAddASecondSeparator();

    void filtersByPrefixAndSortsLogically_data();
    void filtersByPrefixAndSortsLogically();
    void comparesLogically_data();
    void comparesLogically();

    void countsFilesMatchingMask_data();
    void countsFilesMatchingMask();
    void matchesMask_data();
    void matchesMask();
    void splitsPath_data();
    void splitsPath();

    void listModePrintsTheReadingOrder_data();
    void listModePrintsTheReadingOrder();
    void listModeRejectsWrongArguments();
    void listModeEndsNamesWithNulAndChecksItsWrites();

private:
    // Joined with a plain slash and not normalised, so a doubled or missing separator in a listing
    // shows up as a difference.
    QString file(const QString &relative) const { return m_dir.path() + '/' + relative; }
    QStringList files(const QStringList &relative) const;
    QStringList list(bool recursive) const;
    QTemporaryDir m_dir;
};

void TestFolderScan::init()
{
    QVERIFY(m_dir.isValid());
    // Emptied before the test and not after it, so files left by a test that failed halfway do not
    // count in the next one.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

QStringList TestFolderScan::files(const QStringList &relative) const
{
    QStringList result;
    for (const QString &name : relative)
        result << file(name);
    return result;
}

QStringList TestFolderScan::list(bool recursive) const
{
    QStringList result;
    listFilesInFolder(m_dir.path(), recursive, &result);
    return result;
}

void TestFolderScan::listsEntriesByNameWithoutCase()
{
    for (const char *name : {"b.jpg", "A.jpg", "c", "Thumbs.db", ".hidden", "a.JPG"})
        TestFiles::write(file(name));
    // Without case "c" stands before "Thumbs.db", though a capital T has the lower code. "A.jpg"
    // and "a.JPG" are equal without case, so the exact text decides and the capital comes first.
    // Nothing is dropped for its type: hidden files and names without an extension are listed too.
    QCOMPARE(list(false), files({".hidden", "A.jpg", "a.JPG", "b.jpg", "c", "Thumbs.db"}));
}

void TestFolderScan::listsSubfolderFilesWhereTheSubfolderStands()
{
    for (const char *name : {"a.jpg", "M/x.jpg", "M/N/y.jpg", "z.jpg"})
        TestFiles::write(file(name));
    QDir().mkpath(file("empty"));
    // The files of M take M's place between a.jpg and z.jpg. Inside M the same rule holds again:
    // folder N sorts before x.jpg, so its file comes first. The empty folder adds nothing.
    QCOMPARE(list(true), files({"a.jpg", "M/N/y.jpg", "M/x.jpg", "z.jpg"}));
    QCOMPARE(list(false), files({"a.jpg", "z.jpg"}));
}

void TestFolderScan::entersEachRealFolderOnce()
{
    TestFiles::write(file("sub/a.jpg"));
    // This link leads back to the folder where the scan begins. Followed blindly, it would give
    // sub/loop/sub/loop without end.
    QVERIFY(QFile::link(m_dir.path(), file("sub/loop")));
    QVERIFY(QFile::link(file("sub"), file("twin")));
    // The real folder "sub" sorts before its link "twin" and is entered first, so the picture is
    // listed once, under the path through "sub".
    QCOMPARE(list(true), files({"sub/a.jpg"}));
}

// A link to nothing and a pipe are listed for the reading to name them, not passed over.
void TestFolderScan::passesOverMissingFoldersButNotLinksToNothing()
{
    TestFiles::write(file("a.jpg"));
    QVERIFY(QFile::link(file("nowhere"), file("broken")));
    // The listing must get by without opening the pipe: opening a FIFO for reading normally waits
    // for a writer, and none comes here.
    QCOMPARE(::mkfifo(QFile::encodeName(file("pipe")).constData(), 0600), 0);
    QStringList result;
    listFilesInFolder(file("missing"), true, &result);
    QVERIFY(result.isEmpty());
    QCOMPARE(list(true), files({"a.jpg", "broken", "pipe"}));
}

void TestFolderScan::doesNotAddASecondSeparator()
{
    TestFiles::write(file("a.jpg"));
    QStringList result;
    listFilesInFolder(m_dir.path() + '/', false, &result);
    QCOMPARE(result, files({"a.jpg"}));
}

void TestFolderScan::filtersByPrefixAndSortsLogically_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("logical order, DSC dropped")
            << QStringList {"/p/IMG10.jpg", "/p/img2.jpg", "/p/DSC1.jpg"} << "IMG"
            << QStringList {"/p/img2.jpg", "/p/IMG10.jpg"};
    // A prefix that matches nothing is ignored altogether: the list is neither emptied nor sorted,
    // so b.jpg stays before a.jpg.
    QTest::newRow("no match keeps listing order")
            << QStringList {"/p/b.jpg", "/p/a.jpg"} << "x" << QStringList {"/p/b.jpg", "/p/a.jpg"};
    // z.jpg is dropped although its folder is called img. The other two are ordered by their
    // folders, where 9 comes before 10 and the case of the "b" does not matter, and not by img1
    // and img5.
    QTest::newRow("folder names do not count, whole path sorts")
            << QStringList {"/p/img/z.jpg", "/p/b10/img1.jpg", "/p/B9/img5.jpg"} << "img"
            << QStringList {"/p/B9/img5.jpg", "/p/b10/img1.jpg"};
    // The name of "a.b" is just "a", so the prefix "ab" does not match across the dot.
    QTest::newRow("extension is not part of the name")
            << QStringList {"/p/ab", "/p/a.b", "/p/abc.jpg"} << "ab"
            << QStringList {"/p/ab", "/p/abc.jpg"};
    // Letters such as those in "IMG" match in either case, but "Ä" does not match the prefix "ä".
    QTest::newRow("umlauts match exactly") << QStringList {"/p/Äpfel.jpg", "/p/äpfel2.jpg"} << "ä"
                                           << QStringList {"/p/äpfel2.jpg"};
    QTest::newRow("name shorter than prefix")
            << QStringList {"/p/im.jpg", "/p/imgx.jpg"} << "img" << QStringList {"/p/imgx.jpg"};
    const QString deep = "/" + QString(300, 'd') + "/";
    QTest::newRow("picture in a folder of 300 characters")
            << QStringList {deep + "IMG2.jpg", "/p/IMG1.jpg", deep + "x.jpg"} << "IMG"
            << QStringList {deep + "IMG2.jpg", "/p/IMG1.jpg"}; // the whole path sorts
}

void TestFolderScan::filtersByPrefixAndSortsLogically()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    // The list is filtered and sorted in place; QFETCH gave this run its own copy.
    filterAndSortByPrefix(listed, prefix);
    QCOMPARE(listed, expected);
}

void TestFolderScan::comparesLogically_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("digits by value") << "IMG2.jpg"
                                     << "img10.jpg";
    // Both numbers have the value 1, so the exact text breaks the tie, and "0" comes before "1".
    // Without such a tie-break the order of the two files would be left open.
    QTest::newRow("leading zeros, then exact text") << "IMG01.jpg"
                                                    << "IMG1.jpg";
    QTest::newRow("umlaut among letters") << "Apfel"
                                          << "Äpfel2";
    // By code point "Ä" (U+00C4) would come long after "B" (U+0042).
    QTest::newRow("umlaut before next letter") << "Ärger"
                                               << "Bär";
    QTest::newRow("case blind") << "a3"
                                << "B1";
}

void TestFolderScan::comparesLogically()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Only the sign counts, not the size of the result. Both directions are checked because a sort
    // needs a comparison that agrees with itself when the arguments are swapped.
    QVERIFY(compareLogical(first, second) < 0);
    QVERIFY(compareLogical(second, first) > 0);
    QCOMPARE(compareLogical(first, first), 0);
}

void TestFolderScan::countsFilesMatchingMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("count");
    // The four are orgpic0.jpg, ORGPIC12.JPG, README and gross0.jpg.
    QTest::newRow("all, also without dot") << "*.*" << 4;
    QTest::newRow("stem and extension, case blind") << "orgpic*.jpg" << 2;
    // ORGPIC12.JPG has two characters where the mask allows exactly one, so only orgpic0.jpg
    // counts.
    QTest::newRow("question mark") << "orgpic?.JPG" << 1;
}

void TestFolderScan::countsFilesMatchingMask()
{
    QFETCH(QString, mask);
    QFETCH(int, count);
    // The files of subfolders do not count, nor does a folder whose name matches.
    for (const char *name : {"orgpic0.jpg", "ORGPIC12.JPG", "README", "gross0.jpg",
                             "orgpicdir.jpg/orgpic1.jpg", "other/orgpic2.jpg"})
        TestFiles::write(file(name));
    QCOMPARE(countMatchingFiles(m_dir.path(), mask), count);
}

void TestFolderScan::matchesMask_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");
    // This mask takes every name, as on Windows, even one with no dot for the mask's dot to match.
    QTest::newRow("star dot star without dot") << "README"
                                               << "*.*" << true;
    QTest::newRow("stem star") << "orgpic12.JPG"
                               << "ORGPIC*.jpg" << true;
    QTest::newRow("star needs the rest") << "orgpic12.png"
                                         << "orgpic*.jpg" << false;
    QTest::newRow("question mark is one character") << "ab"
                                                    << "a??" << false;
    QTest::newRow("stars in a row") << "abc"
                                    << "a***c" << true;
    QTest::newRow("star matches empty") << "ac"
                                        << "a*c" << true;
    QTest::newRow("umlaut case blind") << "ÄPFEL.jpg"
                                       << "äpfel*" << true;
    // Backtracking into every star would take years here.
    QTest::newRow("many stars, no match")
            << QString(60, u'a') << QString("*a").repeated(25) + QString("*b") << false;
    // The mask uses up 25 of the 60 a's, the stars take in the other 35, and the last "b" is
    // matched by itself. This shows that the quick refusal in the row above is not bought by
    // giving up early.
    QTest::newRow("many stars, match")
            << QString(60, u'a') + 'b' << QString("*a").repeated(25) + QString("*b") << true;
}

void TestFolderScan::matchesMask()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(matchesFileMask(name, mask), matches);
}

// The folder keeps its closing slash and the extension its dot, so the three parts put together
// give the path again. The last row is the exception.
void TestFolderScan::splitsPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("photo") << "/Bilder/Urlaub/IMG_0001.JPG"
                           << QStringList {"/Bilder/Urlaub/", "IMG_0001", ".JPG"};
    // Only the last dot begins the extension.
    QTest::newRow("two dots") << "a.b.jpg" << QStringList {"", "a.b", ".jpg"};
    QTest::newRow("no extension") << "/p/README" << QStringList {"/p/", "README", ""};
    QTest::newRow("dot in folder") << "/p.q/name" << QStringList {"/p.q/", "name", ""};
    const QString deep = "/" + QString(150, 'a') + "/" + QString(150, 'b') + "/";
    QTest::newRow("folder of 300 characters")
            << deep + "IMG_1.jpg" << QStringList {deep, "IMG_1", ".jpg"};
    // A name of 4097 characters is beyond Linux's path limit of 4096. The path is then refused as
    // a whole, with all three parts empty, and not cut short.
    QTest::newRow("part longer than any path")
            << "/p/" + QString(4097, 'n') + ".jpg" << QStringList {"", "", ""};
}

void TestFolderScan::splitsPath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, parts);
    QString dir, name, ext;
    splitPath(path, dir, name, ext);
    QCOMPARE((QStringList {dir, name, ext}), parts);
}

// Without a prefix the names keep the listing order, which compares character by character, so
// IMG10.jpg comes before img2.jpg. With a matching prefix the digits sort by value and the two
// change places.
void TestFolderScan::listModePrintsTheReadingOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << QStringList {}
                           << QStringList {"DSC1.jpg", "IMG10.jpg", "img2.jpg", "noext"};
    QTest::newRow("prefix") << QStringList {"--prefix", "IMG"}
                            << QStringList {"img2.jpg", "IMG10.jpg"};
    // Falls back to the full list in listing order, as filterAndSortByPrefix does.
    QTest::newRow("prefix matching nothing")
            << QStringList {"--prefix", "zzz"}
            << QStringList {"DSC1.jpg", "IMG10.jpg", "img2.jpg", "noext"};
    QTest::newRow("subfolders with prefix")
            << QStringList {"--subfolders", "--prefix", "img"}
            << QStringList {"img2.jpg", "IMG10.jpg", "sub/img3.jpg"};
    QTest::newRow("umlaut prefix")
            << QStringList {"--subfolders", "--prefix", "Ü"} << QStringList {"sub/Übersicht.jpg"};
}

void TestFolderScan::listModePrintsTheReadingOrder()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    for (const char *name :
         {"IMG10.jpg", "img2.jpg", "DSC1.jpg", "noext", "sub/img3.jpg", "sub/Übersicht.jpg"})
        TestFiles::write(file(QString::fromUtf8(name)), TestPictures::pictureStart());
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // The folder is passed as ".", yet the output is compared with full paths, so the program has
    // to resolve its argument before it prints.
    process.start(TestFiles::pixwandBinary(), QStringList {"list"} << options << ".");
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    const QStringList printed
            = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(printed, files(expected));
}

// Wrong use ends with exit code 2, a message on the error stream and nothing on standard output,
// so a script that reads the list never takes a message for a file name.
void TestFolderScan::listModeRejectsWrongArguments()
{
    const QList<QStringList> wrong
            = {{"list"}, {"list", "--bogus", "."}, {"list", "a", "b"}, {"nomode"}};
    for (const QStringList &arguments : wrong) {
        QProcess process;
        process.start(TestFiles::pixwandBinary(), arguments);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
    // A folder that gives no pictures says why, before anything is listed.
    const QList<QPair<QString, QString>> unusable = {
            {file("does-not-exist"), "gibt es nicht"},
            {file("a.jpg"), "ist kein Verzeichnis"},
            {"", "Bitte ein Bilderverzeichnis angeben."},
    };
    // The table above holds only the path as text; the file has to exist before the program is
    // started on it, or the reason would be "gibt es nicht".
    TestFiles::write(file("a.jpg"));
    for (const auto &[folder, reason] : unusable) {
        QProcess missing;
        missing.start(TestFiles::pixwandBinary(), {"list", folder});
        QVERIFY(missing.waitForFinished());
        QCOMPARE(missing.exitCode(), 2);
        QVERIFY(missing.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(missing.readAllStandardError()).contains(reason));
    }
}

// A name may hold a line break: with -0 each name ends with a NUL byte, as find -print0
// does. A list that cannot be written whole (a full disk) is an error, not a success.
void TestFolderScan::listModeEndsNamesWithNulAndChecksItsWrites()
{
    TestFiles::write(file("nul/a.jpg"), TestPictures::pictureStart());
    TestFiles::write(file("nul/b\nc.jpg"), TestPictures::pictureStart());
    QProcess list;
    list.start(TestFiles::pixwandBinary(), {"list", "-0", file("nul")});
    QVERIFY(list.waitForFinished());
    QCOMPARE(list.exitCode(), 0);
    // The NUL is added as a character: as the string "\0" it would count as empty and add nothing.
    // It also follows the last name, so it ends names and does not merely separate them.
    QCOMPARE(list.readAllStandardOutput(),
             QFile::encodeName(file("nul/a.jpg")) + '\0' + QFile::encodeName(file("nul/b\nc.jpg"))
                     + '\0');

    QProcess full;
    // /dev/full can be opened like any file, but each write to it fails as on a full disk. Output
    // this short may stay in a buffer until the end, so the program has to check the final flush
    // as well.
    full.setStandardOutputFile("/dev/full");
    full.start(TestFiles::pixwandBinary(), {"list", file("nul")});
    QVERIFY(full.waitForFinished());
    // 1 stands for a list that failed while being written, apart from the 2 for wrong arguments.
    QCOMPARE(full.exitCode(), 1);
    QVERIFY(QString::fromUtf8(full.readAllStandardError()).contains("nicht vollständig"));
}

// Runs without a GUI application object, so these tests need no display.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
