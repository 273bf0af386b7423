/*
 * Checks how CProfile reads and rewrites INI text, down to the bytes on disk, and where
 * CPixwandApp puts that file. A test plants bytes with TestFiles::write or starts without a file,
 * goes through the profile's calls, then compares the values returned or the file itself.
 * Functions ending in _data fill a table, and Qt Test runs the function of the same name once for
 * each row. One temporary folder serves the whole run, so cleanup() has to empty it and clear the
 * environment before the next test or row.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "app/CPixwandApp.h"
#include "files/CProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file must read and write like the Windows program's INI file.
class TestProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If this check fails, Qt Test skips the test function, so no test writes to a folder that
    // could not be made.
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup();

    void readsFileWrittenTheWindowsWay();
    void writesThroughKeepingOtherSectionsAndOrder();
    void createsFileSectionAndKey();
    void parsesLeadingDecimalNumber_data();
    void parsesLeadingDecimalNumber();
    void readsMissingOrEmptyIntAsDefault();
    void keepsTextOutsideTheCodePageInUnicode();
    void failedWriteLeavesFileWhole();

    void settingsFileLocation_data();
    void settingsFileLocation();
    void createsOnlyTheLastFolderLevel();

private:
    QString path(const QString &name = QStringLiteral("Pixwand.ini")) const
    {
        return m_dir.filePath(name);
    }
    QTemporaryDir m_dir;
};

// Runs after each test function and each data row. Removing the folder deletes the folder itself
// too, so it is made again under the path m_dir keeps handing out. The three variables steer where
// the settings file goes; left set, one row's values would reach the next.
void TestProfile::cleanup()
{
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    for (const char *name : {"U3_APP_DATA_PATH", "APPDATA", "XDG_CONFIG_HOME"})
        qunsetenv(name);
}

void TestProfile::readsFileWrittenTheWindowsWay()
{
    // CR LF, code page 1252, a raw backslash path, an equals sign in a value, blanks, quotes.
    TestFiles::write(path(),
                     "[PIXWANDDLG]\r\nBILDER_PFAD=C:\\Bilder\\Gr\xfc\x6e\r\n"
                     "[KonvertDlg]\r\nZIP_PROGRAMM=C:\\Program Files\\7-Zip\\7z.exe\r\n"
                     "  Titel = a=b  \r\nQUOTED=\"  x  \"\r\nZIP_PROGRAMM=second\r\n");
    // Names match whatever their case, and the first equals sign ends the key, so the Titel line
    // yields a=b without the blanks around it. The outer quotes go, the blanks inside them stay.
    // ZIP_PROGRAMM stands twice in its section and the first line counts.
    CProfile profile(path());
    QCOMPARE(profile.GetProfileString("pixwanddlg", "bilder_pfad"), QString("C:\\Bilder\\Grün"));
    QCOMPARE(profile.GetProfileString("KONVERTDLG", "ZIP_PROGRAMM"),
             QString("C:\\Program Files\\7-Zip\\7z.exe"));
    QCOMPARE(profile.GetProfileString("KONVERTDLG", "TITEL"), QString("a=b"));
    QCOMPARE(profile.GetProfileString("KONVERTDLG", "QUOTED"), QString("  x  "));
    QCOMPARE(profile.GetProfileString("KONVERTDLG", "MISSING", "def"), QString("def"));
    QCOMPARE(profile.GetProfileString("NOSECTION", "ZIP_PROGRAMM", "def"), QString("def"));
    QCOMPARE(CProfile(path("missing.ini")).GetProfileString("A", "B", "def"), QString("def"));
}

void TestProfile::writesThroughKeepingOtherSectionsAndOrder()
{
    TestFiles::write(path(), "; comment\r\n[B]\r\nz=1\r\nA=2\r\n\r\n[a]\r\nk=v\r\n");
    CProfile profile(path());
    // Changes A=2 inside [B]; the section [a] of the same name is not touched. The line keeps its
    // place and the file's spelling of the key.
    QVERIFY(profile.WriteProfileString("b", "a", "C:\\neu\\7z.exe"));
    // A new key goes behind the last key of its section, ahead of the blank line that precedes
    // [a].
    QVERIFY(profile.WriteProfileString("B", "new", "x"));
    QVERIFY(profile.WriteProfileInt("A", "K", -7));
    // Read while the profile object still exists, so the writes must have reached the disk without
    // waiting for its destructor.
    QCOMPARE(TestFiles::read(path()),
             QByteArray(
                     "; "
                     "comment\r\n[B]\r\nz=1\r\nA=C:\\neu\\7z.exe\r\nnew=x\r\n\r\n[a]\r\nk=-7\r\n"));
    QCOMPARE(profile.GetProfileInt("a", "k", 0), -7);
}

void TestProfile::createsFileSectionAndKey()
{
    CProfile profile(path());
    QVERIFY(profile.WriteProfileString("KONVERTDLG", "ZIP_NAME", "fotos.zip"));
    QVERIFY(profile.WriteProfileString("PIXWANDDLG", "PREFIX", "Grün"));
    // Text that fits the code page is stored in it, so ü is the single byte FC. The second section
    // follows directly, with no blank line between.
    QCOMPARE(
            TestFiles::read(path()),
            QByteArray("[KONVERTDLG]\r\nZIP_NAME=fotos.zip\r\n[PIXWANDDLG]\r\nPREFIX=Gr\xfcn\r\n"));
    QCOMPARE(profile.GetProfileString("PIXWANDDLG", "PREFIX"), QString("Grün"));
}

void TestProfile::parsesLeadingDecimalNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("trailing text") << "12abc" << 12;
    QTest::newRow("leading blanks") << "   7" << 7;
    QTest::newRow("negative") << "-5" << -5;
    // Text without digits reads as 0, not as the default of 99 the test passes in.
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("sign only") << "-" << 0;
    // 4294967297 is 2^32 + 1; the low 32 bits leave 1.
    QTest::newRow("wraps like Windows") << "4294967297" << 1;
}

void TestProfile::parsesLeadingDecimalNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    CProfile profile(path());
    QVERIFY(profile.WriteProfileString("S", "K", text));
    QCOMPARE(profile.GetProfileInt("S", "K", 99), value);
}

void TestProfile::readsMissingOrEmptyIntAsDefault()
{
    // An empty value counts as missing, unlike "abc", which reads as 0. The bare LF line ends are
    // accepted too.
    TestFiles::write(path(), "[S]\nEMPTY=\n");
    CProfile profile(path());
    QCOMPARE(profile.GetProfileInt("S", "EMPTY", 5), 5);
    QCOMPARE(profile.GetProfileInt("S", "MISSING", 6), 6);
}

void TestProfile::keepsTextOutsideTheCodePageInUnicode()
{
    CProfile profile(path());
    const QString greek = QStringLiteral("/home/ΑΒΓ/Bilder");
    QVERIFY(profile.WriteProfileString("S", "PFAD", greek));
    // Greek letters have no place in code page 1252, so the file becomes UTF-16, marked by the
    // little-endian byte order mark FF FE.
    QVERIFY(TestFiles::read(path()).startsWith("\xFF\xFE"));
    // This value alone would fit the code page. Going back to it for this write would lose the
    // Greek path checked next.
    QVERIFY(profile.WriteProfileString("S", "X", "ü"));
    QCOMPARE(profile.GetProfileString("S", "PFAD"), greek);
    QCOMPARE(profile.GetProfileString("S", "X"), QString("ü"));

    // In the code page these two characters are the UTF-8 bytes of "ü".
    CProfile mojibake(path("other.ini"));
    // Stored as the bytes C3 BC. A reader that guessed UTF-8 from the content would return "ü"
    // here.
    QVERIFY(mojibake.WriteProfileString("S", "K", "Ã¼"));
    QCOMPARE(mojibake.GetProfileString("S", "K"), QString("Ã¼"));
}

void TestProfile::failedWriteLeavesFileWhole()
{
    const QByteArray original("[S]\r\nK=alt\r\n");
    TestFiles::write(path(), original);
    bool written = true;
    {
        // The limit lasts for this block, so the checks below run without it. The 4096 characters
        // cannot fit into 1024 bytes, which makes the write fail partway.
        FileSizeLimit limit(1024);
        written = CProfile(path()).WriteProfileString("S", "K", QString(4096, u'x'));
    }
    QVERIFY(!written);
    QCOMPARE(TestFiles::read(path()), original);
    // A half-written helper file left beside the settings file would show up in this listing.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList {"Pixwand.ini"});
}

void TestProfile::settingsFileLocation_data()
{
    QTest::addColumn<QString>("u3");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder
    QTest::newRow("U3 wins") << "u3"
                             << "roaming"
                             << ""
                             << "u3/Pixwand.ini";
    QTest::newRow("U3 trailing separator kept") << "u3/"
                                                << ""
                                                << ""
                                                << "u3//Pixwand.ini";
    // An empty cell sets the variable to an empty string, and the search moves on to APPDATA.
    // There the file goes into a subfolder named after the program, while the U3 folder takes it
    // directly.
    QTest::newRow("empty U3 counts as unset") << ""
                                              << "roaming"
                                              << ""
                                              << "roaming/Pixwand/Pixwand.ini";
    QTest::newRow("XDG") << ""
                         << ""
                         << "config"
                         << "config/Pixwand/Pixwand.ini";
}

void TestProfile::settingsFileLocation()
{
    QFETCH(QString, u3);
    QFETCH(QString, appData);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    // Makes the folder a variable points to, because the program creates no more than the last
    // level itself. For an empty value the path is the temporary folder, which exists already.
    auto setIn = [this](const char *name, const QString &value) {
        QDir().mkpath(m_dir.filePath(value));
        qputenv(name, value.isEmpty() ? QByteArray() : m_dir.filePath(value).toLocal8Bit());
    };
    setIn("U3_APP_DATA_PATH", u3);
    setIn("APPDATA", appData);
    setIn("XDG_CONFIG_HOME", xdg);
    // Built after the variables are set. The file and its folder take their name from the program
    // path: "Pixwand.exe" gives Pixwand/Pixwand.ini.
    CPixwandApp app("/opt/bin/Pixwand.exe");
    app.InitSettingsFile();
    QCOMPARE(app.profileName(), m_dir.path() + '/' + expected);
    app.profile().WriteProfileInt("S", "K", 1);
    QVERIFY(QFile::exists(app.profileName()));
}

void TestProfile::createsOnlyTheLastFolderLevel()
{
    // Neither "missing" nor "missing/roaming" exists, so the program's own subfolder would be the
    // third level to create.
    qputenv("APPDATA", m_dir.filePath("missing/roaming").toLocal8Bit());
    CPixwandApp app("/usr/bin/pixwand");
    app.InitSettingsFile();
    QCOMPARE(app.profileName(), m_dir.filePath("missing/roaming/pixwand/pixwand.ini"));
    // The location is still worked out as usual; it is the write that reports the failure.
    QVERIFY(!app.profile().WriteProfileInt("S", "K", 1)); // fails silently for the callers
    QVERIFY(!QFile::exists(m_dir.filePath("missing")));
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
