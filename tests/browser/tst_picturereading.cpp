#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "browser/PictureReading.h"
#include "browser/PictureReadingJob.h"
#include "files/KnownFile.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The reading that the main window and the command line share, without a window.
class TestPictureReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsListedFilesInOrderWithProgress_data();
    void readsListedFilesInOrderWithProgress();
    void keepsUnreadableFileWithoutPictureAfterSayingSo();
    void leavesOutFolderJunkAfterSayingSo_data();
    void leavesOutFolderJunkAfterSayingSo();
    void opensEachFileOnce_data();
    void opensEachFileOnce();
    void appendsToWhatTheListHolds();
    void stopKeepsWhatWasReadSoFar_data();
    void stopKeepsWhatWasReadSoFar();
    void unreadableFilesMakeOneMessage_data();
    void unreadableFilesMakeOneMessage();
    void jobReadsOnItsOwnThreadAndStops();
    void leavesOutOurOutputsInTheTargetFolder_data();
    void leavesOutOurOutputsInTheTargetFolder();
};

namespace {

// The hooks with each unreadable file told through the prompt, as the command line tells it.
PictureReadingHooks showingOn(ScriptedPrompt &prompt, PictureReadingHooks hooks = {})
{
    hooks.unreadable = [&prompt](const UnreadableFile &file) {
        prompt.show(file.message(), Prompt::Icon::Warning);
    };
    return hooks;
}

// The outputs of settings with these kind names, for a target folder.
OwnOutputs outputsInto(const QString &target)
{
    OwnOutputs outputs;
    outputs.targetFolder = target;
    outputs.pictureStems = {"orgpic", "big", "mid", "small", "quad"};
    outputs.archiveName = "fotos.zip";
    outputs.galleryFiles = {"m_index.php"};
    return outputs;
}

} // namespace

void TestPictureReading::readsListedFilesInOrderWithProgress_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all files by name")
            << false << QString() << QStringList {"img10.jpg", "img2.jpg", "x.jpg"};
    QTest::newRow("prefix in logical order")
            << false << QStringLiteral("IMG") << QStringList {"img2.jpg", "img10.jpg"};
    QTest::newRow("with subfolders")
            << true << QString() << QStringList {"img10.jpg", "img2.jpg", "sub/s.jpg", "x.jpg"};
}

void TestPictureReading::readsListedFilesInOrderWithProgress()
{
    QFETCH(bool, subfolders);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"img10.jpg", "img2.jpg", "x.jpg", "sub/s.jpg"});

    PictureList list;
    ScriptedPrompt prompt;
    QStringList progress;
    PictureReadingHooks hooks;
    hooks.progress = [&](const QString &path, int index, int count) {
        // Told before the picture is in the list.
        QCOMPARE(list.size(), index - 1);
        progress << QStringLiteral("%1 %2/%3").arg(path).arg(index).arg(count);
    };
    const PicturesRead read
            = readPictures(dir.path(), subfolders, prefix, list, showingOn(prompt, hooks));
    const QStringList &paths = read.paths;

    QStringList expectedPaths, expectedProgress;
    for (int i = 0; i < expected.size(); ++i) {
        expectedPaths << dir.filePath(expected.at(i));
        expectedProgress << QStringLiteral("%1 %2/%3")
                                    .arg(expectedPaths.last())
                                    .arg(i + 1)
                                    .arg(expected.size());
    }
    QCOMPARE(paths, expectedPaths);
    QCOMPARE(progress, expectedProgress);
    QCOMPARE(list.size(), int(expected.size()));
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i)->m_path, expectedPaths.at(i));
        QVERIFY(list.at(i)->hasImage());
    }
    QVERIFY(prompt.messages().isEmpty());
    QVERIFY(read.unreadable.isEmpty());
    QVERIFY(!read.stopped);
    QCOMPARE(read.listed, int(expected.size()));
    list.deleteAll();
}

void TestPictureReading::keepsUnreadableFileWithoutPictureAfterSayingSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"a.jpg", "c.jpg"});
    // A picture, by its first bytes, whose header is cut short.
    TestFiles::write(dir.filePath("b.jpg"), TestPictures::jpegBytes(QSize(64, 48)).left(40));

    PictureList list;
    ScriptedPrompt prompt;
    const PicturesRead read = readPictures(dir.path(), false, QString(), list, showingOn(prompt));

    QCOMPARE(read.paths.size(), 3);
    QCOMPARE(list.size(), 3);
    QVERIFY(list.at(0)->hasImage());
    QVERIFY(!list.at(1)->hasImage());
    QCOMPARE(list.at(1)->m_listedPath, dir.filePath("b.jpg"));
    QVERIFY(list.at(2)->hasImage());
    QCOMPARE(prompt.messages().size(), 1);
    QVERIFY(prompt.messages().first().startsWith("Kann Datei: " + dir.filePath("b.jpg")
                                                 + " nicht öffnen !"));
    QCOMPARE(read.unreadable.size(), 1);
    QCOMPARE(read.unreadable.first().path, dir.filePath("b.jpg"));
    QCOMPARE(read.unreadable.first().status, PictureStatus::Damaged);
    QCOMPARE(PictureEntry::cannotOpenText(read.unreadable.first().path,
                                          read.unreadable.first().reason),
             prompt.messages().first());
    QVERIFY(!read.unreadable.first().leftOut());
    list.deleteAll();
}

void TestPictureReading::leavesOutFolderJunkAfterSayingSo_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("reason");
    QTest::newRow("with content") << false << "Kein Bildformat, das Pixwand liest.";
    // Phones leave an empty .nomedia; an empty file not named like a picture is junk too.
    QTest::newRow("empty") << true << "Die Datei ist leer.";
}

// What a photo folder from a Mac, Windows or a phone holds besides the photos: each is said
// once and left out, so that no kind of a run can stop at it.
void TestPictureReading::leavesOutFolderJunkAfterSayingSo()
{
    QFETCH(bool, empty);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList photos = TestPictures::writeJpegs(dir.path(), {"b.jpg", "d.jpg"});
    const QList<QPair<QString, QByteArray>> junk {
            {".DS_Store",
             QByteArray("\0\0\0\x01"
                        "Bud1\0\0\x10\0",
                        12)
                     + QByteArray(500, '\0')},
            {"Thumbs.db",
             QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')},
            {"desktop.ini", "[.ShellClassInfo]\r\nIconResource=C:\\Windows\\imageres.dll,-3\r\n"},
            {"README.txt", "Fotos vom Ausflug, bitte nicht löschen.\n"},
            {"c.xmp", "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"},
            {".nomedia", "x"}};
    for (const auto &[name, bytes] : junk)
        TestFiles::write(dir.filePath(name), empty ? QByteArray() : bytes);

    PictureList list;
    ScriptedPrompt prompt;
    QStringList progress;
    PictureReadingHooks hooks;
    hooks.progress = [&](const QString &path, int, int) { progress << path; };
    const PicturesRead read
            = readPictures(dir.path(), false, QString(), list, showingOn(prompt, hooks));

    QCOMPARE(read.paths, photos);
    QCOMPARE(list.size(), 2);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i)->m_path, photos.at(i));
    QStringList expected;
    QStringList leftOut;
    for (const char *name :
         {".DS_Store", ".nomedia", "c.xmp", "desktop.ini", "README.txt", "Thumbs.db"}) {
        expected << "Kann Datei: " + dir.filePath(name) + " nicht öffnen !\n" + reason;
        leftOut << dir.filePath(name);
    }
    QCOMPARE(prompt.messages(), expected);
    QCOMPARE(progress.size(), 8); // every listed file was looked at
    // The window names them in its one message, among the files it could not read.
    QCOMPARE(read.filesRead, 8);
    QCOMPARE(read.unreadable.size(), 6);
    for (int i = 0; i < read.unreadable.size(); ++i) {
        QCOMPARE(read.unreadable.at(i).path, leftOut.at(i));
        QVERIFY(read.unreadable.at(i).leftOut());
    }
    QCOMPARE(unreadableFilesMessage(read),
             "Kann 6 von 8 Dateien nicht öffnen:\n" + leftOut.join(u'\n'));
    list.deleteAll();
}

void TestPictureReading::opensEachFileOnce_data()
{
    QTest::addColumn<bool>("withPrompt");
    QTest::newRow("telling each file at once") << true;
    QTest::newRow("naming them afterwards") << false;
}

// Whether a file is kept, left out or told comes from the one opening that reads it: a second
// look at a file that failed could also find another file there.
void TestPictureReading::opensEachFileOnce()
{
    QFETCH(bool, withPrompt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList listed = TestPictures::writeJpegs(dir.path(), {"a.jpg", "d.jpg"});
    const QList<QPair<QString, QByteArray>> unreadable {
            {"b.jpg", TestPictures::jpegBytes(QSize(64, 48)).left(40)}, // damaged
            {"c.jpg", QByteArray()}, // empty
            {"e.txt", "no picture"}}; // junk
    for (const auto &[name, bytes] : unreadable) {
        TestFiles::write(dir.filePath(name), bytes);
        listed << dir.filePath(name);
    }

    static QStringList opened; // the watcher is a plain function
    opened.clear();
    KnownFile::watchOpens([](const QString &path) { opened << path; });
    const auto unwatch = qScopeGuard([] { KnownFile::watchOpens(nullptr); });
    PictureList list;
    ScriptedPrompt prompt;
    const PicturesRead read = readPictures(dir.path(), false, QString(), list,
                                           withPrompt ? showingOn(prompt) : PictureReadingHooks());

    QCOMPARE(read.unreadable.size(), 3);
    QCOMPARE(prompt.messages().size(), withPrompt ? 3 : 0);
    QCOMPARE(list.size(), 4); // the junk is left out
    for (const QString &path : std::as_const(listed))
        QVERIFY2(
                opened.count(path) == 1,
                qPrintable(QStringLiteral("%1 opened %2 times").arg(path).arg(opened.count(path))));
    QCOMPARE(opened.size(), listed.size());
    list.deleteAll();
}

void TestPictureReading::appendsToWhatTheListHolds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList written = TestPictures::writeJpegs(dir.path(), {"a.jpg"});

    PictureList list;
    list.append(new PictureEntry);
    ScriptedPrompt prompt;
    readPictures(dir.path(), false, QString(), list, showingOn(prompt));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->m_path, written.first());
    list.deleteAll();
}

// A reading of a whole file system must be stoppable while it lists and while it reads.
void TestPictureReading::stopKeepsWhatWasReadSoFar_data()
{
    QTest::addColumn<int>("stopAtAsk"); // the how-manieth question to stop answers yes
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("listingComplete");
    // Three folders are listed (the top one, a, b), then the files are read.
    QTest::newRow("while listing the second folder") << 2 << 0 << false;
    QTest::newRow("before the third file") << 3 + 3 << 2 << true;
    QTest::newRow("never") << 1000 << 5 << true;
}

void TestPictureReading::stopKeepsWhatWasReadSoFar()
{
    QFETCH(int, stopAtAsk);
    QFETCH(int, kept);
    QFETCH(bool, listingComplete);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"a/1.jpg", "a/2.jpg", "b/3.jpg", "b/4.jpg", "c.jpg"});

    PictureList list;
    ScriptedPrompt prompt;
    int asked = 0;
    QStringList listed;
    PictureReadingHooks hooks;
    hooks.stopRequested = [&] { return ++asked >= stopAtAsk; };
    hooks.listing = [&](const QString &folder) { listed << folder; };
    const PicturesRead read
            = readPictures(dir.path(), true, QString(), list, showingOn(prompt, hooks));

    QCOMPARE(list.size(), kept);
    QCOMPARE(read.paths.size(), kept);
    QCOMPARE(read.stopped, kept < 5);
    QCOMPARE(read.listingComplete, listingComplete);
    QCOMPARE(read.listed, listingComplete ? 5 : 0);
    if (listingComplete)
        QCOMPARE(listed, QStringList({dir.path() + "/", dir.filePath("a/"), dir.filePath("b/")}));
    else
        QCOMPARE(listed, QStringList {dir.path() + "/"});
    for (int i = 0; i < list.size(); ++i)
        QVERIFY(list.at(i)->hasImage());
    list.deleteAll();
}

void TestPictureReading::unreadableFilesMakeOneMessage_data()
{
    QTest::addColumn<int>("broken"); // damaged pictures, kept in the list
    QTest::addColumn<int>("junk"); // files that are no picture, left out
    QTest::addColumn<QString>("expected"); // @ stands for the folder
    QTest::newRow("none") << 0 << 0 << QString();
    QTest::newRow("one, with its reason")
            << 1 << 0
            << "Kann 1 von 3 Dateien nicht öffnen:\n@/x00.jpg\nDie Bildgröße ist nicht lesbar";
    QTest::newRow("junk alone, with its reason")
            << 0 << 1
            << "Kann 1 von 3 Dateien nicht öffnen:\n@/z0.txt\nKein Bildformat, das Pixwand liest.";
    QTest::newRow("damaged and junk together")
            << 1 << 2 << "Kann 3 von 5 Dateien nicht öffnen:\n@/x00.jpg\n@/z0.txt\n@/z1.txt";
    QString twenty = "Kann 20 von 22 Dateien nicht öffnen:";
    for (int i = 0; i < 20; ++i)
        twenty += QStringLiteral("\n@/x%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("twenty, all named") << 20 << 0 << twenty;
    QString more = twenty;
    more.replace("20 von 22", "25 von 27");
    QTest::newRow("twenty named, the rest counted") << 25 << 0 << more + "\n... und 5 weitere.";
}

void TestPictureReading::unreadableFilesMakeOneMessage()
{
    QFETCH(int, broken);
    QFETCH(int, junk);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"a.jpg", "b.jpg"});
    // A picture by its first bytes, whose header is cut short.
    const QByteArray damaged = TestPictures::jpegBytes(QSize(64, 48)).left(40);
    for (int i = 0; i < broken; ++i)
        TestFiles::write(dir.filePath(QStringLiteral("x%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                         damaged);
    for (int i = 0; i < junk; ++i)
        TestFiles::write(dir.filePath(QStringLiteral("z%1.txt").arg(i)), "no picture");

    // Without a prompt, as the window reads: nothing is shown while reading.
    PictureList list;
    const PicturesRead read = readPictures(dir.path(), false, QString(), list);

    QCOMPARE(read.unreadable.size(), broken + junk);
    QCOMPARE(list.size(), broken + 2); // the damaged ones still in the list, without picture
    QCOMPARE(unreadableFilesMessage(read), expected.replace("@", dir.path()));
    list.deleteAll();
}

void TestPictureReading::jobReadsOnItsOwnThreadAndStops()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << QStringLiteral("p%1.jpg").arg(i);
    TestPictures::writeJpegs(dir.path(), names);

    PictureReadingJob job;
    QSignalSpy finished(&job, &PictureReadingJob::finished);
    QSignalSpy progress(&job, &PictureReadingJob::progress);
    QThread *readingThread = nullptr;
    job.setBeforeEachFile([&](int index) {
        readingThread = QThread::currentThread();
        if (index == 2)
            job.stop(); // file 2 is read, file 3 no more
    });
    job.start(dir.path(), false, QString());
    QVERIFY(job.isRunning());
    QVERIFY(finished.wait(10000));
    QVERIFY(!job.isRunning());
    QVERIFY(readingThread != nullptr && readingThread != QThread::currentThread());
    QVERIFY(job.result().stopped);
    QCOMPARE(job.result().listed, 6);
    QCOMPARE(progress.first().at(1).toInt(), 1); // the first file is always told

    PictureList list;
    job.takeEntries(list);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->m_path, dir.filePath("p1.jpg"));

    // Read again to the end: the last file is always told, and the entries are new.
    job.setBeforeEachFile(nullptr);
    job.start(dir.path(), false, QString());
    QVERIFY(finished.wait(10000));
    QCOMPARE(progress.last(), QVariantList({dir.filePath("p5.jpg"), 6, 6}));
    job.takeEntries(list);
    QCOMPARE(list.size(), 8);
    list.deleteAll();
}

void TestPictureReading::leavesOutOurOutputsInTheTargetFolder_data()
{
    // The picture folder is "fotos" and always holds p1.jpg, p2.jpg and big3.jpg, a name of
    // ours; outputs and foreign files are written into filesFolder, the target is named by
    // target (both below the test's folder).
    QTest::addColumn<QString>("filesFolder");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("foreign");
    QTest::addColumn<QStringList>("expected"); // below fotos, in reading order
    QTest::addColumn<QString>("note");

    const QStringList all {"orgpic0.jpg", "orgpic12.jpg", "big0.jpg",
                           "quad1.jpg",   "fotos.zip",    "m_index.php"};
    QTest::newRow("subfolder") << "fotos/web"
                               << "fotos/web" << all
                               << QStringList {"urlaub.jpg", "big.jpg", "big1.jpeg", "xorgpic0.jpg"}
                               << QStringList {"big3.jpg",        "p1.jpg",        "p2.jpg",
                                               "web/big.jpg",     "web/big1.jpeg", "web/urlaub.jpg",
                                               "web/xorgpic0.jpg"}
                               << QString("6 Ausgaben in „web“ werden nicht eingelesen.");
    QTest::newRow("one output") << "fotos/web"
                                << "fotos/web/" << QStringList {"small0.jpg"}
                                << QStringList {"urlaub.jpg"}
                                << QStringList {"big3.jpg", "p1.jpg", "p2.jpg", "web/urlaub.jpg"}
                                << QString("1 Ausgabe in „web“ wird nicht eingelesen.");
    QTest::newRow("deeper, named through a link")
            << "fotos/2024/web"
            << "link" << QStringList {"mid7.jpg", "quad7.jpg"} << QStringList {"urlaub.jpg"}
            << QStringList {"2024/web/urlaub.jpg", "big3.jpg", "p1.jpg", "p2.jpg"}
            << QString("2 Ausgaben in „2024/web“ werden nicht eingelesen.");
    QTest::newRow("the picture folder itself")
            << "fotos"
            << "fotos/." << QStringList {"orgpic0.jpg", "quad0.jpg"} << QStringList {"urlaub.jpg"}
            << QStringList {"p1.jpg", "p2.jpg", "urlaub.jpg"}
            << QString("3 Ausgaben in „fotos“ werden nicht eingelesen.");
    QTest::newRow("target outside") << "elsewhere"
                                    << "elsewhere" << QStringList {"orgpic0.jpg"} << QStringList {}
                                    << QStringList {"big3.jpg", "p1.jpg", "p2.jpg"} << QString();
    QTest::newRow("target beside, same beginning")
            << "fotos2"
            << "fotos2" << QStringList {"orgpic0.jpg"} << QStringList {}
            << QStringList {"big3.jpg", "p1.jpg", "p2.jpg"} << QString();
}

// A run into a folder below the photos once had its copies read back as photos, and a second
// run converted them again.
void TestPictureReading::leavesOutOurOutputsInTheTargetFolder()
{
    QFETCH(QString, filesFolder);
    QFETCH(QString, target);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, foreign);
    QFETCH(QStringList, expected);
    QFETCH(QString, note);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fotos = dir.filePath("fotos");
    TestPictures::writeJpegs(fotos, {"p1.jpg", "p2.jpg", "big3.jpg"});
    const QString files = dir.filePath(filesFolder);
    for (const QString &name : outputs + foreign) {
        // Real pictures, so that one read by mistake would be in the list.
        if (name.endsWith(".jpg") || name.endsWith(".jpeg"))
            TestPictures::writeJpegs(files, {name});
        else
            TestFiles::write(files + '/' + name, "not a picture");
    }
    QVERIFY(QFile::link(dir.filePath("fotos/2024/web"), dir.filePath("link")));
    QStringList expectedPaths;
    for (const QString &name : expected)
        expectedPaths << fotos + '/' + name;
    const OwnOutputs own = outputsInto(dir.filePath(target));

    PictureList list;
    const PicturesRead read = readPictures(fotos, true, QString(), list, {}, own);
    QCOMPARE(read.paths, expectedPaths);
    QVERIFY(read.unreadable.isEmpty()); // the archive and the page were not even opened
    QCOMPARE(read.listed, expectedPaths.size());
    QCOMPARE(read.outputsLeftOutNote(), note);
    list.deleteAll();

    // Without subfolders only a target that is the picture folder leaves anything out.
    const PicturesRead flat = readPictures(fotos, false, QString(), list, {}, own);
    QCOMPARE(flat.outputsLeftOut > 0, filesFolder == "fotos");
    list.deleteAll();

    // The window's reading job hands the outputs on to the same reading.
    PictureReadingJob job;
    QSignalSpy finished(&job, &PictureReadingJob::finished);
    job.start(fotos, true, QString(), own);
    QVERIFY(finished.wait(10000));
    QCOMPARE(job.result().paths, expectedPaths);
    QCOMPARE(job.result().outputsLeftOutNote(), note);
}

QTEST_GUILESS_MAIN(TestPictureReading)
#include "tst_picturereading.moc"
