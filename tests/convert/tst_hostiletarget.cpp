#include "ConversionTestKit.h"
#include "ScriptedPrompt.h"
#include "convert/ConversionTexts.h"
#include "convert/PromptedStart.h"
#include "convert/TargetFolder.h"
#include "files/AtomicFile.h"
#include "files/FolderLock.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "gallery/PhpPage.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

bool isOurs(const QString &name)
{
    return AtomicFile::isTemporaryName(name);
}

} // namespace

// The target folder holds what someone else put there: links, files the user keeps, what a
// killed run left, another run. The run follows none of it and costs the user no file.
class TestHostileTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keptFilesAfterAFailingPictureStay();
    void linksUnderOutputNamesAreReplacedNotFollowed_data();
    void linksUnderOutputNamesAreReplacedNotFollowed();
    void deletingRemovesLinksThemselvesAndNoFolder();
    void sourceWithALatin1NameIsNotDeleted();
    void secondRunIntoTheSameFolderIsRefused();
    void secondProcessIntoTheSameFolderIsRefused();
    void leftoversOfAKilledRunAreClearedAndNeverRead();
    void calledOffRunKeepsWhatItPutInPlaceAndNothingElse();
    void everyEndOfACommandLineRunIsClean_data();
    void everyEndOfACommandLineRunIsClean();
    void targetTheRunCannotUseIsRefusedBeforeAnythingIsMade_data();
    void targetTheRunCannotUseIsRefusedBeforeAnythingIsMade();

private:
    // Starts a conversion as the dialog and the command line do, and waits for its end.
    bool convert(ConversionSettings settings, ScriptedPrompt &prompt, ConversionRun &run);
    QString target() const { return m_dir->filePath("web"); }
    QString elsewhere(const QString &name) const { return m_dir->filePath("elsewhere/" + name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    PictureList m_pictures;
};

void TestHostileTarget::init()
{
    m_pictures.deleteAll();
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(target());
    QDir().mkpath(m_dir->filePath("elsewhere"));
    TestFiles::write(m_dir->filePath("none.ini"), ""); // no settings: the defaults
}

bool TestHostileTarget::convert(ConversionSettings settings, ScriptedPrompt &prompt,
                                ConversionRun &run)
{
    settings.m_targetFolder = target();
    Recorder recorder(run);
    if (!PromptedStart::start(run, settings, m_pictures, m_dir->filePath("pics"), prompt))
        return false;
    return QTest::qWaitFor([&] { return recorder.ended; }, 60000);
}

// Picture 0 is slow, picture 1 broken and the later ones tiny: the workers have made the
// later outputs before the kinds learn that they stop at picture 1. The files the user kept
// under those names (answer "Nein") must survive; only what the run made goes.
void TestHostileTarget::keptFilesAfterAFailingPictureStay()
{
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(4000, 3000));
    TestFiles::write(m_dir->filePath("pics/p1.jpg"), "broken");
    for (int i = 2; i < 6; ++i)
        makePicture(m_dir->filePath(QString("pics/p%1.jpg").arg(i)), QSize(40, 30));
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << m_dir->filePath(QString("pics/p%1.jpg").arg(i));
    load(m_pictures, paths);
    const QStringList kept = {"big3.jpg", "tn4.jpg", "orgpic5.jpg", "pic2.jpg", "quad3.jpg"};
    for (const QString &name : kept)
        TestFiles::write(target() + "/" + name, "kept by the user: " + name.toUtf8());

    ScriptedPrompt prompt({Prompt::Button::No});
    ConversionRun run;
    ConversionSettings settings;
    settings[Kind::Archive].enabled = false;
    QVERIFY(convert(settings, prompt, run));

    for (const QString &name : kept)
        QCOMPARE(TestFiles::read(target() + "/" + name), "kept by the user: " + name.toUtf8());
    for (Kind kind : {Kind::Big, Kind::Medium, Kind::Small, Kind::Square, Kind::Original})
        QCOMPARE(run.failedAt(kind), 1);
    const QStringList expected
            = QStringList {"big0.jpg", "orgpic0.jpg", "pic0.jpg", "quad0.jpg", "tn0.jpg"} + kept;
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(entriesOf(target()), sortedExpected);
}

// A link under an output's name, pointing at a file elsewhere or at nothing, for every kind
// and the gallery page, and under both ways of making a new file.
void TestHostileTarget::linksUnderOutputNamesAreReplacedNotFollowed_data()
{
    QTest::addColumn<bool>("exclusiveCreate");
    QTest::newRow("anonymous file") << false;
    QTest::newRow("exclusive create") << true;
}

void TestHostileTarget::linksUnderOutputNamesAreReplacedNotFollowed()
{
    QFETCH(bool, exclusiveCreate);
    for (int i = 0; i < 2; ++i)
        makePicture(m_dir->filePath(QString("pics/p%1.jpg").arg(i)), QSize(320, 240));
    load(m_pictures, {m_dir->filePath("pics/p0.jpg"), m_dir->filePath("pics/p1.jpg")});
    const QStringList outputs
            = {"orgpic0.jpg", "big0.jpg", "pic1.jpg", "tn0.jpg", "quad1.jpg", "m_index.php"};
    QMap<QString, QByteArray> victims;
    for (const QString &name : outputs) {
        TestFiles::write(elsewhere("victim-" + name), "precious " + name.toUtf8());
        victims[elsewhere("victim-" + name)] = checksum(elsewhere("victim-" + name));
        QVERIFY(QFile::link(elsewhere("victim-" + name), target() + "/" + name));
    }
    QVERIFY(QFile::link(elsewhere("made-by-link.jpg"), target() + "/pic0.jpg"));

    AtomicFile::forceExclusiveCreate(exclusiveCreate);
    ScriptedPrompt prompt({Prompt::Button::No});
    ConversionRun run;
    ConversionSettings settings;
    settings[Kind::Archive].enabled = false;
    const bool converted = convert(settings, prompt, run);
    const auto page = PhpPage::write(target() + "/m_index.php", "<?php echo 1; ?>");
    AtomicFile::forceExclusiveCreate(false);
    QVERIFY(converted);
    QVERIFY(page.ok());

    for (auto victim = victims.cbegin(); victim != victims.cend(); ++victim)
        QCOMPARE(checksum(victim.key()), victim.value());
    QVERIFY(!QFileInfo::exists(elsewhere("made-by-link.jpg")));
    for (const QString &name : outputs + QStringList {"pic0.jpg"}) {
        const QFileInfo output(target() + "/" + name);
        QVERIFY2(output.isFile() && !output.isSymLink(), qPrintable(name));
    }
    QCOMPARE(TestFiles::read(target() + "/orgpic0.jpg"),
             TestFiles::read(m_dir->filePath("pics/p0.jpg")));
}

// "Ja" takes the files in the target away: a link is removed itself (pointing at a file, at
// nothing, at a folder), what it points at stays; folders stay with their contents.
void TestHostileTarget::deletingRemovesLinksThemselvesAndNoFolder()
{
    TestFiles::write(elsewhere("victim.jpg"), "precious");
    TestFiles::write(elsewhere("folder/inside.jpg"), "inside");
    TestFiles::write(target() + "/old.jpg");
    TestFiles::write(target() + "/sub/keep.jpg");
    QVERIFY(QFile::link(elsewhere("victim.jpg"), target() + "/link-to-file.jpg"));
    QVERIFY(QFile::link(elsewhere("nothing.jpg"), target() + "/dangling.jpg"));
    QVERIFY(QFile::link(elsewhere("folder"), target() + "/link-to-folder"));

    ScriptedPrompt prompt({Prompt::Button::Yes});
    QVERIFY(TargetFolder::prepareTargetFolder(target(), m_dir->filePath("pics"), ProtectedFiles(),
                                              PromptedStart::askingThrough(prompt)));
    QCOMPARE(prompt.questions().value(0).text,
             QString("Im Verzeichnis \"%1\" stehen 4 Dateien.\nSollen diese Dateien in den "
                     "Papierkorb verschoben werden?\n3 Verknüpfungen darunter werden gelöscht, "
                     "nicht verschoben.\nDarunter auch: dangling.jpg, "
                     "link-to-file.jpg, link-to-folder, "
                     "old.jpg")
                     .arg(target()));
    QCOMPARE(entriesOf(target()), QStringList {"sub"});
    QCOMPARE(TestFiles::read(target() + "/sub/keep.jpg"), QByteArray("x"));
    QCOMPARE(TestFiles::read(elsewhere("victim.jpg")), QByteArray("precious"));
    QCOMPARE(TestFiles::read(elsewhere("folder/inside.jpg")), QByteArray("inside"));
}

// A source picture among the target's files keeps its protection when its name is not
// UTF-8: deleting compares the names by their bytes.
void TestHostileTarget::sourceWithALatin1NameIsNotDeleted()
{
    const QByteArray raw = QFile::encodeName(target())
            + "/Gr\xfc\xdf"
              "e.jpg";
    FILE *handle = fopen(raw.constData(), "w");
    QVERIFY(handle);
    fclose(handle);
    TestFiles::write(target() + "/old.txt");
    ScriptedPrompt prompt({Prompt::Button::Yes});
    QVERIFY(TargetFolder::prepareTargetFolder(target(), m_dir->filePath("pics"),
                                              ProtectedFiles({decodePath(raw)}),
                                              PromptedStart::askingThrough(prompt)));
    QVERIFY(QFileInfo::exists(target() + "/old.txt") == false);
    QCOMPARE(::access(raw.constData(), F_OK), 0);
    ::unlink(raw.constData());
}

// While a run goes on in a folder, a second one into it is refused before it asks, deletes
// or writes anything; once the first has ended the folder is free again.
void TestHostileTarget::secondRunIntoTheSameFolderIsRefused()
{
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(64, 48));
    load(m_pictures, {m_dir->filePath("pics/p0.jpg")});
    TestFiles::write(target() + "/old.txt");
    ConversionSettings settings = settingsInto(target(), fakeZip(m_dir->path(), "sleep 3\n"));
    settings.m_targetFolder = target();
    ScriptedPrompt firstPrompt({Prompt::Button::No});
    ConversionRun first;
    Recorder firstRecorder(first);
    QVERIFY(PromptedStart::start(first, settings, m_pictures, m_dir->filePath("pics"),
                                 firstPrompt));

    ScriptedPrompt secondPrompt({Prompt::Button::Yes});
    ConversionRun second;
    QVERIFY(!PromptedStart::start(second, settings, m_pictures, m_dir->filePath("pics"),
                                  secondPrompt));
    QCOMPARE(secondPrompt.messages(), QStringList {targetBusyText(target())});
    QVERIFY(secondPrompt.questions().isEmpty());
    QVERIFY(QFileInfo::exists(target() + "/old.txt"));

    QVERIFY(QTest::qWaitFor([&] { return firstRecorder.ended; }, 60000));
    ScriptedPrompt thirdPrompt({Prompt::Button::No});
    ConversionRun third;
    Recorder thirdRecorder(third);
    QVERIFY(PromptedStart::start(third, settings, m_pictures, m_dir->filePath("pics"),
                                 thirdPrompt));
    QVERIFY(QTest::qWaitFor([&] { return thirdRecorder.ended; }, 60000));
}

// Another process (here: the lock the test holds) has the folder: `convert` exits 1 with
// the message, before anything is deleted.
void TestHostileTarget::secondProcessIntoTheSameFolderIsRefused()
{
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(64, 48));
    TestFiles::write(target() + "/old.txt");
    FolderLock other(target());
    QCOMPARE(other.state(), FolderLock::State::Locked);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(TestFiles::pixwandBinary(),
                  {"convert", "--settings", m_dir->filePath("none.ini"), "--existing", "delete",
                   "--target", target(), m_dir->filePath("pics")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(targetBusyText(target())));
    QCOMPARE(entriesOf(target()), QStringList {"old.txt"});
}

// A killed run leaves temporary files and folders in its target. The next run clears them
// (never through a link of the same pattern), and reading pictures never lists them.
void TestHostileTarget::leftoversOfAKilledRunAreClearedAndNeverRead()
{
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(64, 48));
    makePicture(m_dir->filePath("pics/" + AtomicFile::newTemporaryName() + ".jpg"), QSize(64, 48));
    QCOMPARE(listPictureFiles(m_dir->filePath("pics"), false, QString()),
             QStringList {m_dir->filePath("pics/p0.jpg")});
    load(m_pictures, {m_dir->filePath("pics/p0.jpg")});

    const QString file = AtomicFile::newTemporaryName();
    const QString folder = AtomicFile::newTemporaryName();
    const QString link = AtomicFile::newTemporaryName();
    TestFiles::write(target() + "/" + file, "half an output");
    TestFiles::write(target() + "/" + folder + "/fotos.zip", "half an archive");
    TestFiles::write(elsewhere("folder/inside.jpg"), "inside");
    QVERIFY(QFile::link(elsewhere("folder"), target() + "/" + link));

    ScriptedPrompt prompt({Prompt::Button::No});
    ConversionRun run;
    ConversionSettings settings;
    settings[Kind::Archive].enabled = false;
    QVERIFY(convert(settings, prompt, run));
    // Only what the killed run left is there: nothing of the user's to ask about.
    QVERIFY(prompt.questions().isEmpty());
    for (const QString &entry : entriesOf(target()))
        QVERIFY2(!isOurs(entry), qPrintable(entry));
    QCOMPARE(TestFiles::read(elsewhere("folder/inside.jpg")), QByteArray("inside"));
}

// A run called off halfway: no kind is failed, each kind's outputs are those of the first
// pictures up to where it stopped, and nothing half-made or made ahead stays.
void TestHostileTarget::calledOffRunKeepsWhatItPutInPlaceAndNothingElse()
{
    QStringList paths;
    for (int i = 0; i < 40; ++i) {
        paths << m_dir->filePath(QString("pics/p%1.jpg").arg(i));
        makePicture(paths.last(), QSize(1200, 900));
    }
    load(m_pictures, paths);
    ConversionSettings settings = settingsInto(target(), fakeZip(m_dir->path(), "exit 0\n"));
    ScriptedPrompt prompt({Prompt::Button::No});
    ConversionRun run;
    Recorder recorder(run);
    connect(&run, &ConversionRun::kindProgress, &run, &ConversionRun::callOff,
            Qt::QueuedConnection);
    QVERIFY(PromptedStart::start(run, settings, m_pictures, m_dir->filePath("pics"), prompt));
    QVERIFY(QTest::qWaitFor([&] { return recorder.ended; }, 60000));

    QVERIFY(!recorder.allOk);
    QVERIFY(recorder.of("failed").isEmpty());
    QVERIFY2(recorder.lines.filter(QRegularExpression("^status Abgebrochen nach \\d+ Sekunden?$"))
                             .size()
                     == 1,
             qPrintable(recorder.lines.join('\n')));
    QVERIFY(!QFileInfo::exists(target() + "/fotos.zip"));
    int made = 0;
    for (const QString &stem : {"orgpic", "big", "pic", "tn", "quad"}) {
        int count = 0;
        while (QFileInfo::exists(QString("%1/%2%3.jpg").arg(target(), stem).arg(count)))
            ++count;
        made += count;
        QVERIFY2(count < paths.size(), "the run was not called off");
    }
    QCOMPARE(entriesOf(target()).size(), made); // nothing but the outputs in order
}

// Every way a `convert` run ends early is clean, in the picture phase and while 7-Zip works:
// SIGINT (Ctrl+C), SIGTERM, SIGHUP (a closed terminal) call the run off in order and exit
// with 128 + the signal; a reader that closes the pipe of the output (ending 0) ends it
// like a call-off with exit code 1. The stand-in for 7-Zip is a wrapper that does not exec
// and whose child ignores every polite signal. No temporary file and no process stays.
void TestHostileTarget::everyEndOfACommandLineRunIsClean_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<bool>("duringZip");
    for (const bool duringZip : {false, true}) {
        const char *phase = duringZip ? "ZIP step" : "pictures";
        QTest::addRow("SIGINT, %s", phase) << int(SIGINT) << duringZip;
        QTest::addRow("SIGTERM, %s", phase) << int(SIGTERM) << duringZip;
        QTest::addRow("SIGHUP, %s", phase) << int(SIGHUP) << duringZip;
        QTest::addRow("closed pipe, %s", phase) << 0 << duringZip;
    }
}

void TestHostileTarget::everyEndOfACommandLineRunIsClean()
{
    QFETCH(int, ending);
    QFETCH(bool, duringZip);
    const int pictures = duringZip ? 3 : 60;
    for (int i = 0; i < pictures; ++i)
        makePicture(m_dir->filePath(QString("pics/p%1.jpg").arg(i)), QSize(1600, 1200));
    const QByteArray dir = QFile::encodeName(m_dir->path());
    const QString zip = fakeZip(m_dir->path(),
                                "echo $$ > '" + dir
                                        + "/zip.pid'\n"
                                          "sh -c 'trap \"\" INT TERM HUP; exec sleep 60' &\n"
                                          "echo $! > '"
                                        + dir + "/grandchild.pid'\nwait\n");
    // The output goes into a FIFO that the test reads and may close, as a pipe to `head`.
    const QByteArray fifo = QFile::encodeName(m_dir->filePath("output"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    QByteArray output;
    const auto readOutput = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
            output.append(buffer, got);
    };
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_dir->filePath("output"));
    process.start(TestFiles::pixwandBinary(),
                  {"convert", "--settings", m_dir->filePath("none.ini"), "--set", "ZIP_PROG=" + zip,
                   "--existing", "keep", "--target", target(), m_dir->filePath("pics")});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    const QString mark = duringZip ? m_dir->filePath("grandchild.pid") : target() + "/quad0.jpg";
    const bool reached = QTest::qWaitFor(
            [&] {
                readOutput();
                return TestFiles::read(mark).endsWith('\n')
                        || (!duringZip && QFileInfo::exists(mark));
            },
            60000);
    if (ending != 0)
        ::kill(pid_t(process.processId()), ending);
    else
        ::close(reader);
    const bool ended = QTest::qWaitFor(
            [&] {
                if (ending != 0)
                    readOutput();
                return process.state() == QProcess::NotRunning;
            },
            20000);
    if (ending != 0)
        ::close(reader);
    const qint64 zipPid = TestFiles::read(m_dir->filePath("zip.pid")).trimmed().toLongLong();
    const qint64 grandchild
            = TestFiles::read(m_dir->filePath("grandchild.pid")).trimmed().toLongLong();
    const auto gone = [](qint64 pid) {
        return pid <= 0 || ::kill(pid_t(pid), 0) != 0
                || TestFiles::read(QString("/proc/%1/stat").arg(pid)).contains(") Z ");
    };
    const bool allGone = QTest::qWaitFor([&] { return gone(zipPid) && gone(grandchild); }, 5000);
    for (const qint64 pid : {zipPid, grandchild}) // so that nothing outlives a failed test
        if (pid > 0 && !gone(pid))
            ::kill(pid_t(pid), SIGKILL);
    if (!ended)
        process.kill();
    QVERIFY2(reached, "the run never got there");
    QVERIFY2(ended, "the run did not end");
    QVERIFY2(allGone, "7-Zip or its child outlived the run");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), ending != 0 ? 128 + ending : 1);
    if (ending != 0)
        QVERIFY2(QString::fromUtf8(output).contains(
                         QRegularExpression("Abgebrochen nach \\d+ Sekunden?")),
                 output.constData());
    QVERIFY(!QFileInfo::exists(target() + "/quad59.jpg"));
    QVERIFY(!QFileInfo::exists(target() + "/fotos.zip"));
    for (const QString &entry : entriesOf(target()))
        QVERIFY2(!isOurs(entry), qPrintable(entry));
}

void TestHostileTarget::targetTheRunCannotUseIsRefusedBeforeAnythingIsMade_data()
{
    QTest::addColumn<QString>("below"); // the target below "web", made of these levels
    QTest::addColumn<QString>("refusal"); // empty: the run goes ahead
    const QString level(249, u'd');
    QStringList deep(20, level); // 5000 bytes
    QTest::newRow("5000 bytes deep") << deep.join(u'/') << "liegt zu tief: die Pfade der Dateien";
    QTest::newRow("a level longer than a file name")
            << "ok/" + QString(256, u'n') << "ist länger als 255 Bytes.";
    QTest::newRow("a level named as our temporary folders")
            << AtomicFile::temporaryPrefix() + "x/out"
            << "gehören den Zwischendateien";
    // The outputs and 7-Zip's work still fit below PATH_MAX.
    QTest::newRow("deep, yet every path fits") << QStringList(15, level).join(u'/') << "";
}

// A target the run could not write into is refused with the reason before a level of it is
// made, so no empty folders stay behind; a deep one that fits is made and filled.
void TestHostileTarget::targetTheRunCannotUseIsRefusedBeforeAnythingIsMade()
{
    QFETCH(QString, below);
    QFETCH(QString, refusal);
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(64, 48));
    load(m_pictures, {m_dir->filePath("pics/p0.jpg")});
    ConversionSettings settings = settingsInto(QString(), fakeZip(m_dir->path(), ": > \"$2\"\n"));
    settings.m_targetFolder = target() + "/" + below;
    ScriptedPrompt prompt;
    ConversionRun run;
    Recorder recorder(run);
    const bool started
            = PromptedStart::start(run, settings, m_pictures, m_dir->filePath("pics"), prompt)
                      .has_value();
    if (refusal.isEmpty()) {
        QVERIFY2(started, qPrintable(prompt.messages().join('\n')));
        QVERIFY(QTest::qWaitFor([&] { return recorder.ended; }, 60000));
        QVERIFY2(recorder.allOk, qPrintable(recorder.lines.join('\n')));
        QVERIFY(QFileInfo(settings.m_targetFolder + "/orgpic0.jpg").isFile());
        QVERIFY(QFileInfo(settings.m_targetFolder + "/fotos.zip").isFile());
        return;
    }
    QVERIFY(!started);
    QCOMPARE(prompt.messages().size(), 1);
    QVERIFY2(prompt.messages().first().startsWith("Das Zielverzeichnis ")
                     && prompt.messages().first().contains(refusal),
             qPrintable(prompt.messages().first()));
    QVERIFY(prompt.questions().isEmpty());
    QCOMPARE(entriesOf(target()), QStringList());
}

QTEST_GUILESS_MAIN(TestHostileTarget)
#include "tst_hostiletarget.moc"
