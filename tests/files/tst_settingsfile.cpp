/*
 * Checks the INI format that SettingsFile reads and writes, the snapshots it hands out, and the
 * path UserSettings chooses for the file. Single values go straight through readString, readInt
 * and their write counterparts, while read() and write() carry a whole SettingsSnapshot between
 * disk and memory. Expected results are often exact bytes, because line ends, encoding, order and
 * spelling have to survive a rewrite. Tests share one temporary folder and the process
 * environment; cleanup() resets both after each test and data row.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "cli/UserSettings.h"
#include "files/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file must read and write like the Windows program's INI file.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and data row and skips the function when the
    // check fails.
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
    void snapshotIsTheFileAsItIsNow();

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

// The folder goes with its content and is then created again, because the later tests write into
// the same m_dir path. Clearing the variables keeps a location set by one row, or by
// createsOnlyTheLastFolderLevel(), out of whatever runs next.
void TestSettingsFile::cleanup()
{
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    for (const char *name : {"U3_APP_DATA_PATH", "APPDATA", "XDG_CONFIG_HOME"})
        qunsetenv(name);
}

void TestSettingsFile::readsFileWrittenTheWindowsWay()
{
    // CR LF, code page 1252, a raw backslash path, an equals sign in a value, blanks, quotes.
    TestFiles::write(path(),
                     "[PIXWANDDLG]\r\nBILDER_PFAD=C:\\Bilder\\Gr\xfc\x6e\r\n"
                     "[KonvertDlg]\r\nZIP_PROGRAMM=C:\\Program Files\\7-Zip\\7z.exe\r\n"
                     "  Titel = a=b  \r\nQUOTED=\"  x  \"\r\nZIP_PROGRAMM=second\r\n");
    // The lookups use a different case from the file on purpose. For "  Titel = a=b  " the key
    // ends at the first equals sign and the outer blanks go, which leaves a=b. Quotes protect
    // blanks: "  x  " keeps its two on either side. Of the two ZIP_PROGRAMM lines the first is
    // returned.
    SettingsFile settingsFile(path());
    QCOMPARE(settingsFile.readString("pixwanddlg", "bilder_pfad"), QString("C:\\Bilder\\Grün"));
    QCOMPARE(settingsFile.readString("KONVERTDLG", "ZIP_PROGRAMM"),
             QString("C:\\Program Files\\7-Zip\\7z.exe"));
    QCOMPARE(settingsFile.readString("KONVERTDLG", "TITEL"), QString("a=b"));
    QCOMPARE(settingsFile.readString("KONVERTDLG", "QUOTED"), QString("  x  "));
    QCOMPARE(settingsFile.readString("KONVERTDLG", "MISSING", "def"), QString("def"));
    QCOMPARE(settingsFile.readString("NOSECTION", "ZIP_PROGRAMM", "def"), QString("def"));
    // A file that does not exist reads like one without the key: the caller's default comes back.
    QCOMPARE(SettingsFile(path("missing.ini")).readString("A", "B", "def"), QString("def"));
}

void TestSettingsFile::writesThroughKeepingOtherSectionsAndOrder()
{
    TestFiles::write(path(), "; comment\r\n[B]\r\nz=1\r\nA=2\r\n\r\n[a]\r\nk=v\r\n");
    SettingsFile settingsFile(path());
    // Section and key are found whatever their case, but the file's own spelling stays: the line
    // is still A=, under [B].
    QVERIFY(settingsFile.writeString("b", "a", "C:\\neu\\7z.exe"));
    // Added directly after A, so the blank line keeps separating [B] from [a].
    QVERIFY(settingsFile.writeString("B", "new", "x"));
    QVERIFY(settingsFile.writeInt("A", "K", -7));
    // The comment line, z=1 and the blank line must come back byte for byte. The object is still
    // alive here, so nothing may wait in memory for a later flush.
    QCOMPARE(TestFiles::read(path()),
             QByteArray(
                     "; "
                     "comment\r\n[B]\r\nz=1\r\nA=C:\\neu\\7z.exe\r\nnew=x\r\n\r\n[a]\r\nk=-7\r\n"));
    QCOMPARE(settingsFile.readInt("a", "k", 0), -7);
}

void TestSettingsFile::createsFileSectionAndKey()
{
    // No file exists at this point; the first write makes the file, the section and the key
    // together.
    SettingsFile settingsFile(path());
    QVERIFY(settingsFile.writeString("KONVERTDLG", "ZIP_NAME", "fotos.zip"));
    QVERIFY(settingsFile.writeString("PIXWANDDLG", "PREFIX", "Grün"));
    // The source text holds ü as UTF-8, the file as the one byte FC of code page 1252. A new
    // section is appended without a blank line before it.
    QCOMPARE(
            TestFiles::read(path()),
            QByteArray("[KONVERTDLG]\r\nZIP_NAME=fotos.zip\r\n[PIXWANDDLG]\r\nPREFIX=Gr\xfcn\r\n"));
    QCOMPARE(settingsFile.readString("PIXWANDDLG", "PREFIX"), QString("Grün"));
}

void TestSettingsFile::parsesLeadingDecimalNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("trailing text") << "12abc" << 12;
    QTest::newRow("leading blanks") << "   7" << 7;
    QTest::newRow("negative") << "-5" << -5;
    // Something that is not a number still counts as a value, so this gives 0 and the default of
    // 99 stays unused.
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("sign only") << "-" << 0;
    // 2^32 + 1 keeps its low 32 bits, which is 1; a conversion that clamps or reports overflow
    // would fail this row.
    QTest::newRow("wraps like Windows") << "4294967297" << 1;
}

void TestSettingsFile::parsesLeadingDecimalNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    SettingsFile settingsFile(path());
    // The text passes through the file first, so the row covers writing and reading together, not
    // the number parser alone.
    QVERIFY(settingsFile.writeString("S", "K", text));
    QCOMPARE(settingsFile.readInt("S", "K", 99), value);
}

void TestSettingsFile::readsMissingOrEmptyIntAsDefault()
{
    // A key with nothing after the equals sign gives the default, just like an absent key.
    TestFiles::write(path(), "[S]\nEMPTY=\n");
    SettingsFile settingsFile(path());
    QCOMPARE(settingsFile.readInt("S", "EMPTY", 5), 5);
    QCOMPARE(settingsFile.readInt("S", "MISSING", 6), 6);
}

void TestSettingsFile::keepsTextOutsideTheCodePageInUnicode()
{
    SettingsFile settingsFile(path());
    const QString greek = QStringLiteral("/home/ΑΒΓ/Bilder");
    QVERIFY(settingsFile.writeString("S", "PFAD", greek));
    // The path does not fit code page 1252, so the whole file switches to UTF-16 with the byte
    // order mark FF FE.
    QVERIFY(TestFiles::read(path()).startsWith("\xFF\xFE"));
    // The second write has to keep that encoding although "ü" alone fits the code page; otherwise
    // the Greek letters would be lost.
    QVERIFY(settingsFile.writeString("S", "X", "ü"));
    QCOMPARE(settingsFile.readString("S", "PFAD"), greek);
    QCOMPARE(settingsFile.readString("S", "X"), QString("ü"));

    // In the code page these two characters are the UTF-8 bytes of "ü".
    SettingsFile mojibake(path("other.ini"));
    // Both characters fit the code page and are stored as C3 BC. Guessing the encoding from the
    // bytes would turn them into "ü".
    QVERIFY(mojibake.writeString("S", "K", "Ã¼"));
    QCOMPARE(mojibake.readString("S", "K"), QString("Ã¼"));
}

void TestSettingsFile::failedWriteLeavesFileWhole()
{
    const QByteArray original("[S]\r\nK=alt\r\n");
    TestFiles::write(path(), original);
    bool written = true;
    {
        // Ends with the block, before the file is checked. The value is four times the 1024 bytes
        // allowed, so the new content cannot be written in full.
        FileSizeLimit limit(1024);
        written = SettingsFile(path()).writeString("S", "K", QString(4096, u'x'));
    }
    QVERIFY(!written);
    QCOMPARE(TestFiles::read(path()), original);
    // Apart from the settings file nothing may remain, such as a partly written temporary file.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList {"Pixwand.ini"});
}

void TestSettingsFile::settingsFileLocation_data()
{
    QTest::addColumn<QString>("u3");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder
    // U3_APP_DATA_PATH goes before APPDATA and is used as it is, without a subfolder for the
    // program.
    QTest::newRow("U3 wins") << "u3"
                             << "roaming"
                             << ""
                             << "u3/Pixwand.ini";
    // The separator is joined on without a look at the end of the value: "u3/" and "/Pixwand.ini"
    // give "u3//Pixwand.ini".
    QTest::newRow("U3 trailing separator kept") << "u3/"
                                                << ""
                                                << ""
                                                << "u3//Pixwand.ini";
    QTest::newRow("empty U3 counts as unset") << ""
                                              << "roaming"
                                              << ""
                                              << "roaming/Pixwand/Pixwand.ini";
    // Reached when both other variables are empty; like APPDATA it gets a subfolder named after
    // the program.
    QTest::newRow("XDG") << ""
                         << ""
                         << "config"
                         << "config/Pixwand/Pixwand.ini";
}

void TestSettingsFile::settingsFileLocation()
{
    QFETCH(QString, u3);
    QFETCH(QString, appData);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    // Creates the target folder first, since a write makes just the last missing level. An empty
    // cell sets an empty value, which has to count as unset.
    auto setIn = [this](const char *name, const QString &value) {
        QDir().mkpath(m_dir.filePath(value));
        qputenv(name, value.isEmpty() ? QByteArray() : m_dir.filePath(value).toLocal8Bit());
    };
    setIn("U3_APP_DATA_PATH", u3);
    setIn("APPDATA", appData);
    setIn("XDG_CONFIG_HOME", xdg);
    // The program path supplies the name: the folder and the .exe ending go, the case stays. The
    // variables must be set by now.
    UserSettings app("/opt/bin/Pixwand.exe");
    app.initSettingsFile();
    QCOMPARE(app.settingsPath(), m_dir.path() + '/' + expected);
    // The result is not checked here; the existence of the file on the next line proves the write
    // and the creation of its folder.
    app.settingsFile().writeInt("S", "K", 1);
    QVERIFY(QFile::exists(app.settingsPath()));
}

void TestSettingsFile::createsOnlyTheLastFolderLevel()
{
    // Two levels above the program's own folder are absent, one more than a write may create.
    qputenv("APPDATA", m_dir.filePath("missing/roaming").toLocal8Bit());
    UserSettings app("/usr/bin/pixwand");
    app.initSettingsFile();
    QCOMPARE(app.settingsPath(), m_dir.filePath("missing/roaming/pixwand/pixwand.ini"));
    QVERIFY(!app.settingsFile().writeInt("S", "K", 1)); // fails silently for the callers
    QVERIFY(!QFile::exists(m_dir.filePath("missing")));
}

// A load reads the file once into a snapshot: what the snapshot holds stays as it was read,
// and the next read sees a change made on disk in between; saving a snapshot keeps the
// other sections of the file as they are on disk now.
void TestSettingsFile::snapshotIsTheFileAsItIsNow()
{
    SettingsFile settingsFile(path());
    const Outcome<SettingsSnapshot> missing = settingsFile.read();
    // An empty reason means no problem. It has to be checked apart from the value, because
    // valueOr({}) would pass off a failed read as an empty snapshot.
    QString problem = missing.reason();
    QCOMPARE(missing.valueOr({}).readString("A", "key", "none"), QStringLiteral("none"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem)); // a missing file is a first start
    TestFiles::write(path(), "[A]\r\nkey=1\r\n[B]\r\nother=x\r\n");
    // Holds key=1 and other=x. The same SettingsFile object is used on, so a copy it kept from
    // this read would show up below.
    SettingsSnapshot first = settingsFile.read().valueOr({});
    TestFiles::write(path(), "[A]\r\nkey=2\r\n[B]\r\nother=y\r\n");
    // The file already says 2; the snapshot must not follow it. The default of -1 occurs in
    // neither version, so a lost key would be noticed as well.
    QCOMPARE(first.readInt("A", "key", -1), 1);
    const Outcome<SettingsSnapshot> read = settingsFile.read();
    problem = read.reason();
    SettingsSnapshot second = read.valueOr({});
    QCOMPARE(second.readInt("A", "key", -1), 2);
    // Changes the snapshot, which write() then brings to the file.
    second.writeInt("A", "key", 3);
    QVERIFY(settingsFile.write(second));
    // The y comes from the second version of the file; an x would mean that content from the first
    // read had been written back.
    QCOMPARE(TestFiles::read(path()), QByteArray("[A]\r\nkey=3\r\n[B]\r\nother=y\r\n"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
