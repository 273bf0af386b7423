/*
 * Runs KnownFile against real files, links and pipes in a temporary folder. A path goes through
 * locate to open, which fills a QFile and yields a KnownFile. The tests then change what stands at
 * the path and check that openUnchanged, readBytes, copyOpened and readOpened succeed only while
 * the file is still the one found. All tests and rows share one folder, so a name used again is
 * rewritten or removed first.
 */
#include "files/KnownFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncates in place, so an existing file keeps its inode and a link is followed. A failed check
// returns from this helper only; the calling test records the failure but runs on. The bytes are
// flushed when file goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// What stands at a listed path, and what a later open finds there once something changed.
class TestKnownFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locatesOnlyRegularFiles_data();
    void locatesOnlyRegularFiles();
    void refusesWhatReplacedTheFile_data();
    void refusesWhatReplacedTheFile();
    void readsTheBytesOfTheFileFound();
    void copiesTheFileFoundByStreaming_data();
    void copiesTheFileFoundByStreaming();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so what one row or test leaves behind is still there for
    // the next.
    QTemporaryDir m_dir;
};

void TestKnownFile::locatesOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // 0: found
    QTest::addColumn<QString>("location"); // the name of what was found
    // The data function runs once before its rows, so these files stand for all of them.
    write(path("photo.jpg"), "photo");
    QVERIFY(QFile::link(path("photo.jpg"), path("link.jpg")));
    // gone.jpg is never created; a symbolic link can be made without its target.
    QVERIFY(QFile::link(path("gone.jpg"), path("broken.jpg")));
    QVERIFY(::mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(path("folder.jpg")));
    QTest::newRow("a regular file") << "photo.jpg" << 0 << "photo.jpg";
    QTest::newRow("a link, resolved once") << "link.jpg" << 0 << "photo.jpg";
    // The casts match the int column, since QTest checks the type of each value against its
    // column.
    QTest::newRow("a link to nothing") << "broken.jpg" << int(KnownFile::kBrokenLink) << "";
    QTest::newRow("a pipe") << "pipe.jpg" << int(KnownFile::kNotARegularFile) << "";
    QTest::newRow("a folder") << "folder.jpg" << int(KnownFile::kNotARegularFile) << "";
    QTest::newRow("nothing") << "missing.jpg" << ENOENT << "";
    // 300 characters exceed the usual limit of 255 bytes for a name, so the lookup fails with
    // something other than ENOENT.
    QTest::newRow("a name too long") << QString(300, u'x') << ENAMETOOLONG << "";
}

void TestKnownFile::locatesOnlyRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, location);
    const Outcome<QString> found = KnownFile::locate(path(name));
    QCOMPARE(found ? 0 : found.problem().error, error);
    // Both sides are made canonical, as the temporary folder may itself be reached through a link.
    if (found)
        QCOMPARE(QFileInfo(*found).canonicalFilePath(),
                 QFileInfo(path(location)).canonicalFilePath());
    else
        QVERIFY(!found.problem().reason.isEmpty());
}

void TestKnownFile::refusesWhatReplacedTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("opens");
    // Each string is both row name and value. Wrapping it in QByteArray compares the text; two
    // plain pointers would be compared by address.
    for (const char *change : {"nothing", "rewritten", "rewritten, time set back", "renamed over",
                               "removed", "link in its place", "pipe in its place"})
        QTest::newRow(change) << QString::fromLatin1(change) << (QByteArray(change) == "nothing");
}

void TestKnownFile::refusesWhatReplacedTheFile()
{
    QFETCH(QString, change);
    QFETCH(bool, opens);
    const QString file = path("changing.jpg");
    // A row that failed midway may have left a link or a pipe here: writing would then change the
    // link's target or block on the pipe.
    QFile::remove(file);
    write(file, "the photo as read");
    QFile first;
    const Outcome<KnownFile> known = KnownFile::open(file, file, first);
    QVERIFY2(known, qPrintable(known.reason()));
    // Closed so that the later open cannot lean on this descriptor.
    first.close();

    write(path("other.jpg"), "another photo");
    if (change == "rewritten") {
        write(file, "a photo written over it");
    } else if (change == "rewritten, time set back") {
        // Same size, and the modification time as it was: only the change time tells.
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &before) == 0);
        QTest::qSleep(20); // past the file system's clock step
        write(file, "the photo as REAd");
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        // Setting the times moves the change time itself to now, and no call here can set that one
        // back.
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0);
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(file).constData(), &after) == 0);
        // Proves the premise of the row: if size or modification time differed, the refusal would
        // say nothing about the change time.
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    } else if (change == "renamed over") {
        // The same 17 bytes under another inode, so neither content nor size gives the replacement
        // away.
        write(path("same-size.jpg"), "the photo as read");
        QVERIFY(::rename(QFile::encodeName(path("same-size.jpg")).constData(),
                         QFile::encodeName(file).constData())
                == 0);
    } else if (change != "nothing") {
        QVERIFY(QFile::remove(file));
        if (change == "link in its place")
            QVERIFY(QFile::link(path("other.jpg"), file));
        else if (change == "pipe in its place")
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0); // must not block
    }

    QFile again;
    const Outcome<void> reopened = known->openUnchanged(again);
    QCOMPARE(bool(reopened), opens);
    // A refusal must also leave the QFile closed.
    QCOMPARE(again.isOpen(), opens);
    if (!opens)
        QCOMPARE(reopened.reason(),
                 QStringLiteral("Die Datei %1 hat sich seit dem Einlesen geändert.").arg(file));
    // readBytes is given no open file and has to come to the same verdict by itself.
    const Outcome<QByteArray> bytes = known->readBytes();
    QCOMPARE(bool(bytes), opens);
    QFile::remove(file);
}

void TestKnownFile::readsTheBytesOfTheFileFound()
{
    // The length of 17 is 3 bytes, 13 characters of text and the literal's closing zero, so the
    // content ends in a zero byte.
    const QByteArray content("\xFF\xD8\xFF and the rest", 17);
    write(path("target.jpg"), content);
    QVERIFY(QFile::link(path("target.jpg"), path("shown.jpg")));
    const Outcome<QString> location = KnownFile::locate(path("shown.jpg"));
    QVERIFY(location);
    QFile file;
    // The link is the path shown to the user, the resolved location is what gets opened; path()
    // must return the former.
    const Outcome<KnownFile> known = KnownFile::open(path("shown.jpg"), *location, file);
    QVERIFY2(known, qPrintable(known.reason()));
    QCOMPARE(known->path(), path("shown.jpg"));
    QCOMPARE(known->identity().size, content.size());
    // The link now leads elsewhere; the file found at the reading is still the one read.
    QVERIFY(QFile::remove(path("shown.jpg")));
    write(path("elsewhere.jpg"), "another photo");
    QVERIFY(QFile::link(path("elsewhere.jpg"), path("shown.jpg")));
    const Outcome<QByteArray> bytes = known->readBytes();
    QVERIFY2(bytes, qPrintable(bytes.reason()));
    QCOMPARE(*bytes, content);
}

void TestKnownFile::copiesTheFileFoundByStreaming_data()
{
    QTest::addColumn<bool>("otherFileSystem"); // where the kernel cannot copy by itself
    QTest::addColumn<QString>("change"); // made between the open and the copy
    for (const bool other : {false, true}) {
        const char *where = other ? "to tmpfs" : "beside";
        for (const char *change : {"nothing", "written in place", "grown", "cut short"})
            QTest::addRow("%s, %s", where, change) << other << QString(change);
    }
}

// The copy of a run's ORG is streamed from the descriptor the decode read, in pieces, and
// is that content exactly or nothing: a file changed since it was found is refused, even when
// the change came after the descriptor was opened.
void TestKnownFile::copiesTheFileFoundByStreaming()
{
    QFETCH(bool, otherFileSystem);
    QFETCH(QString, change);
    QByteArray content;
    // Gives 3145745 bytes, an odd size that does not end on a round buffer boundary. The product i
    // * 131 stays near 412 million, well within int.
    for (int i = 0; content.size() < (3 << 20) + 17; ++i)
        content.append(char((i * 131) >> 3));
    write(path("photo.jpg"), content);
    QTemporaryDir shm(QStringLiteral("/dev/shm/knownfile-XXXXXX"));
    if (otherFileSystem && !shm.isValid())
        QSKIP("No tmpfs at /dev/shm to copy to.");
    const QString copy = (otherFileSystem ? shm.path() : m_dir.path()) + "/copy.jpg";
    // O_EXCL below fails if the copy already exists.
    QFile::remove(copy); // from the row before
    QFile opened;
    const Outcome<KnownFile> known = KnownFile::open(path("photo.jpg"), path("photo.jpg"), opened);
    QVERIFY2(known, qPrintable(known.reason()));
    QFile file;
    // Opened before the change, so only a check made on the descriptor during the copy can notice
    // it.
    QVERIFY(known->openUnchanged(file));
    {
        // The block closes the writer, and so flushes its buffer, before the copy starts.
        // ReadWrite does not truncate; in the "nothing" row the mere opening must not count as a
        // change.
        QFile writer(path("photo.jpg"));
        QVERIFY(writer.open(QIODevice::ReadWrite));
        if (change == "written in place") {
            // Seven bytes are overwritten in the middle, so the size stays the same.
            writer.seek(content.size() / 2);
            writer.write("changed");
        } else if (change == "grown") {
            writer.seek(content.size());
            writer.write("more");
        } else if (change == "cut short") {
            QVERIFY(writer.resize(content.size() / 2));
        }
    }
    // A plain descriptor, which the test closes itself once the copy has returned.
    const int target = ::open(QFile::encodeName(copy).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(target >= 0);
    const Outcome<void> copied = known->copyOpened(file, target);
    ::close(target);
    if (change == "nothing") {
        QVERIFY2(copied, qPrintable(copied.reason()));
        QFile result(copy);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), content);
    } else {
        QVERIFY(!copied);
        QCOMPARE(copied.reason(),
                 QStringLiteral("Die Datei %1 hat sich seit dem Einlesen geändert.")
                         .arg(path("photo.jpg")));
    }
    // Reads through the same QFile the copy has just used, so it must not depend on the position
    // left there. It has to be refused exactly when the file was changed.
    QVERIFY(!known->readOpened(file) == (change != "nothing"));
}

QTEST_GUILESS_MAIN(TestKnownFile)
#include "tst_knownfile.moc"
