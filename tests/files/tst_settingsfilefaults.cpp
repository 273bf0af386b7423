/*
 * Checks that a settings file still holds one whole value after its writer is killed, and that odd
 * contents yield the expected number or the default and still accept a write. One test forks a
 * writer that loops until SIGKILL; the other plants a row's bytes, then reads, writes and reads
 * again. Both use one temporary folder.
 */
#include "TestFiles.h"
#include "files/SettingsFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The settings file under faults: a killed writer, and files nobody should have written.
class TestSettingsFileFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOldOrNewFile();
    void loadsDamagedFiles_data();
    void loadsDamagedFiles();

private:
    QTemporaryDir m_dir;
};

void TestSettingsFileFaults::killedWriterLeavesOldOrNewFile()
{
    const QString path = m_dir.filePath("killed.ini");
    const QString first(200000, u'a');
    // Differs from the first value in letter and length, so a cut or mixed result equals neither.
    const QString second(150000, u'b');
    QVERIFY(SettingsFile(path).writeString("KONVERTDLG", "ERG_VERZ", first));
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child never leaves its loop, so it runs no later test code and does not remove
            // m_dir.
            SettingsFile settingsFile(path);
            for (int i = 0;; ++i) // rewrites until it is killed
                settingsFile.writeString("KONVERTDLG", "ERG_VERZ", i % 2 ? first : second);
        }
        // The kill comes after 20 ms in round 0 and 69 ms in round 7, to hit different moments of
        // the rewriting.
        usleep(useconds_t(20000 + round * 7000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QString value = SettingsFile(path).readString("KONVERTDLG", "ERG_VERZ");
        QVERIFY2(value == first || value == second,
                 qPrintable(QString("round %1: %2 characters").arg(round).arg(value.size())));
    }
}

void TestSettingsFileFaults::loadsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("width");
    static const char garbage[] = "\x00\xff[[]]==\n\x01\x02=\n[\n=\n";
    // The explicit length keeps the leading null byte, where a C string would end; minus 1 drops
    // the terminator.
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << 160;
    QTest::newRow("missing section") << QByteArray("[OTHER]\nKLEIN_BREITE=5\n") << 160;
    // Wraps to 32 bits as Windows does: 99999999999999999999 mod 2^32.
    QTest::newRow("huge value") << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=99999999999999999999\n")
                                << 1661992959;
    QTest::newRow("negative") << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=-160\n") << -160;
    QTest::newRow("key twice, first wins")
            << QByteArray("[KONVERTDLG]\nKLEIN_BREITE=7\nKLEIN_BREITE=8\n") << 7;
    // Section names match in any case, so the lookup stays in [konvertdlg], which lacks the key,
    // and gives the default 160, not 9.
    QTest::newRow("section twice, first wins")
            << QByteArray("[konvertdlg]\nA=1\n[KONVERTDLG]\nKLEIN_BREITE=9\n") << 160;
    QTest::newRow("no line end") << QByteArray("[KONVERTDLG]\r\nKLEIN_BREITE=42") << 42;
}

void TestSettingsFileFaults::loadsDamagedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, width);
    const QString path = m_dir.filePath(QTest::currentDataTag() + QString(".ini"));
    TestFiles::write(path, content);
    SettingsFile settingsFile(path);
    QCOMPARE(settingsFile.readInt("KONVERTDLG", "KLEIN_BREITE", 160), width);
    QVERIFY(settingsFile.writeInt("KONVERTDLG", "KLEIN_HOEHE", 90));
    QCOMPARE(settingsFile.readInt("KONVERTDLG", "KLEIN_HOEHE", 0), 90);
    // Adding the height must leave the width reading as before, even where it came from the
    // default.
    QCOMPARE(settingsFile.readInt("KONVERTDLG", "KLEIN_BREITE", 160), width);
}

QTEST_GUILESS_MAIN(TestSettingsFileFaults)
#include "tst_settingsfilefaults.moc"
