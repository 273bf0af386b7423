/*
 * Drives whole conversion runs through bad pictures, awkward names, full or read-only targets, a
 * vanished source and a misbehaving 7-Zip, then judges what is left on disk. A test fills a
 * PictureList, builds settings for a target folder, lets runToEnd work through the run, and only
 * then reads the states, messages and files. Two helpers carry the main judgement:
 * wholenessProblem looks at the content of the files and orderProblem at which positions exist.
 * Both return an empty string for a good result and otherwise a text for the failure report. 7-Zip
 * is replaced by small shell scripts except in the test of odd names.
 */
#include "BadPictures.h"
#include "ConversionTestKit.h"
#include "FileSizeLimit.h"
#include "ScratchMount.h"
#include "TestPictures.h"
#include "files/FolderScan.h"
#include "imaging/JpegStructure.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

using namespace ConversionTestKit;

// QtTest carries each corpus entry from the data function to QFETCH as a meta type, which a plain
// struct must be declared as.
Q_DECLARE_METATYPE(BadPictures::Entry)

namespace {

// Asks KindJob with default settings, so the answer holds only for runs that keep the default
// names. The test that renames the ORG copies spells out its paths itself.
QString stemOf(Kind kind)
{
    return KindJob::forKind(kind, ConversionSettings(), QStringLiteral("/")).m_fileStem;
}

// Positions count from 0 in the order of the picture list, so the first picture gives names ending
// in 0.
QString outputPath(const QString &target, Kind kind, int position)
{
    return QStringLiteral("%1/%2%3.jpg").arg(target, stemOf(kind)).arg(position);
}

// Empty when every file in target is whole: each ORG copy the exact bytes of its source,
// each other output a complete, decodable JPEG, and nothing else but the archive (no
// temporary file, no file under a name the run does not make).
QString wholenessProblem(const QString &target, const QStringList &sources)
{
    // Splits a name into stem and position: big12.jpg gives "big" and "12". The anchors make a
    // name with anything before or after it count as stray.
    static const QRegularExpression output(
            QStringLiteral("^(orgpic|big|pic|tn|quad)(\\d+)\\.jpg$"));
    // Hidden and system entries are listed too, because a temporary file left behind may begin
    // with a dot and would otherwise go unnoticed.
    const QFileInfoList files
            = QDir(target).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        // Sources are matched by their path as text, so a source inside target is passed over only
        // if its path is spelled with the same folder prefix as target.
        if (file.fileName() == QLatin1String("fotos.zip") || sources.contains(file.filePath()))
            continue;
        const QRegularExpressionMatch match = output.match(file.fileName());
        if (!match.hasMatch())
            return QStringLiteral("stray file ") + file.fileName();
        const QByteArray bytes = TestFiles::read(file.filePath());
        const int position = match.captured(2).toInt();
        if (match.captured(1) == QLatin1String("orgpic")) {
            // The position taken from the name picks the source to compare with. The size test
            // comes first, so that an orgpic7.jpg in a run of three pictures is reported instead
            // of indexing past the list.
            if (position >= sources.size() || bytes != TestFiles::read(sources[position]))
                return QStringLiteral("not an exact copy: ") + file.fileName();
        } else if (!JpegStructure::isComplete(bytes) || QImage::fromData(bytes, "JPEG").isNull()) {
            // Both tests are needed: a JPEG decoder may still deliver an image from a file that
            // was cut off, and a file with a complete structure may still not decode.
            return QStringLiteral("not a whole JPEG: ") + file.fileName();
        }
    }
    return QString();
}

// Empty when every picture kind has its outputs exactly up to where it stopped.
QString orderProblem(const QString &target, const ConversionRun &run, int count)
{
    // The archive is not looked at here, since it is a single file and has no positions.
    for (const Kind kind : kPictureKinds) {
        if (!run.isEnabled(kind))
            continue;
        // failedAt is negative for a kind that did not fail. With count 3 and a failure at 1, made
        // is 1: output 0 must exist and outputs 1 and 2 must not. Without a failure made is 3 and
        // all three must exist.
        const int made = run.failedAt(kind) >= 0 ? run.failedAt(kind) : count;
        for (int i = 0; i < count; ++i) {
            if (QFile::exists(outputPath(target, kind, i)) != (i < made))
                return QStringLiteral("%1 at %2 (stopped at %3)")
                        .arg(kindStem(kind))
                        .arg(i)
                        .arg(run.failedAt(kind));
        }
    }
    return QString();
}

// Counts the archive along with the picture kinds.
int failedKinds(const ConversionRun &run)
{
    int failed = 0;
    for (const Kind kind : kAllKinds)
        failed += run.state(kind) == JobState::Failed ? 1 : 0;
    return failed;
}

} // namespace

// Bad pictures, odd names and faults of the file system or of 7-Zip during a run: each kind
// fails where it must, the run ends, and no file is ever left broken under its name.
class TestConversionFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs initTestCase before the other slots, and a slot ending in _data just before the
    // test whose name it extends.
    void initTestCase();

    void badPictureFailsOnlyItsKindsAtItsPosition_data();
    void badPictureFailsOnlyItsKindsAtItsPosition();
    void wholeCorpusRunsToItsEnd();
    void oddSourceAndTargetNamesReachOutputsAndArchive();
    void fullTargetLeavesOnlyWholeFiles_data();
    void fullTargetLeavesOnlyWholeFiles();
    void readOnlyTargetFailsEveryKindAtTheFirstPicture_data();
    void readOnlyTargetFailsEveryKindAtTheFirstPicture();
    void sourceDeletedBeforeItsTurnFailsThere();
    void sevenZipOutputAndFaults_data();
    void sevenZipOutputAndFaults();
    void archiveNeverReplacesASourcePicture();

private:
    // Shared by the tests for input that they only read, the corpus and good.jpg. Outputs go to a
    // temporary folder of each test's own, so that one run cannot leave files for the next.
    QTemporaryDir m_dir;
    QList<BadPictures::Entry> m_corpus;
    // When false, the rows that need a tmpfs are skipped with m_noMountReason, while the others
    // still run.
    bool m_canMount = false;
    QString m_noMountReason;
};

// If a check fails here, QtTest runs none of the tests, so they can rely on the corpus and
// good.jpg being there.
void TestConversionFaults::initTestCase()
{
    // Before any thread exists, so that every worker sees the test's own mounts.
    m_canMount = ScratchMount::enterPrivateNamespace(&m_noMountReason);
    QVERIFY(m_dir.isValid());
    m_corpus = BadPictures::write(m_dir.filePath("corpus"));
    makePicture(m_dir.filePath("good.jpg"), QSize(400, 300));
}

// The corpus exists by now, because initTestCase has already written it. Each entry becomes a row
// named after what is wrong with it.
void TestConversionFaults::badPictureFailsOnlyItsKindsAtItsPosition_data()
{
    QTest::addColumn<BadPictures::Entry>("entry");
    for (const BadPictures::Entry &entry : std::as_const(m_corpus))
        QTest::newRow(qPrintable(entry.what)) << entry;
}

void TestConversionFaults::badPictureFailsOnlyItsKindsAtItsPosition()
{
    QFETCH(BadPictures::Entry, entry);
    QTemporaryDir dir;
    const QString good = m_dir.filePath("good.jpg");
    // The entry stands between two good pictures, so a failure at 1 shows both that the kind got
    // past position 0 and that it did not go on to position 2.
    const QStringList sources {good, m_dir.filePath("corpus/" + entry.name), good};
    PictureList list;
    load(list, sources);
    ConversionSettings settings = settingsInto(dir.path(), QString());
    settings[Kind::Archive].enabled = false;
    ConversionRun run;
    Recorder recorder(run);
    // A true result says only that the run came to its end. Kinds may have failed, which is what
    // the checks below look at.
    QVERIFY(runToEnd(run, recorder, list, settings));

    for (const Kind kind : kPictureKinds) {
        const bool fails = entry.failingKinds.contains(kindStem(kind));
        QCOMPARE(run.state(kind), fails ? JobState::Failed : JobState::Done);
        // A kind that can cope with the entry must finish all three pictures and report -1, even
        // while other kinds stop at 1.
        QCOMPARE(run.failedAt(kind), fails ? 1 : -1);
        QCOMPARE(run.failure(kind).isEmpty(), !fails);
    }
    // The list must keep three places so that orgpic2.jpg is still compared with the second good
    // picture. An entry that cannot be opened has no source bytes to compare, so its place stays
    // blank.
    const QStringList copied {good, entry.opens ? sources[1] : QString(), good};
    QVERIFY2(wholenessProblem(dir.path(), copied).isEmpty(),
             qPrintable(wholenessProblem(dir.path(), copied)));
    QVERIFY2(orderProblem(dir.path(), run, 3).isEmpty(),
             qPrintable(orderProblem(dir.path(), run, 3)));
    // Entries with an orientation must come out upright. The size shows whether width and height
    // were exchanged, and three corners are enough to tell every turn and mirroring apart.
    if (entry.orientation > 0) {
        const QImage thumbnail(outputPath(dir.path(), Kind::Small, 1));
        QCOMPARE(thumbnail.size(), QSize(120, 90));
        for (auto q : {TestPictures::Quadrant::TopLeft, TestPictures::Quadrant::TopRight,
                       TestPictures::Quadrant::BottomLeft})
            QVERIFY(TestPictures::isNear(TestPictures::sample(thumbnail, q),
                                         TestPictures::quadrantColor(q)));
    }
}

void TestConversionFaults::wholeCorpusRunsToItsEnd()
{
    QTemporaryDir dir;
    QStringList sources;
    for (const BadPictures::Entry &entry : std::as_const(m_corpus))
        sources << m_dir.filePath("corpus/" + entry.name);
    PictureList list;
    load(list, sources);
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list,
                     settingsInto(dir.path(), fakeZip(m_dir.path(), "exit 0\n"))));
    QVERIFY(!recorder.allOk);
    for (const Kind kind : kPictureKinds) {
        // A kind stops at the first entry that lists it, and later bad entries no longer matter to
        // it. If entries 2 and 5 list a kind, the loop ends with 2; if none does, it stays -1.
        int expected = -1;
        for (int i = 0; i < m_corpus.size() && expected < 0; ++i)
            expected = m_corpus[i].failingKinds.contains(kindStem(kind)) ? i : -1;
        QCOMPARE(run.failedAt(kind), expected);
    }
    QCOMPARE(run.state(Kind::Archive), JobState::Failed); // ORG failed: 7-Zip was not run
    // The closing status must come last even after failures, as a sign that the run finished its
    // reporting.
    QVERIFY(recorder.lines.last().startsWith("status Fertig mit "));
    QVERIFY(orderProblem(dir.path(), run, int(sources.size())).isEmpty());
}

void TestConversionFaults::oddSourceAndTargetNamesReachOutputsAndArchive()
{
    if (realZip().isEmpty())
        QSKIP("7z is not installed (p7zip-full)");
    QTemporaryDir dir;
    // Leading dashes can be taken for options, while quotes, $, * and doubled blanks change their
    // meaning if a name ever passes through a shell unquoted.
    const QString folder = dir.filePath("-Fotos 'neu' \"ü\"");
    const QStringList names {"--help.jpg",      "-rf.jpg",    "Müller & Söhne.jpg",
                             "Zitat \"x\".jpg", "it's *.jpg", "mit  zwei Blanks .jpg"};
    for (const QString &name : names)
        makePicture(folder + "/" + name, QSize(120, 90));
    QStringList sources;
    // The order of the listing decides the positions, so the checks below use sources and not
    // names, which may be in another order.
    listFilesInFolder(folder, false, &sources);
    QCOMPARE(sources.size(), names.size());
    PictureList list;
    load(list, sources);
    for (int i = 0; i < list.size(); ++i)
        QVERIFY2(list.at(i)->hasImage(), qPrintable(sources[i]));

    const QString target = dir.filePath("-Web \"$HOME\" ü's");
    QDir().mkdir(target);
    ConversionSettings settings = settingsInto(target, realZip());
    // The copies are what goes into the archive, so this stem hands 7-Zip file names that begin
    // with a dash, which it could read as switches.
    settings[Kind::Original].name = "-org pic";
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY2(recorder.allOk, qPrintable(recorder.messages[Kind::Archive]));
    for (int i = 0; i < sources.size(); ++i)
        QCOMPARE(TestFiles::read(QString("%1/-org pic%2.jpg").arg(target).arg(i)),
                 TestFiles::read(sources[i]));

    QProcess listing;
    // With -slt 7-Zip prints each entry's name on a line of its own after "Path = ". The line
    // break in the text searched for below makes sure that the name ends there, and the name right
    // after the sign that it was stored without a folder.
    listing.start(realZip(), {"l", "-slt", target + "/fotos.zip"});
    QVERIFY(listing.waitForFinished());
    const QString text = QString::fromUtf8(listing.readAll());
    for (int i = 0; i < sources.size(); ++i)
        QVERIFY2(text.contains(QString("Path = -org pic%1.jpg\n").arg(i)), qPrintable(text));
    // Thumbnails do not belong in the archive.
    QVERIFY(!text.contains("Path = tn0.jpg"));
}

void TestConversionFaults::fullTargetLeavesOnlyWholeFiles_data()
{
    QTest::addColumn<bool>("tmpfs"); // else a file-size limit stands for the full disk
    QTest::newRow("tmpfs of 256 kB") << true;
    QTest::newRow("file size limit of 16 kB") << false;
}

void TestConversionFaults::fullTargetLeavesOnlyWholeFiles()
{
    QFETCH(bool, tmpfs);
    if (tmpfs && !m_canMount)
        QSKIP(qPrintable(m_noMountReason));
    QTemporaryDir dir;
    // Six pictures of this size must yield more data than the target takes, or the test has
    // nothing to show; the check on failedKinds guards that.
    const QStringList sources = makePictures(dir.filePath("src"), 6, QSize(1200, 900));
    PictureList list;
    load(list, sources);
    const QString target = dir.filePath("web");
    QDir().mkdir(target);
    // Declared after dir and therefore destroyed before it, so the mount object is gone when the
    // temporary folder is removed. It outlives the checks, which have to read the files on it.
    std::optional<ScratchMount> mount;
    if (tmpfs) {
        mount.emplace(target, 256 * 1024, false);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->reason()));
    }
    ConversionRun run;
    Recorder recorder(run);
    {
        // The block ends the limit's life before the checks, so that it covers the run and nothing
        // after it.
        std::optional<FileSizeLimit> limit;
        if (!tmpfs)
            limit.emplace(16 * 1024);
        QVERIFY(runToEnd(run, recorder, list,
                         settingsInto(target, fakeZip(dir.path(), ": > \"$2\"; exit 0\n"))));
    }
    // Without a failure the checks below would pass on an ordinary run and prove nothing about a
    // full disk.
    QVERIFY2(failedKinds(run) > 0, "the file system never filled up");
    for (const Kind kind : kAllKinds) {
        // The archive is left out because it can fail merely as a consequence of ORG, with a
        // message that is not about writing.
        if (run.state(kind) == JobState::Failed && kind != Kind::Archive)
            QVERIFY2(run.failure(kind).contains("kann nicht"), qPrintable(run.failure(kind)));
    }
    QVERIFY2(wholenessProblem(target, sources).isEmpty(),
             qPrintable(wholenessProblem(target, sources)));
    QVERIFY2(orderProblem(target, run, 6).isEmpty(), qPrintable(orderProblem(target, run, 6)));
}

void TestConversionFaults::readOnlyTargetFailsEveryKindAtTheFirstPicture_data()
{
    QTest::addColumn<bool>("tmpfs"); // else an immutable folder (chattr +i)
    QTest::newRow("read-only tmpfs") << true;
    QTest::newRow("immutable folder") << false;
}

void TestConversionFaults::readOnlyTargetFailsEveryKindAtTheFirstPicture()
{
    QFETCH(bool, tmpfs);
    if (tmpfs && !m_canMount)
        QSKIP(qPrintable(m_noMountReason));
    QTemporaryDir dir;
    const QStringList sources = makePictures(dir.filePath("src"), 3, QSize(200, 150));
    PictureList list;
    load(list, sources);
    const QString target = dir.filePath("web");
    QDir().mkdir(target);
    std::optional<ScratchMount> mount;
    if (tmpfs) {
        // The last argument makes the mount read-only, so even the first small file cannot be
        // created.
        mount.emplace(target, 64 * 1024, true);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->reason()));
    } else if (QProcess::execute("chattr", {"+i", target}) != 0) {
        // Setting the flag needs privileges as well as a file system that knows it. A chattr that
        // cannot be started also gives a nonzero result and ends up here.
        QSKIP("chattr +i does not work on this file system");
    }
    ConversionRun run;
    Recorder recorder(run);
    // The result is kept and checked only after the flag is taken off again. A QVERIFY here would
    // leave the function on failure, and the folder would stay immutable and could not be deleted.
    const bool ended = runToEnd(run, recorder, list,
                                settingsInto(target, fakeZip(dir.path(), ": > \"$2\"; exit 0\n")));
    if (!tmpfs)
        QProcess::execute("chattr", {"-i", target});
    QVERIFY(ended);
    for (const Kind kind : kPictureKinds) {
        // Nothing can be written, so each kind stops at position 0 and none gets as far as a
        // second picture.
        QCOMPARE(run.failedAt(kind), 0);
        QVERIFY2(run.failure(kind).contains("kann nicht"), qPrintable(run.failure(kind)));
    }
    QCOMPARE(run.state(Kind::Archive), JobState::Failed);
    QVERIFY(!QFile::exists(dir.filePath("args.txt"))); // 7-Zip was not run
    // The hidden entries count as well: a failed attempt must not leave a temporary file either.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestConversionFaults::sourceDeletedBeforeItsTurnFailsThere()
{
    QTemporaryDir dir;
    const QStringList sources = makePictures(dir.filePath("src"), 4, QSize(200, 150));
    PictureList list;
    load(list, sources);
    QVERIFY(QFile::remove(sources[2])); // read, then gone before the run comes to it
    const QString target = dir.filePath("web");
    QDir().mkdir(target);
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list,
                     settingsInto(target, fakeZip(dir.path(), ": > \"$2\"; exit 0\n"))));
    for (const Kind kind : kPictureKinds) {
        // Pictures 0 and 1 are converted before the gap is reached. Picture 3 still exists but
        // gets no output, because a kind does not go on after its failure.
        QCOMPARE(run.failedAt(kind), 2);
        QVERIFY(!run.failure(kind).isEmpty());
    }
    // The message has to name the missing file, so that the user can tell which picture it was.
    QVERIFY(run.failure(Kind::Original).contains(sources[2]));
    QCOMPARE(run.state(Kind::Archive), JobState::Failed);
    QVERIFY(wholenessProblem(target, sources).isEmpty());
    QVERIFY(orderProblem(target, run, 4).isEmpty());
}

void TestConversionFaults::sevenZipOutputAndFaults_data()
{
    // 2000 lines, about 110 kB: more than a pipe holds, so 7-Zip would block if nobody read.
    const QByteArray chatter("i=0; while [ $i -lt 2000 ]; do echo \"Zeile $i: "
                             "....................................................\"; "
                             "i=$((i+1)); done\n");
    // body is the shell script that plays 7-Zip, and its $2 is the path where the archive is to be
    // written. messageEnd is what the reported message must end with.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("messageEnd");
    QTest::newRow("100 kB of output, then success") << chatter + ": > \"$2\"; exit 0\n"
                                                    << true << QString();
    QTest::newRow("100 kB of output, then failure")
            << chatter + "echo 'FEHLER: Datenträger voll'; exit 2\n"
            << false << "FEHLER: Datenträger voll\n";
    // The parentheses send the output of the whole loop to standard error, so that this stream
    // must be emptied as well, not just standard output.
    QTest::newRow("100 kB on standard error, then failure")
            << "(" + chatter + ") >&2; echo 'FEHLER: Ende' >&2; exit 2\n"
            << false << "FEHLER: Ende\n";
    // Nobody can answer during a run, so read must return without a y, and the script then ends
    // with 7. If its input stayed open with nothing sent, it would wait for ever.
    QTest::newRow("asks a question") << QByteArray("echo 'Überschreiben? (y/n)'; read a; "
                                                   "[ \"$a\" = y ] || exit 7\n")
                                     << false << "Überschreiben? (y/n)\n";
    // An empty body marks this row for the test, which takes away the script's execute permission.
    // The %1 is filled in there, once the path of the script is known.
    QTest::newRow("not executable")
            << QByteArray() << false << "7-Zip kann nicht gestartet werden: %1: Keine Berechtigung";
}

void TestConversionFaults::sevenZipOutputAndFaults()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, messageEnd);
    QTemporaryDir dir;
    const QStringList sources = makePictures(dir.filePath("src"), 2, QSize(120, 90));
    PictureList list;
    load(list, sources);
    const QString target = dir.filePath("web");
    QDir().mkdir(target);
    QString zip = fakeZip(dir.path(), body);
    if (body.isEmpty()) {
        // With no execute bit at all the start fails even for root, so the row does not depend on
        // who runs the tests.
        QFile::setPermissions(zip, QFile::ReadOwner | QFile::WriteOwner);
        messageEnd = messageEnd.arg(zip);
    }
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settingsInto(target, zip)));
    QCOMPARE(run.state(Kind::Archive), ok ? JobState::Done : JobState::Failed);
    // After a failure there must be no fotos.zip at all, not even a partial one.
    QCOMPARE(QFile::exists(target + "/fotos.zip"), ok);
    const QString message = recorder.messages[Kind::Archive];
    QVERIFY2(message.endsWith(messageEnd), qPrintable(message.right(200)));
    // Only the end of a long output reaches the message box, which must fit on the screen.
    QVERIFY2(message.size() <= 2100, qPrintable(QString::number(message.size())));
    QVERIFY(wholenessProblem(target, sources).isEmpty());
    // Two pictures in five kinds make 10 files, and a successful archive is the eleventh. The
    // pictures stay when 7-Zip fails, and a leftover hidden file would raise the count.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), ok ? 11 : 10);
}

void TestConversionFaults::archiveNeverReplacesASourcePicture()
{
    // A picture that happens to be called like the archive, run into its own folder.
    QTemporaryDir dir;
    makePicture(dir.filePath("a.jpg"), QSize(120, 90));
    // The content is a real JPEG despite the suffix, and the check on hasImage below confirms that
    // it was accepted as a picture. Otherwise it would not count as a source worth protecting.
    TestFiles::write(dir.filePath("fotos.zip"), TestPictures::jpegBytes(QSize(64, 48)));
    const QByteArray picture = TestFiles::read(dir.filePath("fotos.zip"));
    PictureList list;
    load(list, {dir.filePath("a.jpg"), dir.filePath("fotos.zip")});
    QVERIFY(list.at(1)->hasImage());
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list,
                     settingsInto(dir.path(), fakeZip(dir.path(), "echo neu > \"$2\"; exit 0\n"))));
    // ORG has to succeed here, so that the archive's failure can only come from the clash of names
    // and not from missing copies.
    QCOMPARE(run.state(Kind::Original), JobState::Done);
    QCOMPARE(run.state(Kind::Archive), JobState::Failed);
    QVERIFY2(run.failure(Kind::Archive).contains("Quellbild"),
             qPrintable(run.failure(Kind::Archive)));
    // The script would have written "neu" over the file, so equal bytes show that the source was
    // left alone.
    QCOMPARE(TestFiles::read(dir.filePath("fotos.zip")), picture);
    QVERIFY(!QFile::exists(dir.filePath("args.txt"))); // 7-Zip was not even started
    QCOMPARE(QDir(dir.path()).entryList({".pixwand-*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The tests need no window or display, so a core application is enough. The moc include below is
// needed because the class is declared in this source file.
QTEST_GUILESS_MAIN(TestConversionFaults)
#include "tst_conversionfaults.moc"
