/*
 * Fills a temporary folder with names and permissions that strain a directory listing, then checks
 * what listFilesInFolder makes of them. Most cases call the function directly; the one with a
 * leading dash also runs the program's list mode. All tests share one temporary folder, which is
 * emptied after each of them, so a test has to leave its contents removable.
 */
#include "TestFiles.h"
#include "TestPictures.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Folders a user's disk really holds: odd names, undecodable names, huge and unreadable ones.
class TestFolderFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        // removeRecursively deletes the folder itself too, so it is made again at the same path
        // for the next test.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void listsOddNamesAsTheyAre();
    void keepsNamesThatAreNoText();
    void listsTenThousandFilesInOrder();
    void passesOverUnreadableSubfolder();

private:
    QString file(const QString &name) const { return m_dir.path() + '/' + name; }
    QTemporaryDir m_dir;
};

void TestFolderFaults::listsOddNamesAsTheyAre()
{
    const QStringList names
            = {"-leading.jpg", "blank name.jpg", "quote\"d'.jpg", "Größe.jpg", "semi;colon$.jpg"};
    for (const QString &name : names)
        TestFiles::write(file(name));
    QStringList listed;
    listFilesInFolder(m_dir.path(), false, &listed);
    QCOMPARE(listed.size(), names.size());
    // The equal count together with each path existing shows that no name was altered on the way.
    // The order is not checked here.
    for (const QString &path : std::as_const(listed))
        QVERIFY2(QFile::exists(path), qPrintable(path));

    // The list mode takes a folder whose name starts with a dash after "--".
    TestFiles::write(file("-dir/a.jpg"), TestPictures::pictureStart());
    QProcess process;
    process.start(TestFiles::pixwandBinary(), {"list", "--", file("-dir")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), (file("-dir/a.jpg") + '\n').toUtf8());
}

// A name that is no valid UTF-8 (Latin-1 from an old camera) is listed with its bytes kept,
// so the file can be opened by the path listed, and shown with the bytes replaced.
void TestFolderFaults::keepsNamesThatAreNoText()
{
    TestFiles::write(file("a.jpg"));
    // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
    // and the "e" would count as one.
    const QByteArray raw = QFile::encodeName(m_dir.path())
            + "/Gr\xfc\xdf"
              "e \xff.jpg";
    // Made with fopen because the name has to reach the disk as exactly these bytes, without a
    // conversion from QString.
    FILE *handle = fopen(raw.constData(), "w");
    QVERIFY(handle);
    fclose(handle);
    TestFiles::write(file("z.jpg"));
    QStringList listed;
    listFilesInFolder(m_dir.path(), true, &listed);
    QCOMPARE(listed.size(), 3);
    // The raw name sorts between a.jpg and z.jpg, hence index 1.
    QCOMPARE(encodePath(listed[1]), raw);
    // Each of the three undecodable bytes, fc, df and ff, is shown as one U+FFFD.
    QCOMPARE(displayPath(listed[1]), file(QString::fromUtf16(u"Gr\uFFFD\uFFFDe \uFFFD.jpg")));
    QCOMPARE(decodePath(encodePath(listed[1])), listed[1]);
    ::unlink(raw.constData()); // Qt's clean-up could not name it
}

void TestFolderFaults::listsTenThousandFilesInOrder()
{
    for (int i = 0; i < 10000; ++i)
        TestFiles::write(file(QString("IMG%1.jpg").arg(i)), QByteArray());
    QStringList listed;
    listFilesInFolder(m_dir.path(), false, &listed);
    QCOMPARE(listed.size(), 10000);
    // The prefix matches without regard to case, and digits then sort by value. Plain text order
    // would put IMG10.jpg at index 2, straight after IMG1.jpg; here it stands at index 10.
    filterAndSortByPrefix(listed, "img");
    QCOMPARE(listed.first(), file("IMG0.jpg"));
    QCOMPARE(listed[9], file("IMG9.jpg"));
    QCOMPARE(listed[10], file("IMG10.jpg"));
    QCOMPARE(listed.last(), file("IMG9999.jpg"));
}

void TestFolderFaults::passesOverUnreadableSubfolder()
{
    if (geteuid() == 0)
        QSKIP("root reads every folder, so no folder is unreadable here");
    TestFiles::write(file("a.jpg"));
    TestFiles::write(file("closed/b.jpg"));
    TestFiles::write(file("open/c.jpg"));
    QFile::setPermissions(file("closed"), QFileDevice::Permissions());
    QStringList listed;
    listFilesInFolder(m_dir.path(), true, &listed);
    // Given back before the comparison: a failing QCOMPARE leaves the function at once, and
    // cleanup() could not empty a folder it may not read.
    QFile::setPermissions(file("closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(listed, (QStringList {file("a.jpg"), file("open/c.jpg")}));
}

QTEST_GUILESS_MAIN(TestFolderFaults)
#include "tst_folderfaults.moc"
