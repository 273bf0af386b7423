/*
 * Puts CProfile through an interrupted write and through malformed content. One test forks a
 * process that rewrites a file without pause, kills it at varying moments and reads what is left.
 * The other plants damaged bytes, reads a number, writes a second key and reads both back. The
 * folder is not emptied between tests, so each uses file names of its own.
 */
#include "TestFiles.h"
#include "files/CProfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The settings file under faults: a killed writer, and files nobody should have written.
class TestProfileFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOldOrNewFile();
    void loadsDamagedFiles_data();
    void loadsDamagedFiles();

private:
    QTemporaryDir m_dir;
};

void TestProfileFaults::killedWriterLeavesOldOrNewFile()
{
    const QString path = m_dir.filePath("killed.ini");
    // The two values differ in letter and length, so a cut or mixed file can equal neither.
    const QString first(200000, u'a');
    const QString second(150000, u'b');
    QVERIFY(CProfile(path).WriteProfileString("KONVERTDLG", "ERG_VERZ", first));
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        // Must come before kill(): a failed fork gives -1, and kill(-1) would signal every process
        // this user may signal.
        QVERIFY(child >= 0);
        if (child == 0) {
            CProfile profile(path);
            // The child stays in this loop until the signal ends it, so it cannot return into the
            // test framework and run the remaining tests a second time.
            for (int i = 0;; ++i) // rewrites until it is killed
                profile.WriteProfileString("KONVERTDLG", "ERG_VERZ", i % 2 ? first : second);
        }
        // The delay grows from 20 to 69 milliseconds over the eight rounds, so the kill falls at
        // different points of a write.
        usleep(useconds_t(20000 + round * 7000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone; before that it could still be writing while the file is
        // read.
        waitpid(child, &status, 0);
        const QString value = CProfile(path).GetProfileString("KONVERTDLG", "ERG_VERZ");
        QVERIFY2(value == first || value == second,
                 qPrintable(QString("round %1: %2 characters").arg(round).arg(value.size())));
    }
}

void TestProfileFaults::loadsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("breite");
    static const char garbage[] = "\x00\xff[[]]==\n\x01\x02=\n[\n=\n";
    // The text begins with a zero byte, so its length is given explicitly. The subtraction drops
    // the terminator that sizeof counts. A result of 160 is the default passed by the test and
    // means nothing was found.
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << 160;
    QTest::newRow("missing section") << QByteArray("[OTHER]\nKLEIN_BREITE=5\n") << 160;
    // Wraps to 32 bits as Windows does: 99999999999999999999 mod 2^32.
    QTest::newRow("huge value") << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=99999999999999999999\n")
                                << 1661992959;
    QTest::newRow("negative") << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=-160\n") << -160;
    QTest::newRow("key twice, first wins")
            << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=7\nKLEIN_BREITE=8\n") << 7;
    // The search ends with the first section of that name, whatever its case; the 9 in the second
    // one is not reached.
    QTest::newRow("section twice, first wins")
            << QByteArray("[konvertdlg]\nA=1\n[KONVERTDLG]\nKLEIN_BREITE=9\n") << 160;
    QTest::newRow("no line end") << QByteArray("[KONVERTDLG]\r\nKLEIN_BREITE=42") << 42;
}

void TestProfileFaults::loadsDamagedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, breite);
    const QString path = m_dir.filePath(QTest::currentDataTag() + QString(".ini"));
    TestFiles::write(path, content);
    CProfile profile(path);
    QCOMPARE(profile.GetProfileInt("KONVERTDLG", "KLEIN_BREITE", 160), breite);
    // The new key must start its own line even where the file lacks a final line end, or it would
    // merge with "KLEIN_BREITE=42" and the next two reads would fail.
    QVERIFY(profile.WriteProfileInt("KONVERTDLG", "KLEIN_HOEHE", 90));
    QCOMPARE(profile.GetProfileInt("KONVERTDLG", "KLEIN_HOEHE", 0), 90);
    QCOMPARE(profile.GetProfileInt("KONVERTDLG", "KLEIN_BREITE", 160), breite);
}

QTEST_GUILESS_MAIN(TestProfileFaults)
#include "tst_profilefaults.moc"
