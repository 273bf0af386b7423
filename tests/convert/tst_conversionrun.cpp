/*
 * Converts small sets of generated pictures into a temporary folder and checks the files, the
 * final state of each kind and the order of the reported events. A test loads a PictureList,
 * points the settings at a target folder and lets runToEnd drive a ConversionRun, while a Recorder
 * attached beforehand keeps the events as lines of text such as "progress ORG 2 3 / 3". In most
 * tests 7-Zip is a small shell script or is switched off, so its exit code and output can be
 * chosen. The last test of bad names stops at the plan and starts no run.
 */
#include "ConversionTestKit.h"
#include "convert/ConversionPlan.h"
#include "convert/ConversionProgress.h"
#include "files/AtomicFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace ConversionTestKit;

// The run: every output of every kind, in order, with its failures where they happen.
class TestConversionRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these slots itself, in this order. A slot whose name ends in _data is no test
    // of its own: it fills the table for the test of the same name, which then runs once for each
    // row and reads it with QFETCH.
    void threePicturesMakeAllFifteenFilesAndTheArchive();
    void commandLineProgressShowsLifeAndPlainOutcomes();
    void orgOffMakesNoArchive();
    void emptyListEndsAtOnceAndStillRunsSevenZip();
    void namesAreTakenLiterally();
    void orgCopiesAnyFileByteForByte();
    void transparentPictureLiesOnWhiteInEveryKind();
    void unreadablePictureStopsEveryKindThere();
    void sevenZipFailures_data();
    void sevenZipFailures();
    void sourcePictureIsNeverOverwritten();
    void progressComesInPictureOrder_data();
    void progressComesInPictureOrder();
    void badNamesAreRefusedBeforeAnythingStarts_data();
    void badNamesAreRefusedBeforeAnythingStarts();
};

// Needs the real 7-Zip, because a script in its place could not show what ends up inside the
// archive. Without the program the test is skipped, not failed.
void TestConversionRun::threePicturesMakeAllFifteenFilesAndTheArchive()
{
    if (realZip().isEmpty())
        QSKIP("7z is not installed (p7zip-full)");
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.filePath("src"), 3, QSize(4000, 3000)));
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settingsInto(dir.filePath("web"), realZip())));
    QVERIFY(recorder.allOk);

    // Five stems times three pictures give fifteen files, and the archive makes sixteen. The list
    // is sorted because the folder is read in order of names.
    QStringList expected {"fotos.zip"};
    for (const char *stem : {"orgpic", "big", "pic", "tn", "quad"})
        for (int i = 0; i < 3; ++i)
            expected << QString("%1%2.jpg").arg(stem).arg(i);
    expected.sort();
    // Hidden files are listed too, so a temporary file left behind by the run would make the lists
    // differ.
    QCOMPARE(QDir(dir.filePath("web")).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // The percentage decides here and not a box: 4000 x 3000 at 60 % is 2400 x 1800.
    QCOMPARE(QImage(dir.filePath("web/big0.jpg")).size(), QSize(2400, 1800)); // 60 %
    QCOMPARE(QImage(dir.filePath("web/quad2.jpg")).size(), QSize(100, 100));
    // The first number is the picture's index from 0, the second the count of pictures done: the
    // last of three is "2 3 / 3".
    for (const char *kind : {"QUAD", "KLEIN", "GROSS", "MITTEL", "ORG"})
        QVERIFY(recorder.lines.contains(QString("progress %1 2 3 / 3").arg(kind)));
    QCOMPARE(recorder.lines.first(), "status In Arbeit, bitte warten ...");
    // The n is optional in the pattern, so that "1 Sekunde" fits as well as "2 Sekunden".
    QVERIFY(recorder.lines.last().contains(
            QRegularExpression("^status Fertig mit \\d+ Sekunden?$")));
    // The archive has no pictures to count. It reports just two steps, 5 when 7-Zip is at work and
    // 10 at the end, and the same 10 comes with "Fehler" when it fails.
    QCOMPARE(recorder.of("progress ZIP"),
             QStringList({"progress ZIP 5 In Arbeit", "progress ZIP 10 Fertig"}));
    for (const Kind kind : kAllKinds)
        QCOMPARE(run.state(kind), JobState::Done);

    QProcess list7z;
    // The command l lists the archive without unpacking it. Three files and no big0.jpg show that
    // only the copies of the originals were packed, not the other outputs beside them.
    list7z.start(realZip(), {"l", dir.filePath("web/fotos.zip")});
    QVERIFY(list7z.waitForFinished());
    const QString listing = QString::fromLocal8Bit(list7z.readAll());
    QVERIFY(listing.contains("orgpic0.jpg") && listing.contains("orgpic2.jpg"));
    QVERIFY(listing.contains("3 files"));
    QVERIFY(!listing.contains("big0.jpg"));
}

// The archive is made of the ORG copies, so without them it must not be started. Only ORG is
// switched off in the settings here; that the run then treats ZIP as off is what the test checks.
void TestConversionRun::orgOffMakesNoArchive()
{
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.filePath("src"), 2));
    // The target is given with a slash at its end, which must not spoil the names of the outputs.
    ConversionSettings settings
            = settingsInto(dir.filePath("web/"), fakeZip(dir.path(), "exit 0\n"));
    settings[Kind::Original].enabled = false;
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY(!run.isEnabled(Kind::Archive));
    // A kind that is off never leaves Pending: it counts neither as done nor as failed.
    QCOMPARE(run.state(Kind::Archive), JobState::Pending);
    // The script standing in for 7-Zip leaves its arguments in args.txt, so a missing file means
    // that it was never called.
    QVERIFY(!QFile::exists(dir.filePath("args.txt")));
    QVERIFY(recorder.of("started ZIP").isEmpty());
    QVERIFY(QFile::exists(dir.filePath("web/tn1.jpg"))
            && !QFile::exists(dir.filePath("web/orgpic0.jpg")));
}

// With no pictures the kinds have nothing to do and still end well, and ZIP follows them as it
// does after a full run.
void TestConversionRun::emptyListEndsAtOnceAndStillRunsSevenZip()
{
    QTemporaryDir dir;
    PictureList list;
    // The space in the folder's name would break a command line that is put together without
    // keeping each argument whole.
    const QString target = dir.filePath("my web");
    QDir().mkdir(target);
    ConversionRun run;
    Recorder recorder(run);
    // Like 7-Zip with a pattern that matches nothing: an empty archive and code 0.
    QVERIFY(runToEnd(run, recorder, list,
                     settingsInto(target, fakeZip(dir.path(), ": > \"$2\"; exit 0\n"))));
    QVERIFY(recorder.allOk);
    QVERIFY(recorder.of("progress [A-Y]").isEmpty()); // no picture label
    QVERIFY(recorder.lines.contains("started ORG 0 0"));
    // 7-Zip runs in the target folder, writes into a private folder there and reads the
    // names to pack from a list file beside its archive.
    verifySevenZipArguments(dir.filePath("args.txt"));
    // A check that fails inside the helper only leaves the helper. Without this question the test
    // would go on and report later failures that hide the first one.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFile::exists(target + "/fotos.zip")); // renamed into place
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList {"fotos.zip"});
}

// A percent sign in a name is plain text: "50%" and picture 0 give "50%0.jpg", and "%d %s" must
// not be filled in like a format.
void TestConversionRun::namesAreTakenLiterally()
{
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.path(), 2));
    ConversionSettings settings = settingsInto(dir.filePath("web"), QString());
    // None of these names matters to 7-Zip, so the archive is off and the path of its program may
    // stay empty.
    settings[Kind::Archive].enabled = false;
    settings[Kind::Small].name = "50%";
    settings[Kind::Medium].name = "%d %s";
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    for (const char *name : {"50%0.jpg", "50%1.jpg", "%d %s0.jpg", "%d %s1.jpg"})
        QVERIFY2(QFile::exists(dir.filePath("web/") + name), name);
}

// ORG copies the file and does not encode it again. A PNG therefore arrives as orgpic0.jpg with
// its bytes unchanged: the ending is fixed and says nothing about the content.
void TestConversionRun::orgCopiesAnyFileByteForByte()
{
    QTemporaryDir dir;
    makePicture(dir.filePath("a.png"), QSize(64, 48));
    PictureList list;
    load(list, {dir.filePath("a.png")});
    ConversionSettings settings = settingsInto(dir.filePath("web"), QString());
    settings[Kind::Archive].enabled = false;
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QCOMPARE(TestFiles::read(dir.filePath("web/orgpic0.jpg")),
             TestFiles::read(dir.filePath("a.png")));
    // An image that cannot be read has the format Format_Invalid, so this only asks whether the
    // PNG was turned into a readable picture for the other kind.
    QCOMPARE(QImage(dir.filePath("web/pic0.jpg")).format() != QImage::Format_Invalid, true);
}

// The big output is put on white in its own pixels while it is written, and the smaller
// ones are scaled from it after: they must get it back as it was, not twice on white (where
// half black would come out white).
void TestConversionRun::transparentPictureLiesOnWhiteInEveryKind()
{
    QTemporaryDir dir;
    // Thirds: opaque red, black at half alpha, clear.
    QImage picture(2000, 1500, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // In Source mode the colours replace what is there, alpha included. With the usual blending
    // the half black would be mixed with the ground before the run ever sees it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 667, 1500, QColor(255, 0, 0));
    // The strips end at 667 and 1333, which leaves the last 667 columns clear.
    painter.fillRect(667, 0, 666, 1500, QColor(0, 0, 0, 128));
    painter.end();
    QVERIFY(picture.save(dir.filePath("a.png")));
    PictureList list;
    load(list, {dir.filePath("a.png")});
    ConversionSettings settings = settingsInto(dir.filePath("web"), QString());
    settings[Kind::Archive].enabled = false;
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY(recorder.allOk);

    // Black at alpha 128 on white leaves 255 - 128 = 127 of each channel, and the clear strip
    // becomes pure white.
    const QColor expected[] = {QColor(255, 0, 0), QColor(127, 127, 127), QColor(255, 255, 255)};
    for (const char *stem : {"big", "pic", "tn", "quad"}) {
        const QImage output(dir.filePath(QString("web/%1%2.jpg").arg(stem).arg(0)));
        QVERIFY2(!output.isNull(), stem);
        // The square is the middle of the picture: its thirds are narrower.
        const bool square = QByteArray(stem) == "quad";
        // Where to look, as a share of the width, in the middle of each strip. The square takes
        // columns 250 to 1750 of the 2000, so red covers (667 - 250) / 1500 = 0.28 of it with its
        // middle at 0.14, and the clear strip mirrors that at 0.86.
        const double at[] = {square ? 0.14 : 1.0 / 6, 0.5, square ? 0.86 : 5.0 / 6};
        for (int third = 0; third < 3; ++third) {
            const QColor seen
                    = output.pixelColor(int(at[third] * output.width()), output.height() / 2);
            // JPEG and scaling shift colours a little. A tolerance of 12 lets that pass and is
            // still far from the 128 between half black and white.
            const bool near = qAbs(seen.red() - expected[third].red()) <= 12
                    && qAbs(seen.green() - expected[third].green()) <= 12
                    && qAbs(seen.blue() - expected[third].blue()) <= 12;
            QVERIFY2(near,
                     qPrintable(QString("%1, third %2: %3").arg(stem).arg(third).arg(seen.name())));
        }
    }
}

// The kinds go through the pictures in order and stop at the first one that fails. With picture 2
// of five broken, the outputs 0 and 1 stay and nothing is written for 2, 3 and 4, although the
// last two could be read.
void TestConversionRun::unreadablePictureStopsEveryKindThere()
{
    QTemporaryDir dir;
    QStringList paths = makePictures(dir.filePath("src"), 5);
    TestFiles::write(paths[2], "no picture"); // fails to load: an entry without picture
    PictureList list;
    load(list, paths);
    QVERIFY(!list.at(2)->hasImage());
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    Recorder recorder(run);
    // This script would succeed if it were called, so a failed ZIP can only come from the
    // pictures.
    QVERIFY(runToEnd(run, recorder, list,
                     settingsInto(dir.filePath("web"), fakeZip(dir.path(), "exit 0\n"))));
    QVERIFY(!recorder.allOk);
    for (const char *stem : {"orgpic", "big", "pic", "tn", "quad"}) {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFile::exists(dir.filePath("web/%1%2.jpg").arg(stem).arg(i)), i < 2);
    }
    for (const char *kind : {"QUAD", "KLEIN", "GROSS", "MITTEL", "ORG"}) {
        // The broken picture is still counted: the last progress stands at index 2 with 3 of 5,
        // and after it comes no other.
        QCOMPARE(recorder.of(QString("progress %1").arg(kind)).last(),
                 QString("progress %1 2 3 / 5").arg(kind));
        QVERIFY(recorder.lines.contains(QString("failed %1 2").arg(kind)));
    }
    for (const Kind kind : kAllKinds)
        QCOMPARE(run.state(kind), JobState::Failed);
    QCOMPARE(run.failedAt(Kind::Original), 2);
    // An archive of only some of the originals is not made: ZIP fails along with ORG, without a
    // start of the program.
    QVERIFY(!QFile::exists(dir.filePath("args.txt"))); // 7-Zip was not run
    QCOMPARE(recorder.of("progress ZIP").last(), "progress ZIP 10 Fehler");
    QVERIFY(recorder.lines.last().startsWith("status Fertig mit "));
}

// Each body is a shell script in which $2 is the path of the archive to write. The scripts create
// that file before they fail, so there is something for the run to clear away.
void TestConversionRun::sevenZipFailures_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: no program at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray()
                             << "7-Zip kann nicht gestartet werden: %1: Nicht gefunden";
    // The exit code 1 is only a warning for 7-Zip, but a picture may be missing from the archive
    // then, so it counts as a failure and the program's own words are shown.
    QTest::newRow("warning") << QByteArray(
            "echo 'WARNING: cannot open orgpic1.jpg'; : > \"$2\"; exit 1\n")
                             << "WARNING: cannot open orgpic1.jpg";
    // A program that prints nothing still needs a message, which then gives its exit code.
    QTest::newRow("fatal silent") << QByteArray(": > \"$2\"; exit 2\n")
                                  << "7-Zip endete mit dem Code 2.";
    // $$ is the script's own process number, so it kills itself. What it printed before that is
    // kept below the message.
    QTest::newRow("killed") << QByteArray("echo half; : > \"$2\"; kill -9 $$\n")
                            << "7-Zip ist abgestürzt (Signal 9).\nhalf";
}

void TestConversionRun::sevenZipFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.filePath("src"), 2));
    QDir().mkdir(dir.filePath("web"));
    TestFiles::write(dir.filePath("web/fotos.zip"), "the old archive");
    // The folder "no" does not exist, so the start itself fails.
    const QString zip = body.isEmpty() ? dir.filePath("no/7z") : fakeZip(dir.path(), body);
    // Only the message for a missing program has a place for the path. QString::arg warns when
    // there is none to fill.
    if (message.contains("%1"))
        message = message.arg(zip);
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settingsInto(dir.filePath("web"), zip)));
    QVERIFY(!recorder.allOk);
    QCOMPARE(run.state(Kind::Archive), JobState::Failed);
    // The copies were finished before 7-Zip ran, and its failure does not change their state.
    QCOMPARE(run.state(Kind::Original), JobState::Done);
    QVERIFY2(recorder.messages[Kind::Archive].contains(message),
             qPrintable(recorder.messages[Kind::Archive]));
    QCOMPARE(recorder.of("progress ZIP").last(), "progress ZIP 10 Fehler");
    // A failed 7-Zip leaves the archive as it was, and no temporary archive behind.
    QCOMPARE(TestFiles::read(dir.filePath("web/fotos.zip")), QByteArray("the old archive"));
    // Two pictures in five kinds make ten files, and the old archive is the eleventh. Hidden files
    // count as well, so a leftover would show.
    QCOMPARE(QDir(dir.filePath("web")).entryList(QDir::Files | QDir::Hidden).size(), 11);
}

void TestConversionRun::sourcePictureIsNeverOverwritten()
{
    // Pictures orgpic0.jpg, orgpic1.jpg, x.jpg run into their own folder: ORG would write
    // orgpic0.jpg over the first picture itself.
    QTemporaryDir dir;
    QStringList paths;
    for (const char *name : {"orgpic0.jpg", "orgpic1.jpg", "x.jpg"}) {
        paths << dir.filePath(name);
        makePicture(paths.last(), QSize(120, 90));
    }
    const QByteArray first = TestFiles::read(paths[0]);
    const QByteArray second = TestFiles::read(paths[1]);
    PictureList list;
    load(list, paths);
    // The extra "/./" spells the folder differently from the paths of the pictures. Comparing the
    // two as text would miss that they are the same file.
    ConversionSettings settings = settingsInto(dir.path() + "/./", QString());
    settings[Kind::Archive].enabled = false;
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QCOMPARE(run.state(Kind::Original), JobState::Failed);
    // The very first copy is refused. The second would have hit its own source too, which is why
    // the bytes of both are compared.
    QCOMPARE(run.failedAt(Kind::Original), 0);
    QVERIFY(run.failure(Kind::Original).contains("Quellbild"));
    QCOMPARE(TestFiles::read(paths[0]), first);
    QCOMPARE(TestFiles::read(paths[1]), second);
    QVERIFY(!QFile::exists(dir.filePath("orgpic2.jpg"))); // nothing after the failure
    QCOMPARE(run.state(Kind::Small), JobState::Done); // the others go on
    QVERIFY(QFile::exists(dir.filePath("tn2.jpg")));
}

// A budget too small for any picture lets each run alone; one for about a big picture makes
// the big ones wait for each other while the small ones go on. Neither may change the order or
// leave a picture out, nor stop the run. A file bigger than the budget is refused unread, so
// the smallest budget is that of the largest file: every decode still needs more.
void TestConversionRun::progressComesInPictureOrder_data()
{
    QTest::addColumn<qint64>("memoryBudget"); // 0: the run's own; -1: the largest file's size
    QTest::newRow("default budget") << qint64(0);
    QTest::newRow("every picture alone") << qint64(-1);
    // A big picture of 2400 x 1600 takes about 15.4 million bytes at four bytes a pixel. One fits
    // into the 20971520 bytes, two do not.
    QTest::newRow("room for about one big picture") << qint64(20) * 1024 * 1024;
}

void TestConversionRun::progressComesInPictureOrder()
{
    QFETCH(qint64, memoryBudget);
    QTemporaryDir dir;
    PictureList list;
    // Big and small pictures mixed, so that the workers finish out of order.
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths << dir.filePath(QString("p%1.jpg").arg(i));
        // The pictures 0, 3, 6 and 9 are the big ones, so quick small ones always follow a slow
        // one.
        makePicture(paths.last(), i % 3 == 0 ? QSize(2400, 1600) : QSize(80, 60));
    }
    load(list, paths);
    ConversionSettings settings = settingsInto(dir.filePath("web"), QString());
    settings[Kind::Archive].enabled = false;
    QDir().mkdir(dir.filePath("web"));
    ConversionRun run;
    // The budget is set before the run starts. For 0 neither branch is taken and the run keeps its
    // own.
    if (memoryBudget < 0) {
        qint64 largest = 0;
        for (const QString &path : std::as_const(paths))
            largest = qMax(largest, QFileInfo(path).size());
        run.setMemoryBudget(largest);
    } else if (memoryBudget > 0) {
        run.setMemoryBudget(memoryBudget);
    }
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    for (const char *kind : {"QUAD", "KLEIN", "GROSS", "MITTEL", "ORG"}) {
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected << QString("progress %1 %2 %3 / 12").arg(kind).arg(i).arg(i + 1);
        // Comparing the whole list finds a wrong order as well as a missing or a doubled picture.
        QCOMPARE(recorder.of(QString("progress %1").arg(kind)), expected);
        const qsizetype finishedAt = recorder.lines.indexOf(QString("finished %1 1").arg(kind));
        // A missing "finished" line gives -1 and fails here too, since the last progress line is
        // known to exist by now.
        QVERIFY(finishedAt > recorder.lines.indexOf(expected.last()));
    }
    // Twelve pictures in five kinds, with the archive off.
    QCOMPARE(QDir(dir.filePath("web")).entryList(QDir::Files | QDir::Hidden).size(), 60);
}

// Names that would lead out of the target folder or name no file in it.
void TestConversionRun::badNamesAreRefusedBeforeAnythingStarts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("stem with /") << "ORG_NAME"
                                 << "../orgpic";
    QTest::newRow("stem is a path") << "KLEIN_NAME"
                                    << "/tmp/tn";
    QTest::newRow("archive ..") << "ZIP_NAME"
                                << "..";
    QTest::newRow("archive in parent") << "ZIP_NAME"
                                       << "../fotos.zip";
    QTest::newRow("archive empty") << "ZIP_NAME"
                                   << "";
}

void TestConversionRun::badNamesAreRefusedBeforeAnythingStarts()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.path(), 1));
    ConversionSettings settings
            = settingsInto(dir.filePath("web"), fakeZip(dir.path(), "exit 0\n"));
    // The name is taken as it is when it is set. It is refused only by ConversionPlan::check,
    // which looks at the settings as a whole and without which there is no plan to run.
    QVERIFY(settings.set(key, value));
    ConversionRun run;
    Recorder recorder(run);
    const Outcome<ConversionPlan> plan = ConversionPlan::check(settings);
    const QString message = plan.reason();
    QVERIFY(!plan);
    QVERIFY2(message.contains(": Der Name \""), qPrintable(message));
    QVERIFY(recorder.lines.isEmpty());
    QVERIFY(!run.isRunning());
}

// Without a terminal: lines with the counters come while kinds run (here at every step), and
// each kind's last line says its outcome once, with no empty counter.
void TestConversionRun::commandLineProgressShowsLifeAndPlainOutcomes()
{
    QTemporaryDir dir;
    PictureList list;
    load(list, makePictures(dir.path(), 4));
    // The exit code 2 makes ZIP fail, so that the text holds both outcomes, a finished kind and a
    // failed one.
    ConversionSettings settings
            = settingsInto(dir.filePath("web"), fakeZip(dir.path(), "exit 2\n"));
    QDir().mkpath(dir.filePath("web"));
    ConversionRun run;
    QString text;
    QTextStream err(&text);
    ConversionProgress progress(run, {}, err, false, 0);
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    err.flush();
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // With a regular expression indexOf wants the whole line to match, hence the ".*" at the end.
    // The counter comes somewhere after "In Arbeit: ".
    const qsizetype firstLife = lines.indexOf(QRegularExpression("In Arbeit: .*\\d+ / 4.*"));
    const qsizetype quadDone = lines.indexOf("QUAD: 4 / 4 fertig");
    QVERIFY2(firstLife >= 0 && quadDone > firstLife, qPrintable(text));
    QVERIFY2(lines.contains("ZIP: Fehler"), qPrintable(lines.mid(lines.size() - 8).join(" | ")));
    // ZIP has no pictures to count, so a colon followed by two spaces would be the gap where its
    // counter was left empty.
    QVERIFY2(!text.contains("Fehler Fehler") && !text.contains(":  "), qPrintable(text));
}

// No window system is needed: QImage and a QPainter on it work with the core application alone.
// The moc file is included below because the class with Q_OBJECT stands in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
