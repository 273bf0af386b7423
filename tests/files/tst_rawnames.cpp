#include "TestFiles.h"
#include "TestPictures.h"
#include "files/RawNames.h"
#include "files/RawPath.h"
#include "files/SavedOrder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Raw photos by their names, the RAW+JPEG pairs a camera writes, and what each choice of
// RAW_PAARE reads of them.
class TestRawNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void knowsRawExtensions_data();
    void knowsRawExtensions();
    void pairsByFolderAndStem_data();
    void pairsByFolderAndStem();
    void savedOrderFollowsThePairAcrossChoices_data();
    void savedOrderFollowsThePairAcrossChoices();
    void listModeReadsOneFileOfEachPair_data();
    void listModeReadsOneFileOfEachPair();
    void onlyRegularFilesPair_data();
    void onlyRegularFilesPair();

private:
    QTemporaryDir m_dir;
};

void TestRawNames::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TestRawNames::knowsRawExtensions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("raw");
    for (const char *name :
         {"a.dng", "a.cr2", "a.cr3", "a.crw",        "a.nef",      "a.nrw", "a.arw",
          "a.srf", "a.sr2", "a.raf", "a.orf",        "a.rw2",      "a.pef", "a.srw",
          "a.3fr", "a.iiq", "a.erf", "a.kdc",        "a.dcr",      "a.mos", "a.mrw",
          "a.x3f", "a.rwl", "a.gpr", "IMG_0001.CR2", "x/DSC_1.NeF"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char *name : {"a.jpg", "a.heic", "a.tif", "a.cr2.jpg", "cr2", "a.cr", "a.dngx",
                             "folder.nef/a", "a.nef.", ".nefx"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestRawNames::knowsRawExtensions()
{
    QFETCH(QString, path);
    QFETCH(bool, raw);
    QCOMPARE(hasRawExtension(path), raw);
}

void TestRawNames::pairsByFolderAndStem_data()
{
    QTest::addColumn<QStringList>("listed");
    // What each choice leaves out; BEIDE leaves nothing out.
    QTest::addColumn<QStringList>("outForJpeg");
    QTest::addColumn<QStringList>("outForRaw");

    QTest::newRow("camera pair with singles")
            << QStringList {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.CR2"}
            << QStringList {"IMG_0001.CR2"} << QStringList {"IMG_0001.JPG"};
    QTest::newRow("stems equal but for case")
            << QStringList {"DSC_1.NEF", "dsc_1.jpeg"} << QStringList {"DSC_1.NEF"}
            << QStringList {"dsc_1.jpeg"};
    QTest::newRow("a HEIC beside the raw") << QStringList {"P1.arw", "p1.HEIF"}
                                           << QStringList {"P1.arw"} << QStringList {"p1.HEIF"};
    QTest::newRow("different folders")
            << QStringList {"a/IMG_1.CR2", "b/IMG_1.JPG"} << QStringList() << QStringList();
    QTest::newRow("same stem in a subfolder pairs there")
            << QStringList {"IMG_1.JPG", "sub/IMG_1.CR2", "sub/IMG_1.JPG"}
            << QStringList {"sub/IMG_1.CR2"} << QStringList {"sub/IMG_1.JPG"};
    QTest::newRow("different stems")
            << QStringList {"IMG_1.CR2", "IMG_10.JPG", "IMG_1.CR2.JPG", "IMG_1 .jpg"}
            << QStringList() << QStringList();
    QTest::newRow("a raw alone") << QStringList {"IMG_5.DNG"} << QStringList() << QStringList();
    QTest::newRow("a JPEG alone") << QStringList {"IMG_5.JPG"} << QStringList() << QStringList();
    QTest::newRow("no rendering beside the raw")
            << QStringList {"IMG_6.ORF", "IMG_6.PNG", "IMG_6.xmp", "IMG_6.tif"} << QStringList()
            << QStringList();
    QTest::newRow("two JPEGs need no raw")
            << QStringList {"IMG_7.jpg", "IMG_7.JPEG"} << QStringList() << QStringList();
    QTest::newRow("names that are all extension")
            << QStringList {".CR2", ".JPG", "a/.nef", "a/.jpg"} << QStringList() << QStringList();
    // Names in Latin-1 keep their bytes (RawPath): the letters' case aside, those bytes must
    // be the same.
    QTest::newRow("different bytes that are not UTF-8")
            << QStringList {decodePath("CAF\xC9.NEF"), decodePath("CAF\xE9.jpg")} << QStringList()
            << QStringList();
    QTest::newRow("not UTF-8, but for case")
            << QStringList {decodePath("caf\xE9.NEF"), decodePath("CAF\xE9.jpg")}
            << QStringList {decodePath("caf\xE9.NEF")} << QStringList {decodePath("CAF\xE9.jpg")};
    // The raw pairs with its JPEG rather than its HEIC; the HEIC stays a picture of its own.
    QTest::newRow("JPEG and HEIC beside the raw")
            << QStringList {"IMG_8.CR2", "IMG_8.HEIC", "IMG_8.JPG"} << QStringList {"IMG_8.CR2"}
            << QStringList {"IMG_8.JPG"};
    // The first raw and the first JPEG by name pair; the others stand alone.
    QTest::newRow("two raws and two JPEGs of one stem")
            << QStringList {"IMG_9.DNG", "IMG_9.jpg", "IMG_9.CR2", "IMG_9.JPG"}
            << QStringList {"IMG_9.CR2"} << QStringList {"IMG_9.JPG"};
}

// Which pairs a listing holds, and which files each choice reads: the files kept keep their
// order, and the pairs name both their files.
void TestRawNames::pairsByFolderAndStem()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, outForJpeg);
    QFETCH(QStringList, outForRaw);
    const QList<RawPair> pairs = findRawPairs(listed);
    QCOMPARE(pairs.size(), outForJpeg.size());
    for (int i = 0; i < pairs.size(); ++i) {
        QCOMPARE(pairs.at(i).raw, outForJpeg.at(i));
        QCOMPARE(pairs.at(i).rendering, outForRaw.at(i));
        QVERIFY(couldBePair(pairs.at(i).raw, pairs.at(i).rendering));
        QVERIFY(couldBePair(pairs.at(i).rendering, pairs.at(i).raw));
    }
    const QList<std::pair<RawPairs, QStringList>> choices
            = {{RawPairs::Jpeg, outForJpeg}, {RawPairs::Raw, outForRaw}, {RawPairs::Both, {}}};
    for (const auto &[choice, out] : choices) {
        const RawPairing pairing = applyRawPairs(listed, choice);
        QStringList expected = listed;
        for (const QString &path : out)
            expected.removeOne(path);
        QCOMPARE(pairing.kept, expected);
        QCOMPARE(pairing.leftOut.size(), out.size());
        for (const RawPair &pair : pairing.leftOut)
            QVERIFY(out.contains(choice == RawPairs::Jpeg ? pair.raw : pair.rendering));
    }
}

void TestRawNames::savedOrderFollowsThePairAcrossChoices_data()
{
    QTest::addColumn<QStringList>("saved"); // in the user's order; IMG_2's file was removed
    QTest::addColumn<QStringList>("read"); // in reading order
    QTest::addColumn<QStringList>("restored"); // the files read, in the restored order
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("turned"); // the file that takes IMG_1's quarter turn

    QTest::newRow("from JPEG to RAW")
            << QStringList {"c.jpg", "IMG_1.JPG", "a.jpg"}
            << QStringList {"a.jpg", "c.jpg", "IMG_1.CR2", "IMG_2.NEF"}
            << QStringList {"c.jpg", "IMG_1.CR2", "a.jpg"} << 1 << 0 << "IMG_1.CR2";
    QTest::newRow("from RAW back to JPEG")
            << QStringList {"c.jpg", "IMG_1.CR2", "a.jpg"}
            << QStringList {"a.jpg", "c.jpg", "IMG_1.JPG", "IMG_2.JPG"}
            << QStringList {"c.jpg", "IMG_1.JPG", "a.jpg"} << 1 << 0 << "IMG_1.JPG";
    // Both read: the JPEG keeps its own place, the raw is new and goes where the name puts it.
    QTest::newRow("from JPEG to both")
            << QStringList {"c.jpg", "IMG_1.JPG", "a.jpg"}
            << QStringList {"a.jpg", "c.jpg", "IMG_1.CR2", "IMG_1.JPG", "IMG_2.NEF"}
            << QStringList {"c.jpg", "IMG_1.CR2", "IMG_1.JPG", "a.jpg"} << 1 << 1 << "IMG_1.JPG";
    // A raw in another folder is no partner.
    QTest::newRow("a raw elsewhere is new")
            << QStringList {"c.jpg", "IMG_1.JPG", "a.jpg"}
            << QStringList {"a.jpg", "c.jpg", "sub/IMG_1.CR2"}
            << QStringList {"c.jpg", "a.jpg", "sub/IMG_1.CR2"} << 0 << 1 << QString();
}

// The order file knows the file that stood for a pair; after a switch of RAW_PAARE the other
// file takes its place, its removal and its turn.
void TestRawNames::savedOrderFollowsThePairAcrossChoices()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, read);
    QFETCH(QStringList, restored);
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(QString, turned);
    const auto key = [](const QString &path) { return PictureKey {path, 100, 5000}; };
    SavedOrder order;
    for (const QString &path : saved)
        order.pictures.append(key(path));
    order.removed.append(key(saved.contains("IMG_1.JPG") ? "IMG_2.JPG" : "IMG_2.NEF"));
    const QString turnedBefore = saved.at(1);
    order.turns.insert(key(turnedBefore), 1);
    QList<PictureKey> keys;
    for (const QString &path : read)
        keys.append(key(path));
    const OrderRestore result = order.restore(keys, [&read](int a, int b) {
        return read.at(a).compare(read.at(b), Qt::CaseInsensitive) < 0;
    });
    QStringList names;
    for (int index : result.order)
        names.append(read.at(index));
    QCOMPARE(names, restored);
    QCOMPARE(result.removed, removed);
    QCOMPARE(result.added, added);
    QCOMPARE(result.turns.size(), turned.isEmpty() ? 0 : 1);
    if (!turned.isEmpty())
        QCOMPARE(result.turns.value(int(read.indexOf(turned))), 1);
}

void TestRawNames::listModeReadsOneFileOfEachPair_data()
{
    QTest::addColumn<QString>("stored"); // RAW_PAARE in the settings file, or none
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("note"); // on stderr, once

    QTest::newRow("default") << QString() << QStringList()
                             << QStringList {"b.jpg", "c.nef", "IMG_0001.JPG", "IMG_0002.jpg"}
                             << "2 RAW-Dateien neben ihrem JPEG werden nicht eingelesen.";
    QTest::newRow("RAW by --set") << QString() << QStringList {"--set", "RAW_PAARE=RAW"}
                                  << QStringList {"b.jpg", "c.nef", "IMG_0001.CR2", "IMG_0002.dng"}
                                  << "2 JPEGs neben ihrer RAW-Datei werden nicht eingelesen.";
    QTest::newRow("RAW in the file")
            << "RAW" << QStringList()
            << QStringList {"b.jpg", "c.nef", "IMG_0001.CR2", "IMG_0002.dng"}
            << "2 JPEGs neben ihrer RAW-Datei werden nicht eingelesen.";
    QTest::newRow("--set over the file")
            << "RAW" << QStringList {"--set", "RAW_PAARE=beide"}
            << QStringList {"b.jpg",        "c.nef",        "IMG_0001.CR2",
                            "IMG_0001.JPG", "IMG_0002.dng", "IMG_0002.jpg"}
            << QString();
    // --set refuses what a stored value would read as the default.
    QTest::newRow("unknown value by --set")
            << QString() << QStringList {"--set", "RAW_PAARE=NEF"} << QStringList()
            << "Bei RAW+JPEG verwenden (RAW_PAARE): \"NEF\" ist weder JPEG noch RAW noch BEIDE.";
    QTest::newRow("unknown value in the file")
            << "ROH" << QStringList()
            << QStringList {"b.jpg", "c.nef", "IMG_0001.JPG", "IMG_0002.jpg"}
            << "2 RAW-Dateien neben ihrem JPEG werden nicht eingelesen.";
}

// `pixwand list` names one file for each pair (two for BEIDE) and says once on stderr what it
// left out; the file left out is on no line of the list. A value --set cannot take is refused
// before anything is listed.
void TestRawNames::listModeReadsOneFileOfEachPair()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, sets);
    QFETCH(QStringList, listed);
    QFETCH(QString, note);
    const QString folder = m_dir.filePath("fotos");
    for (const char *name :
         {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.dng", "IMG_0002.jpg", "b.jpg", "c.nef"})
        TestFiles::write(folder + '/' + QString::fromLatin1(name), TestPictures::jpegBytes({8, 6}));
    const QString settings = m_dir.filePath("pixwand.ini");
    TestFiles::write(settings,
                     stored.isEmpty() ? QByteArray("[KONVERTDLG]\r\n")
                                      : "[KONVERTDLG]\r\nRAW_PAARE=" + stored.toUtf8() + "\r\n");
    QProcess list;
    list.start(TestFiles::pixwandBinary(),
               QStringList {"list", "--settings", settings} << sets << folder);
    QVERIFY(list.waitForFinished());
    QCOMPARE(list.exitCode(), listed.isEmpty() ? 2 : 0); // nothing listed: refused
    QStringList expected;
    for (const QString &name : listed)
        expected << folder + '/' + name;
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             expected);
    const QStringList errors
            = QString::fromUtf8(list.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(errors, note.isEmpty() ? QStringList() : QStringList {note});
}

void TestRawNames::onlyRegularFilesPair_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArrayList>("listed"); // names' bytes
    QTest::addColumn<QString>("note");
    QTest::newRow("JPEG") << "JPEG"
                          << QByteArrayList {"caf\xE9.jpg", "IMG_7.jpg", "IMG_8.CR2", "IMG_8.jpg",
                                             "IMG_9.JPG"}
                          << "3 RAW-Dateien neben ihrem JPEG werden nicht eingelesen.";
    QTest::newRow("RAW") << "RAW"
                         << QByteArrayList {"CAF\xE9.NEF", "IMG_7.NEF", "IMG_8.CR2", "IMG_8.jpg",
                                            "IMG_9.dng"}
                         << "3 JPEGs neben ihrer RAW-Datei werden nicht eingelesen.";
}

// A pipe or a link to nothing named like a raw is no raw of the JPEG beside it: the JPEG is
// read whatever the choice, or pairs with the next raw of its name that is a file, and the
// pipe is never opened for reading (a pipe opened so would block the reading). A link to a
// real raw pairs, and so do names that are not UTF-8.
void TestRawNames::onlyRegularFilesPair()
{
    QFETCH(QString, choice);
    QFETCH(QByteArrayList, listed);
    QFETCH(QString, note);
    const QByteArray folder = encodePath(m_dir.filePath("fotos"));
    // Written under a plain name and renamed to the name's own bytes, which QFile would not
    // keep.
    const auto plant = [&](const QByteArray &name) {
        const QString plain = m_dir.filePath("plain.jpg");
        TestFiles::write(plain, TestPictures::jpegBytes({8, 6}));
        return ::rename(encodePath(plain).constData(), QByteArray(folder + '/' + name).constData());
    };
    QVERIFY(QDir().mkpath(decodePath(folder)));
    for (const char *name :
         {"IMG_7.jpg", "IMG_8.jpg", "IMG_9.JPG", "IMG_9.dng", "caf\xE9.jpg", "CAF\xE9.NEF"})
        QCOMPARE(plant(name), 0);
    TestFiles::write(m_dir.filePath("elsewhere/real.NEF"), TestPictures::jpegBytes({8, 6}));
    QVERIFY(::symlink("../elsewhere/real.NEF", QByteArray(folder + "/IMG_7.NEF").constData()) == 0);
    QVERIFY(::symlink("/nothing/here.CR2", QByteArray(folder + "/IMG_8.CR2").constData()) == 0);
    QVERIFY(::mkfifo(QByteArray(folder + "/IMG_9.CR2").constData(), 0600) == 0);
    TestFiles::write(m_dir.filePath("pixwand.ini"), "[KONVERTDLG]\r\n");
    QProcess list;
    list.start(TestFiles::pixwandBinary(),
               {"list", "--settings", m_dir.filePath("pixwand.ini"), "--set", "RAW_PAARE=" + choice,
                decodePath(folder)});
    QVERIFY(list.waitForFinished(20000));
    QCOMPARE(list.exitCode(), 0);
    QByteArrayList expected;
    for (const QByteArray &name : listed)
        expected << folder + '/' + name;
    QCOMPARE(list.readAllStandardOutput().split('\n'), expected << QByteArray());
    const QString errors = QString::fromUtf8(list.readAllStandardError());
    QCOMPARE(errors.count(note), 1);
    // The pipe is left out as any pipe is, named once.
    QCOMPARE(errors.count("IMG_9.CR2"), 1);
    QVERIFY(errors.contains("eine Pipe"));
}

QTEST_GUILESS_MAIN(TestRawNames)
#include "tst_rawnames.moc"
