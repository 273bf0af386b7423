#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "files/CAtomicFile.h"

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
    void copiesByteForByte();
    void failedWriteKeepsOldFileAndLeavesNoTemporary_data();
    void failedWriteKeepsOldFileAndLeavesNoTemporary();
    void missingFolderOrSourceFails();

private:
    QTemporaryDir m_dir;
};

void TestAtomicFile::writesAndReplaces()
{
    const QString path = m_dir.filePath("page.php");
    QVERIFY(CAtomicFile::Write(path, "first"));
    QVERIFY(CAtomicFile::Write(path, "2nd", CAtomicFile::Sync::Rename));
    QCOMPARE(TestFiles::read(path), QByteArray("2nd"));
}

void TestAtomicFile::copiesByteForByte()
{
    QByteArray data(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7919 % 251);
    TestFiles::write(m_dir.filePath("big.raw"), data);
    QVERIFY(CAtomicFile::Copy(m_dir.filePath("big.raw"), m_dir.filePath("copy.jpg")));
    QCOMPARE(TestFiles::read(m_dir.filePath("copy.jpg")), data);
}

void TestAtomicFile::failedWriteKeepsOldFileAndLeavesNoTemporary_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("write") << false;
    QTest::newRow("copy") << true;
}

void TestAtomicFile::failedWriteKeepsOldFileAndLeavesNoTemporary()
{
    QFETCH(bool, copy);
    QTemporaryDir dir;
    const QString target = dir.filePath("out.jpg");
    const QByteArray big(64 * 1024, 'b');
    TestFiles::write(target, "old");
    TestFiles::write(dir.filePath("source.bin"), big);
    CAtomicFile::Result result;
    {
        FileSizeLimit limit(4096);
        result = copy ? CAtomicFile::Copy(dir.filePath("source.bin"), target)
                      : CAtomicFile::Write(target, big);
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.error, EFBIG);
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList {"out.jpg", "source.bin"}));
}

void TestAtomicFile::missingFolderOrSourceFails()
{
    const auto write = CAtomicFile::Write(m_dir.filePath("missing/out.jpg"), "x");
    QVERIFY(!write.ok);
    QCOMPARE(write.error, ENOENT);
    QVERIFY(!CAtomicFile::Copy(m_dir.filePath("nothing.jpg"), m_dir.filePath("out.jpg")).ok);
    QVERIFY(!QFile::exists(m_dir.filePath("out.jpg")));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
