#include "ConversionTestKit.h"
#include "ScriptedPrompt.h"
#include "convert/ArchiveStep.h"
#include "convert/PromptedStart.h"
#include "files/AtomicFile.h"
#include "process/ChildStopper.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// The members of an archive, by 7-Zip's own listing, sorted.
QStringList archiveMembers(const QString &archive)
{
    QProcess listing;
    listing.start(realZip(), {"l", "-slt", archive});
    if (!listing.waitForFinished(60000))
        return {"(7z l did not end)"};
    const QString text = QString::fromUtf8(listing.readAll());
    const qsizetype entries = text.indexOf("\n----------\n");
    QStringList members;
    for (const QString &line : text.mid(entries).split(u'\n')) {
        if (line.startsWith("Path = "))
            members << line.mid(7);
    }
    members.sort();
    return members;
}

// The names of the target's files that the run makes, for pictures and the default names.
QStringList outputsOf(int pictures, bool withArchive)
{
    QStringList names;
    for (const char *stem : {"orgpic", "big", "pic", "tn", "quad"})
        for (int i = 0; i < pictures; ++i)
            names << QString("%1%2.jpg").arg(stem).arg(i);
    if (withArchive)
        names << "fotos.zip";
    names.sort();
    return names;
}

// The real 7-Zip's exit code, its chatter kept out of the test's output.
int runRealZip(const QStringList &arguments)
{
    QProcess zip;
    zip.setStandardOutputFile(QProcess::nullDevice());
    zip.start(realZip(), arguments);
    const bool ended = zip.waitForFinished(60000) && zip.exitStatus() == QProcess::NormalExit;
    return ended ? zip.exitCode() : -1;
}

bool isRegularFile(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

// The archive of the ORG copies: 7-Zip packs exactly the copies, works where nothing planted
// can redirect it, never outlives the program and can be called off.
class TestConversionArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sevenZipGetsTheExactListOfCopies();
    void fifoAmongTheCopiesDoesNotBlock();
    void staleCopiesOfALongerEarlierRunAreNotPacked();
    void noArchiveWithoutEveryCopy_data();
    void noArchiveWithoutEveryCopy();
    void copyNoLongerAFileFailsBeforeSevenZip_data();
    void copyNoLongerAFileFailsBeforeSevenZip();
    void wildOrEmptyStemNeverPacksTheArchive_data();
    void wildOrEmptyStemNeverPacksTheArchive();
    void linkUnderTheArchiveNameIsNeitherReadNorFollowed_data();
    void linkUnderTheArchiveNameIsNeitherReadNorFollowed();
    void nothingOfOursIsLeftInTheTarget_data();
    void nothingOfOursIsLeftInTheTarget();
    void chattySevenZipGivesOnlyTheEnd();
    void stoppedArchiverLeavesTheArchiveAsItWas();
    void stopBeforeTheStartNeverRunsSevenZip();
    void killedProgramTakesSevenZipAlong_data();
    void killedProgramTakesSevenZipAlong();

private:
    // Runs two pictures into m_target with 7-Zip at zip and the ORG stem given.
    bool runInto(const QString &zip, const QString &originalStem = "orgpic");
    // Starts the pictures' run into m_target as the front ends do, answering the question
    // about the files there with answer, and waits for its end.
    bool startAnswering(const QStringList &pictures, const QString &zip, Prompt::Button answer,
                        ScriptedPrompt *prompt);
    void skipWithoutSevenZip();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_target;
    std::unique_ptr<ConversionRun> m_run;
    std::unique_ptr<Recorder> m_recorder;
};

void TestConversionArchive::init()
{
    m_recorder.reset();
    m_run.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    for (int i = 0; i < 2; ++i)
        makePicture(m_dir->filePath(QString("src/p%1.jpg").arg(i)), QSize(120, 90));
    m_target = m_dir->filePath("web");
    QDir().mkdir(m_target);
}

bool TestConversionArchive::runInto(const QString &zip, const QString &originalStem)
{
    m_recorder.reset();
    m_run = std::make_unique<ConversionRun>();
    m_recorder = std::make_unique<Recorder>(*m_run);
    PictureList list;
    load(list, {m_dir->filePath("src/p0.jpg"), m_dir->filePath("src/p1.jpg")});
    ConversionSettings settings = settingsInto(m_target, zip);
    settings[Kind::Original].name = originalStem;
    return runToEnd(*m_run, *m_recorder, list, settings);
}

bool TestConversionArchive::startAnswering(const QStringList &pictures, const QString &zip,
                                           Prompt::Button answer, ScriptedPrompt *prompt)
{
    m_recorder.reset();
    m_run = std::make_unique<ConversionRun>();
    m_recorder = std::make_unique<Recorder>(*m_run);
    PictureList list;
    load(list, pictures);
    prompt->addAnswer(answer);
    ConversionSettings settings = settingsInto(m_target, zip);
    if (!PromptedStart::start(*m_run, settings, list, m_dir->filePath("src"), *prompt))
        return false;
    return QTest::qWaitFor([&] { return m_recorder->ended; }, 60000);
}

void TestConversionArchive::skipWithoutSevenZip()
{
    if (realZip().isEmpty())
        QSKIP("7z is not installed (p7zip-full)");
}

void TestConversionArchive::sevenZipGetsTheExactListOfCopies()
{
    // Beside the copies: things that match the ORG name but are no copies.
    const QString outside = m_dir->filePath("outside.jpg");
    TestFiles::write(outside, "fremd");
    QVERIFY(QFile::link(outside, m_target + "/orgpic8.jpg"));
    QVERIFY(QDir().mkdir(m_target + "/orgpic7.jpg"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_target + "/orgpic9.jpg").constData(), 0600), 0);
    TestFiles::write(m_target + "/" + AtomicFile::newTemporaryName() + "orgpic5.jpg");
    const QString zip = fakeZip(
            m_dir->path(),
            "pwd -P > '" + QFile::encodeName(m_dir->filePath("cwd.txt")) + "'; cp \"${3#@}\" '"
                    + QFile::encodeName(m_dir->filePath("list.txt")) + "'; : > \"$2\"; exit 0\n");
    QVERIFY(runInto(zip));
    QVERIFY2(m_recorder->allOk, qPrintable(m_recorder->messages[Kind::Archive]));
    verifySevenZipArguments(m_dir->filePath("args.txt"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(TestFiles::read(m_dir->filePath("list.txt")),
             QByteArray("./orgpic0.jpg\n./orgpic1.jpg\n"));
    QCOMPARE(QString(TestFiles::read(m_dir->filePath("cwd.txt"))).trimmed(),
             QDir(m_target).canonicalPath());
}

void TestConversionArchive::fifoAmongTheCopiesDoesNotBlock()
{
    skipWithoutSevenZip();
    const QByteArray fifo = QFile::encodeName(m_target + "/orgpic9.jpg");
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(runInto(realZip()) || [&] {
        // 7-Zip waits in the FIFO's open: a writer that comes and goes lets it go on, so that
        // the run and the test end.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QTest::qWaitFor([&] { return m_recorder->ended; }, 60000);
        return false;
    }());
    QVERIFY2(m_recorder->allOk, qPrintable(m_recorder->messages[Kind::Archive]));
    QCOMPARE(archiveMembers(m_target + "/fotos.zip"), QStringList({"orgpic0.jpg", "orgpic1.jpg"}));
}

// A longer earlier run left its copies up to orgpic57.jpg and an archive holding them all;
// the user has since taken pictures out and keeps the files ("Nein"). The new archive holds
// the copies of this run alone, with their new bytes, though the stale copies still stand
// beside them under names of the ORG pattern.
void TestConversionArchive::staleCopiesOfALongerEarlierRunAreNotPacked()
{
    skipWithoutSevenZip();
    makePicture(m_dir->filePath("src/p2.jpg"), QSize(100, 80));
    const QStringList three = {m_dir->filePath("src/p2.jpg"), m_dir->filePath("src/p0.jpg"),
                               m_dir->filePath("src/p1.jpg")};
    ScriptedPrompt prompt;
    QVERIFY(startAnswering(three, realZip(), Prompt::Button::No, &prompt));
    QVERIFY2(m_recorder->allOk, qPrintable(m_recorder->messages[Kind::Archive]));
    QVERIFY(QFile::copy(m_dir->filePath("src/p1.jpg"), m_target + "/orgpic57.jpg"));
    QCOMPARE(runRealZip({"a", m_target + "/fotos.zip", m_target + "/orgpic57.jpg"}), 0);
    QCOMPARE(archiveMembers(m_target + "/fotos.zip"),
             QStringList({"orgpic0.jpg", "orgpic1.jpg", "orgpic2.jpg", "orgpic57.jpg"}));

    QVERIFY(startAnswering({m_dir->filePath("src/p0.jpg"), m_dir->filePath("src/p1.jpg")},
                           realZip(), Prompt::Button::No, &prompt));
    QCOMPARE(prompt.questions().size(), 1); // the first run found an empty folder
    QVERIFY2(m_recorder->allOk, qPrintable(m_recorder->messages[Kind::Archive]));
    QVERIFY(isRegularFile(m_target + "/orgpic2.jpg") && isRegularFile(m_target + "/orgpic57.jpg"));
    QCOMPARE(archiveMembers(m_target + "/fotos.zip"), QStringList({"orgpic0.jpg", "orgpic1.jpg"}));
    const QString unpacked = m_dir->filePath("unpacked");
    QCOMPARE(runRealZip({"x", "-o" + unpacked, m_target + "/fotos.zip"}), 0);
    for (const char *name : {"orgpic0.jpg", "orgpic1.jpg"})
        QCOMPARE(checksum(unpacked + "/" + name), checksum(m_target + "/" + name));
    QCOMPARE(checksum(m_target + "/orgpic0.jpg"), checksum(m_dir->filePath("src/p0.jpg")));
}

void TestConversionArchive::noArchiveWithoutEveryCopy_data()
{
    QTest::addColumn<bool>("callOff"); // else the second picture is broken
    QTest::newRow("a picture fails") << false;
    QTest::newRow("the run is called off") << true;
}

// Without every copy of the run the archive would be incomplete: it is not made, and the one
// standing there stays as it was.
void TestConversionArchive::noArchiveWithoutEveryCopy()
{
    QFETCH(bool, callOff);
    TestFiles::write(m_target + "/fotos.zip", "the old archive");
    QStringList pictures;
    for (int i = 0; i < 6; ++i) {
        pictures << m_dir->filePath(QString("src/q%1.jpg").arg(i));
        makePicture(pictures.last(), QSize(800, 600));
    }
    if (!callOff)
        TestFiles::write(pictures[1], "broken");
    // Were 7-Zip started, it would first leave its mark and then be slow enough to be
    // stopped.
    const QString zip = fakeZip(m_dir->path(), ": > \"$2\"; exec sleep 30\n");
    m_run = std::make_unique<ConversionRun>();
    m_recorder = std::make_unique<Recorder>(*m_run);
    if (callOff)
        connect(m_run.get(), &ConversionRun::kindProgress, m_run.get(), &ConversionRun::callOff,
                Qt::QueuedConnection);
    PictureList list;
    load(list, pictures);
    QVERIFY(runToEnd(*m_run, *m_recorder, list, settingsInto(m_target, zip)));
    QCOMPARE(m_run->state(Kind::Archive), JobState::Failed);
    QCOMPARE(TestFiles::read(m_target + "/fotos.zip"), QByteArray("the old archive"));
    if (!callOff) {
        QCOMPARE(m_run->failedAt(Kind::Original), 1);
        QVERIFY(!QFile::exists(m_dir->filePath("args.txt"))); // 7-Zip never ran
    }
    for (const QString &entry : entriesOf(m_target))
        QVERIFY2(!AtomicFile::isTemporaryName(entry), qPrintable(entry));
}

void TestConversionArchive::copyNoLongerAFileFailsBeforeSevenZip_data()
{
    QTest::addColumn<QString>("instead"); // what stands under orgpic1.jpg
    QTest::newRow("nothing") << "";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link") << "link";
    QTest::newRow("folder") << "folder";
}

// A copy the run put in place is gone or was replaced before 7-Zip runs: the archive would
// miss a picture, block on the FIFO or pack what the link points at. The step fails naming
// the copy, without starting 7-Zip.
void TestConversionArchive::copyNoLongerAFileFailsBeforeSevenZip()
{
    QFETCH(QString, instead);
    TestFiles::write(m_target + "/orgpic0.jpg", "copy 0");
    const QString copy = m_target + "/orgpic1.jpg";
    const QString outside = m_dir->filePath("outside.jpg");
    TestFiles::write(outside, "fremd");
    if (instead == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(copy).constData(), 0600), 0);
    else if (instead == "link")
        QVERIFY(QFile::link(outside, copy));
    else if (instead == "folder")
        QVERIFY(QDir().mkdir(copy));
    const QStringList before = entriesOf(m_target);
    ConversionSettings settings = settingsInto(m_target, fakeZip(m_dir->path(), ": > \"$2\"\n"));
    const KindJob job = KindJob::forKind(Kind::Archive, settings, m_target + "/");
    const Outcome<void> packed = packArchive(job, {"orgpic0.jpg", "orgpic1.jpg"});
    QVERIFY(!packed);
    QVERIFY2(packed.reason().contains(copy), qPrintable(packed.reason()));
    QVERIFY(!QFile::exists(m_dir->filePath("args.txt")));
    QCOMPARE(entriesOf(m_target), before);
}

void TestConversionArchive::wildOrEmptyStemNeverPacksTheArchive_data()
{
    QTest::addColumn<QString>("stem");
    QTest::newRow("*") << "*";
    QTest::newRow("empty") << "";
}

// The settings refuse such stems before a run; the archiver takes their copies' names
// literally and must still never pack the archive, even when the list names it, nor grow it
// on a second call.
void TestConversionArchive::wildOrEmptyStemNeverPacksTheArchive()
{
    QFETCH(QString, stem);
    skipWithoutSevenZip();
    for (int i = 0; i < 2; ++i)
        QVERIFY(QFile::copy(m_dir->filePath(QString("src/p%1.jpg").arg(i)),
                            m_target + QString("/%1%2.jpg").arg(stem).arg(i)));
    const KindJob job
            = KindJob::forKind(Kind::Archive, settingsInto(m_target, realZip()), m_target + "/");
    const QStringList copies = {stem + "0.jpg", stem + "1.jpg", "fotos.zip"};
    Outcome<void> packed = packArchive(job, copies);
    QVERIFY2(packed, qPrintable(packed.reason()));
    const QString archive = m_target + "/fotos.zip";
    const QStringList first = archiveMembers(archive);
    const qint64 size = QFileInfo(archive).size();
    QVERIFY2(first.contains(stem + "0.jpg") && first.contains(stem + "1.jpg"),
             qPrintable(first.join(", ")));
    QVERIFY2(!first.contains("fotos.zip"), qPrintable(first.join(", ")));

    packed = packArchive(job, copies);
    QVERIFY2(packed, qPrintable(packed.reason()));
    QCOMPARE(archiveMembers(archive), first);
    QCOMPARE(QFileInfo(archive).size(), size);
}

void TestConversionArchive::linkUnderTheArchiveNameIsNeitherReadNorFollowed_data()
{
    QTest::addColumn<QString>("pointsTo"); // archive: a ZIP made here; plain: other bytes
    QTest::newRow("link to an archive elsewhere") << "archive";
    QTest::newRow("link to a file elsewhere") << "plain";
    QTest::newRow("dangling link") << "";
}

void TestConversionArchive::linkUnderTheArchiveNameIsNeitherReadNorFollowed()
{
    QFETCH(QString, pointsTo);
    skipWithoutSevenZip();
    const QString elsewhere = m_dir->filePath("elsewhere");
    QDir().mkdir(elsewhere);
    const QString victim = elsewhere + "/victim.zip";
    if (pointsTo == "archive") {
        TestFiles::write(elsewhere + "/geheim.txt", "geheim");
        QCOMPARE(QProcess::execute(realZip(), {"a", victim, elsewhere + "/geheim.txt"}), 0);
    } else if (pointsTo == "plain") {
        TestFiles::write(victim, "nicht anfassen");
    }
    const QByteArray before = checksum(victim);
    QVERIFY(QFile::link(victim, m_target + "/fotos.zip"));

    QVERIFY(runInto(realZip()));
    QVERIFY2(m_recorder->allOk, qPrintable(m_recorder->messages[Kind::Archive]));
    QCOMPARE(checksum(victim), before);
    QCOMPARE(QFile::exists(victim), !pointsTo.isEmpty()); // nothing made where it dangled
    QVERIFY(isRegularFile(m_target + "/fotos.zip"));
    QCOMPARE(archiveMembers(m_target + "/fotos.zip"), QStringList({"orgpic0.jpg", "orgpic1.jpg"}));
}

void TestConversionArchive::nothingOfOursIsLeftInTheTarget_data()
{
    QTest::addColumn<QByteArray>("body"); // empty: the real 7-Zip
    QTest::addColumn<bool>("ok");
    // 7-Zip writes its temporary file beside the archive it makes.
    QTest::newRow("7-Zip succeeds") << QByteArray() << true;
    QTest::newRow("7-Zip fails") << QByteArray(": > \"$2\"; : > \"$2.tmp\"; exit 2\n") << false;
    QTest::newRow("7-Zip is killed")
            << QByteArray(": > \"$2\"; : > \"$2.tmp\"; kill -9 $$\n") << false;
}

void TestConversionArchive::nothingOfOursIsLeftInTheTarget()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    if (body.isEmpty())
        skipWithoutSevenZip();
    QVERIFY(runInto(body.isEmpty() ? realZip() : fakeZip(m_dir->path(), body)));
    QCOMPARE(m_recorder->allOk, ok);
    QCOMPARE(entriesOf(m_target), outputsOf(2, ok));
}

void TestConversionArchive::chattySevenZipGivesOnlyTheEnd()
{
    const QString zip = fakeZip(m_dir->path(),
                                "yes 'Zeile ............................................' "
                                "| head -c 52428800; echo; echo 'FEHLER: Ende'; exit 2\n");
    QVERIFY(runInto(zip));
    QCOMPARE(m_run->state(Kind::Archive), JobState::Failed);
    const QString message = m_recorder->messages[Kind::Archive];
    QVERIFY2(message.endsWith("\nFEHLER: Ende\n"), qPrintable(message.right(200)));
    QVERIFY2(message.size() <= 2100, qPrintable(QString::number(message.size())));
    QCOMPARE(entriesOf(m_target), outputsOf(2, false));
}

void TestConversionArchive::stoppedArchiverLeavesTheArchiveAsItWas()
{
    TestFiles::write(m_target + "/fotos.zip", "the old archive");
    const QString pidFile = m_dir->filePath("pid.txt");
    const QString zip = fakeZip(m_dir->path(),
                                "echo neu > \"$2\"; echo $$ > '" + QFile::encodeName(pidFile)
                                        + "'; exec sleep 60\n");
    m_run = std::make_unique<ConversionRun>();
    m_recorder = std::make_unique<Recorder>(*m_run);
    PictureList list;
    load(list, {m_dir->filePath("src/p0.jpg"), m_dir->filePath("src/p1.jpg")});
    const Outcome<ConversionPlan> plan = ConversionPlan::check(settingsInto(m_target, zip));
    QVERIFY2(plan, qPrintable(plan.reason()));
    QVERIFY(m_run->start(list, *plan, ProtectedFiles()));
    QVERIFY(QTest::qWaitFor([&] { return TestFiles::read(pidFile).endsWith('\n'); }, 60000));
    const qint64 pid = TestFiles::read(pidFile).trimmed().toLongLong();
    m_run->stopArchiver();
    const bool ended = QTest::qWaitFor([&] { return m_recorder->ended; }, 20000);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL); // so that the run and the test end
    QVERIFY(ended);
    QCOMPARE(m_run->state(Kind::Original), JobState::Done);
    QCOMPARE(m_run->state(Kind::Archive), JobState::Failed);
    QVERIFY2(m_run->failure(Kind::Archive).contains("abgebrochen"),
             qPrintable(m_run->failure(Kind::Archive)));
    QVERIFY(QTest::qWaitFor([&] { return processIsGone(pid); }, 5000));
    QCOMPARE(TestFiles::read(m_target + "/fotos.zip"), QByteArray("the old archive"));
    QCOMPARE(entriesOf(m_target), outputsOf(2, true));
}

void TestConversionArchive::stopBeforeTheStartNeverRunsSevenZip()
{
    TestFiles::write(m_target + "/orgpic0.jpg", "copy");
    ConversionSettings settings = settingsInto(m_target, fakeZip(m_dir->path(), ": > \"$2\"\n"));
    const KindJob job = KindJob::forKind(Kind::Archive, settings, m_target + "/");
    ChildStopper stopper;
    stopper.stop();
    const Outcome<void> packed = packArchive(job, {"orgpic0.jpg"}, &stopper);
    const QString message = packed.reason();
    QVERIFY(!packed);
    QVERIFY2(message.contains("abgebrochen"), qPrintable(message));
    QVERIFY(!QFile::exists(m_dir->filePath("args.txt")));
    QCOMPARE(entriesOf(m_target), QStringList {"orgpic0.jpg"});
}

void TestConversionArchive::killedProgramTakesSevenZipAlong_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The program ends while 7-Zip works: 7-Zip ends with it. SIGTERM calls the run off in order
// and leaves nothing; after SIGKILL the next run into the folder clears what was left.
void TestConversionArchive::killedProgramTakesSevenZipAlong()
{
    QFETCH(int, signal);
    const QString pidFile = m_dir->filePath("pid.txt");
    const QString childPidFile = m_dir->filePath("child-pid.txt");
    // A wrapper that does not exec: its child is out of reach of the kernel's death signal.
    const QString zip
            = fakeZip(m_dir->path(),
                      "sleep 60 & echo $! > '" + QFile::encodeName(childPidFile) + "'; echo $$ > '"
                              + QFile::encodeName(pidFile) + "'; wait\n");
    const QString settings = m_dir->filePath("pixwand.ini");
    TestFiles::write(settings, "[KONVERTDLG]\r\nZIP_PROG=" + QFile::encodeName(zip) + "\r\n");
    const QStringList arguments = {"convert", "--settings", settings, "--existing",
                                   "keep",    "--target",   m_target, m_dir->filePath("src")};
    QProcess program;
    program.setStandardInputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(TestFiles::pixwandBinary(), arguments);
    QVERIFY(program.waitForStarted(30000));
    const bool zipRuns = QTest::qWaitFor(
            [&] {
                return TestFiles::read(pidFile).endsWith('\n')
                        || program.state() == QProcess::NotRunning;
            },
            60000);
    const qint64 pid = TestFiles::read(pidFile).trimmed().toLongLong();
    const qint64 childPid = TestFiles::read(childPidFile).trimmed().toLongLong();
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QVERIFY2(zipRuns && pid > 0 && childPid > 0, "the fake 7-Zip never ran");
    const bool gone
            = QTest::qWaitFor([&] { return processIsGone(pid) && processIsGone(childPid); }, 5000);
    for (const qint64 left : {pid, childPid})
        if (!processIsGone(left))
            ::kill(pid_t(left), SIGKILL);
    QVERIFY(gone);
    const auto leftovers
            = [&] { return entriesOf(m_target).filter(QRegularExpression("^\\.pixwand-tmp-")); };
    if (signal == SIGTERM) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + SIGTERM);
        QCOMPARE(leftovers(), QStringList());
        return;
    }
    QCOMPARE(leftovers().size(), 1); // 7-Zip's private folder

    TestFiles::write(settings,
                     "[KONVERTDLG]\r\nZIP_PROG="
                             + QFile::encodeName(fakeZip(m_dir->path(), ": > \"$2\"\n")) + "\r\n");
    QProcess again;
    again.setStandardInputFile(QProcess::nullDevice());
    again.start(TestFiles::pixwandBinary(), arguments);
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 0);
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(QFileInfo(m_target + "/fotos.zip").isFile());
}

QTEST_GUILESS_MAIN(TestConversionArchive)
#include "tst_conversionarchive.moc"
