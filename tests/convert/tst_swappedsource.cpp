#include "ConversionTestKit.h"
#include "TestPictures.h"
#include "convert/KindJob.h"
#include "files/KnownFile.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// What stands in the listed picture's place when the run comes to it.
enum class Swap { LinkOutside, Pipe, Emptied, OtherPhoto, Nothing };

// One folder of three photos read into a list, the last of them to be swapped, and a photo
// of the same size outside the folder: the bytes that must reach no output.
struct Scene
{
    QStringList sources;
    QString target;
    QString outside;
    QByteArray outsideBytes;
};

Scene makeScene(const QString &root)
{
    Scene scene;
    for (int i = 0; i < 3; ++i) {
        scene.sources << root + QString("/src/p%1.jpg").arg(i);
        makePicture(scene.sources.last(), QSize(360 + 20 * i, 270 + 15 * i));
    }
    scene.target = root + "/web";
    QDir().mkpath(scene.target);
    scene.outside = root + "/elsewhere/secret.jpg";
    QDir().mkpath(root + "/elsewhere");
    TestPictures::writeJpeg(scene.outside, QSize(400, 300));
    scene.outsideBytes = TestFiles::read(scene.outside);
    return scene;
}

void swapIn(Swap swap, const QString &victim, const QString &outside)
{
    const QByteArray path = QFile::encodeName(victim);
    if (swap == Swap::Emptied) {
        QFile::resize(victim, 0); // the same file, cut to nothing
        return;
    }
    if (swap == Swap::OtherPhoto) {
        QFile::copy(outside, victim + ".new");
        ::rename(QFile::encodeName(victim + ".new").constData(), path.constData());
        return;
    }
    ::unlink(path.constData());
    if (swap == Swap::LinkOutside)
        ::symlink(QFile::encodeName(outside).constData(), path.constData());
    else if (swap == Swap::Pipe)
        ::mkfifo(path.constData(), 0600);
}

// The test hook in the run: the opener of picture files tells each path before it opens it,
// on the worker that opens it. Set on the test's thread before the run starts.
struct Plan
{
    QString victim;
    QString outside;
    Swap swap = Swap::Nothing;
    ConversionRun *callOff = nullptr;
    std::atomic<bool> swapped {false};
    QElapsedTimer sinceCallOff;
};
Plan *g_plan = nullptr;

void swapWhenOpened(const QString &path)
{
    if (!g_plan || path != g_plan->victim || g_plan->swapped.exchange(true))
        return;
    swapIn(g_plan->swap, g_plan->victim, g_plan->outside);
    if (g_plan->callOff) {
        g_plan->sinceCallOff.start();
        g_plan->callOff->callOff();
    }
}

} // namespace

Q_DECLARE_METATYPE(Swap)

// A listed picture replaced while a run goes on, by a sync client, another program or another
// user: the run reads what it listed or nothing, never what stands there now.
class TestSwappedSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swappedPictureFailsOnlyItsKindsAndReachesNoOutput_data();
    void swappedPictureFailsOnlyItsKindsAndReachesNoOutput();

private:
    void runWithSwap(const Scene &scene, Swap swap, ConversionRun &run, Recorder &recorder,
                     bool callOff);
};

void TestSwappedSource::runWithSwap(const Scene &scene, Swap swap, ConversionRun &run,
                                    Recorder &recorder, bool callOff)
{
    PictureList list;
    load(list, scene.sources);
    auto clear = qScopeGuard([&] { list.deleteAll(); });
    ConversionSettings settings = settingsInto(scene.target, QString());
    settings[Kind::Archive].enabled = false;
    Plan plan;
    plan.victim = scene.sources.last();
    plan.outside = scene.outside;
    plan.swap = swap;
    plan.callOff = callOff ? &run : nullptr;
    g_plan = &plan;
    KnownFile::watchOpens(swapWhenOpened);
    auto unwatch = qScopeGuard([] {
        KnownFile::watchOpens(nullptr);
        g_plan = nullptr;
    });
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY(plan.swapped);
    if (callOff)
        QVERIFY2(plan.sinceCallOff.elapsed() < 5000,
                 qPrintable(QString::number(plan.sinceCallOff.elapsed())));
}

void TestSwappedSource::swappedPictureFailsOnlyItsKindsAndReachesNoOutput_data()
{
    QTest::addColumn<Swap>("swap");
    QTest::newRow("link to a photo outside the folder") << Swap::LinkOutside;
    QTest::newRow("pipe") << Swap::Pipe;
    QTest::newRow("emptied in place") << Swap::Emptied;
    QTest::newRow("another photo of the same size") << Swap::OtherPhoto;
    QTest::newRow("nothing") << Swap::Nothing;
}

void TestSwappedSource::swappedPictureFailsOnlyItsKindsAndReachesNoOutput()
{
    QFETCH(Swap, swap);
    QTemporaryDir dir;
    const Scene scene = makeScene(dir.filePath("whole"));
    const QString victim = scene.sources.last();
    ConversionRun run;
    Recorder recorder(run);
    runWithSwap(scene, swap, run, recorder, false);
    if (QTest::currentTestFailed())
        return;

    const QString changed = "Die Datei " + victim + " hat sich seit dem Einlesen geändert.";
    ConversionSettings settings = settingsInto(scene.target, QString());
    for (const Kind kind : kPictureKinds) {
        QCOMPARE(run.failedAt(kind), 2);
        QCOMPARE(run.failure(kind), changed);
        QCOMPARE(recorder.messages[kind], changed);
        const KindJob job = KindJob::forKind(kind, settings, scene.target + "/");
        for (int i = 0; i < 2; ++i)
            QVERIFY2(QFileInfo::exists(job.outputPath(i)), qPrintable(job.outputPath(i)));
        QVERIFY(!QFileInfo::exists(job.outputPath(2)));
    }
    QCOMPARE(run.state(Kind::Original), JobState::Failed);
    QVERIFY(recorder.lines.contains("finished ORG 0"));
    QVERIFY(!recorder.lines.contains("finished ORG 1"));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(TestFiles::read(KindJob::forKind(Kind::Original, settings, scene.target + "/")
                                         .outputPath(i)),
                 TestFiles::read(scene.sources[i]));
    // Ten outputs of the first two photos and nothing else, none of it the photo outside.
    QDirIterator outputs(scene.target, QDir::Files | QDir::Hidden | QDir::System);
    int count = 0;
    while (outputs.hasNext()) {
        const QString output = outputs.next();
        ++count;
        QVERIFY2(TestFiles::read(output) != scene.outsideBytes, qPrintable(output));
    }
    QCOMPARE(count, 10);

    // Called off right at the swap, the run ends at once: nothing waits on a pipe.
    const Scene again = makeScene(dir.filePath("called-off"));
    ConversionRun calledOff;
    Recorder calledOffRecorder(calledOff);
    runWithSwap(again, swap, calledOff, calledOffRecorder, true);
    QVERIFY(calledOff.isCalledOff());
    QVERIFY(!QFileInfo::exists(
            KindJob::forKind(Kind::Original, settings, again.target + "/").outputPath(2)));
}

QTEST_GUILESS_MAIN(TestSwappedSource)
#include "tst_swappedsource.moc"
