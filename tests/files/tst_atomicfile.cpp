#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// A file is either whole under its name or as it was before.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndReplaces();
    void failedWriteKeepsOldFileAndLeavesNoTemporary();
    void missingFolderFails();
    void neverWritesThroughALink_data();
    void neverWritesThroughALink();
    void temporaryNamesStayShort();

private:
    QTemporaryDir m_dir;
};

void TestAtomicFile::writesAndReplaces()
{
    const QString path = m_dir.filePath("page.php");
    QVERIFY(AtomicFile::write(path, "first"));
    QVERIFY(AtomicFile::write(path, "2nd", AtomicFile::Sync::Rename));
    QCOMPARE(TestFiles::read(path), QByteArray("2nd"));
}

void TestAtomicFile::failedWriteKeepsOldFileAndLeavesNoTemporary()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    const QByteArray big(64 * 1024, 'b');
    TestFiles::write(target, "old");
    TestFiles::write(dir.filePath("source.bin"), big);
    AtomicFile::Result result;
    {
        FileSizeLimit limit(4096);
        result = AtomicFile::write(target, big);
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.error, EFBIG);
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {"out.jpg", "source.bin"}));
}

void TestAtomicFile::missingFolderFails()
{
    const auto write = AtomicFile::write(m_dir.filePath("missing/out.jpg"), "x");
    QVERIFY(!write.ok);
    QCOMPARE(write.error, ENOENT);
}

// A link planted under the final name, pointing at a file elsewhere or at nothing: the output
// replaces the link itself, the file it points at keeps its bytes, and a dangling link makes
// no file where it points. Both ways of making the new file, with O_TMPFILE and with O_EXCL
// under a random name, are taken.
void TestAtomicFile::neverWritesThroughALink_data()
{
    QTest::addColumn<bool>("exclusiveCreate");
    QTest::newRow("anonymous file") << false;
    QTest::newRow("exclusive create") << true;
}

void TestAtomicFile::neverWritesThroughALink()
{
    QFETCH(bool, exclusiveCreate);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("target"));
    QDir().mkpath(dir.filePath("elsewhere"));
    const QString victim = dir.filePath("elsewhere/precious.jpg");
    TestFiles::write(victim, "precious");
    QVERIFY(QFile::link(victim, dir.filePath("target/big0.jpg")));
    QVERIFY(QFile::link(dir.filePath("elsewhere/made.jpg"), dir.filePath("target/big1.jpg")));

    AtomicFile::forceExclusiveCreate(exclusiveCreate);
    for (const QString name : {"big0.jpg", "big1.jpg"}) {
        const QString path = dir.filePath("target/" + name);
        const auto result = AtomicFile::write(path, "new bytes");
        QVERIFY(result.ok);
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(TestFiles::read(path), QByteArray("new bytes"));
    }
    AtomicFile::forceExclusiveCreate(false);
    QCOMPARE(TestFiles::read(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(dir.filePath("elsewhere/made.jpg")));
    QCOMPARE(QDir(dir.filePath("target")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList {"big0.jpg", "big1.jpg"}));
}

// The name of the temporary file does not grow with the final name, so a final name close to
// the file system's limit of 255 bytes can still be written.
void TestAtomicFile::temporaryNamesStayShort()
{
    const QString longName = QString(251, u'n') + ".jpg";
    for (bool exclusiveCreate : {false, true}) {
        AtomicFile::forceExclusiveCreate(exclusiveCreate);
        QVERIFY(AtomicFile::write(m_dir.filePath(longName), "x").ok);
    }
    AtomicFile::forceExclusiveCreate(false);
    QVERIFY(AtomicFile::newTemporaryName().size() < 32);
    QVERIFY(AtomicFile::isTemporaryName(AtomicFile::newTemporaryName()));
    QVERIFY(AtomicFile::newTemporaryName() != AtomicFile::newTemporaryName());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
