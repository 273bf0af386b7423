#include "BadPictures.h"
#include "ConversionTestKit.h"
#include "MetadataFixtures.h"
#include "TestPictures.h"
#include "files/OrderStore.h"
#include "imaging/PictureFile.h"

#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

// `pixwand convert`: the run from the command line, with its answers and exit codes.
class TestConvertMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void convertsWithSettingsAndOverrides();
    void existingFilesAnswers_data();
    void existingFilesAnswers();
    void fixedAnswerIsWrittenWithTheQuestion_data();
    void fixedAnswerIsWrittenWithTheQuestion();
    void deleteSaysAtTheEndHowManyWentIntoTheTrash();
    void withoutATrashOnlyPurgeDeletes_data();
    void withoutATrashOnlyPurgeDeletes();
    void wrongArgumentsAndSettings_data();
    void wrongArgumentsAndSettings();
    void failedKindNamesThePicture();
    void damagedPictureStopsItsKindsWithTheReason_data();
    void damagedPictureStopsItsKindsWithTheReason();
    void folderWithoutPicturesWritesNothing();
    void folderJunkIsReportedAndLeftOut();
    void junkAndUnreachableEntriesAreNamedOnceAndLeftOut_data();
    void junkAndUnreachableEntriesAreNamedOnceAndLeftOut();
    void terminalAnswerIsTheWholeLine();
    void folderFromTheWildConvertsEveryGoodPicture();
    void smallMemoryBudgetStillMakesEveryPicture();
    void progressiveKeyCodesEveryJpeg_data();
    void progressiveKeyCodesEveryJpeg();
    void prefixThatBeginsNoNameIsSaid_data();
    void prefixThatBeginsNoNameIsSaid();
    void nameWithALineBreakMakesNoLineOfItsOwn();
    void targetFolderIsMadeOrTheRunStops_data();
    void targetFolderIsMadeOrTheRunStops();
    void userSettingsFileThatCannotBeTakenIsRefused_data();
    void userSettingsFileThatCannotBeTakenIsRefused();
    void subjectKeyOffLeavesTheSquareAsItWas();
    void authorshipKeyCarriesTheArtist_data();
    void authorshipKeyCarriesTheArtist();
    void latin1NamesOnTheCommandLineReachThoseFiles();
    void outputsBelowThePicturesAreNotReadAgain();
    void savedOrderBringsItsTurns();
    void rawPairIsOnePictureOfTheRun_data();
    void rawPairIsOnePictureOfTheRun();

private:
    int run(const QStringList &arguments);
    // `list` in the test's own home; its stdout, stderr into m_stderr.
    QString list(const QStringList &arguments);
    QTemporaryDir *m_dir = nullptr;
    QString m_settings;
    QString m_stderr;
    std::unique_ptr<QTemporaryDir> m_owner;
};

void TestConvertMode::init()
{
    m_owner = std::make_unique<QTemporaryDir>();
    m_dir = m_owner.get();
    for (int i = 0; i < 3; ++i)
        makePicture(m_dir->filePath(QString("pics/p%1.jpg").arg(i)), QSize(800, 600));
    m_settings = m_dir->filePath("pixwand.ini");
    TestFiles::write(m_settings, "[KONVERTDLG]\r\nCHECK_ZIP=0\r\nKLEIN_NAME=small\r\n");
}

int TestConvertMode::run(const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice()); // no terminal: default answers
    process.setWorkingDirectory(m_dir->path()); // relative folders in the arguments are here
    // The trash of "--existing delete" is the test's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_dir->path());
    environment.insert("XDG_DATA_HOME", m_dir->filePath("data"));
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), QStringList {"convert"} + arguments);
    if (!process.waitForFinished(120000))
        return -1;
    m_stderr = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

QString TestConvertMode::list(const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_dir->path());
    environment.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), QStringList {"list"} + arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    m_stderr = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestConvertMode::convertsWithSettingsAndOverrides()
{
    const QByteArray before = TestFiles::read(m_settings);
    const QString target = m_dir->filePath("web");
    TestFiles::write(target + "/alt.txt", "kept");
    QCOMPARE(run({"--settings", m_settings, "--set", "GROSS_PROZENT=50", "--set", "QUAD_BREITE=150",
                  "--target", target, m_dir->filePath("pics")}),
             0);
    QVERIFY2(m_stderr.contains(QRegularExpression("Fertig mit \\d+ Sekunden?\n")),
             qPrintable(m_stderr));
    QVERIFY(m_stderr.contains("Sollen diese Dateien in den Papierkorb verschoben werden?\n"
                              "Darunter auch: alt.txt\n-> Nein"));
    QCOMPARE(TestFiles::read(target + "/alt.txt"), QByteArray("kept"));
    QCOMPARE(QImage(target + "/big2.jpg").size(), QSize(400, 300));
    QCOMPARE(QImage(target + "/quad0.jpg").size(), QSize(150, 100));
    QVERIFY(QFile::exists(target + "/small2.jpg"));
    QVERIFY(!QFile::exists(target + "/fotos.zip"));
    QCOMPARE(TestFiles::read(m_settings), before); // never written
}

void TestConvertMode::existingFilesAnswers_data()
{
    QTest::addColumn<QString>("existing"); // empty: no option, no terminal
    QTest::addColumn<bool>("intoPictures");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("oldFileLeft");
    QTest::newRow("default, other folder") << "" << false << 0 << true;
    QTest::newRow("keep") << "keep" << false << 0 << true;
    QTest::newRow("delete") << "delete" << false << 0 << false;
    QTest::newRow("cancel") << "cancel" << false << 1 << true;
    QTest::newRow("default, picture folder") << "" << true << 1 << true;
    QTest::newRow("keep, picture folder") << "keep" << true << 0 << true;
    QTest::newRow("delete, picture folder") << "delete" << true << 1 << true;
}

void TestConvertMode::existingFilesAnswers()
{
    QFETCH(QString, existing);
    QFETCH(bool, intoPictures);
    QFETCH(int, exitCode);
    QFETCH(bool, oldFileLeft);
    const QString target = intoPictures ? m_dir->filePath("pics/") : m_dir->filePath("web");
    // In the picture folder every file is a picture of the run: there the pictures stand
    // for the files already present.
    const QString old = target + (intoPictures ? "/p2.jpg" : "/old.txt");
    if (!intoPictures)
        TestFiles::write(old);
    QStringList arguments {"--settings", m_settings, "--target", target, m_dir->filePath("pics")};
    if (!existing.isEmpty())
        arguments << "--existing" << existing;
    QCOMPARE(run(arguments), exitCode);
    QCOMPARE(QFile::exists(old), oldFileLeft);
    // What "delete" took away lies in the trash, and stderr says where.
    const bool trashed = existing == "delete" && !intoPictures;
    QCOMPARE(TestFiles::read(m_dir->filePath("data/Trash/files/old.txt")),
             trashed ? QByteArray("x") : QByteArray());
    QCOMPARE(m_stderr.contains(QString("In den Papierkorb verschoben: 1 Datei (%1)\n")
                                       .arg(m_dir->filePath("data/Trash/files"))),
             trashed);
    QCOMPARE(QFile::exists(target + "/pic0.jpg"), exitCode == 0);
    QVERIFY(QFile::exists(m_dir->filePath("pics/p0.jpg")));
}

// --existing answers the one question without asking; stderr shows the question with that
// answer, and "delete" for the picture folder says why it deletes nothing instead.
void TestConvertMode::fixedAnswerIsWrittenWithTheQuestion_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("intoPictures");
    QTest::addColumn<QString>("said"); // @: the target
    QTest::newRow("keep, other folder")
            << "keep" << false
            << "Im Verzeichnis \"@\" steht 1 Datei.\nSollen diese Dateien in den Papierkorb "
               "verschoben werden?\nDarunter auch: old.txt\n-> Nein\n";
    QTest::newRow("cancel, picture folder")
            << "cancel" << true
            << "Im Verzeichnis \"@\" stehen 3 Dateien.\nSollen diese Dateien überschrieben "
               "werden?\n-> Nein\n";
    QTest::newRow("delete, picture folder")
            << "delete" << true
            << "Das Zielverzeichnis \"@\" ist das Bilderverzeichnis: seine Dateien werden nicht "
               "gelöscht.\n";
}

void TestConvertMode::fixedAnswerIsWrittenWithTheQuestion()
{
    QFETCH(QString, existing);
    QFETCH(bool, intoPictures);
    QFETCH(QString, said);
    const QString target = m_dir->filePath(intoPictures ? "pics" : "web");
    if (!intoPictures)
        TestFiles::write(target + "/old.txt");
    const int exitCode = run({"--settings", m_settings, "--existing", existing, "--target", target,
                              m_dir->filePath("pics")});
    QCOMPARE(exitCode, existing == "keep" ? 0 : 1);
    QVERIFY2(m_stderr.contains(said.replace('@', target)), qPrintable(m_stderr));
    QCOMPARE(QDir(m_dir->filePath("pics")).entryList(QDir::Files).size(), 3);
}

// The question names the gallery page, which no run writes, before the other files; the
// run's end says how many files went into the trash, after its last status line.
void TestConvertMode::deleteSaysAtTheEndHowManyWentIntoTheTrash()
{
    const QString target = m_dir->filePath("web");
    TestFiles::write(target + "/old.txt");
    TestFiles::write(target + "/m_index.php");
    TestFiles::write(target + "/pic0.jpg");
    QCOMPARE(run({"--settings", m_settings, "--existing", "delete", "--target", target,
                  m_dir->filePath("pics")}),
             0);
    QVERIFY2(m_stderr.contains("Sollen diese Dateien in den Papierkorb verschoben werden?\n"
                               "Darunter auch: m_index.php, old.txt\n-> Ja\n"),
             qPrintable(m_stderr));
    const QRegularExpression end("\nFertig mit \\d+ Sekunden?\n3 Dateien in den Papierkorb "
                                 "verschoben\\.\n$");
    QVERIFY2(m_stderr.contains(end), qPrintable(m_stderr));
    QCOMPARE(TestFiles::entriesOf(m_dir->filePath("data/Trash/files")).size(), 3);
    QVERIFY(!QFile::exists(target + "/m_index.php"));
}

// Where the trash cannot be written (its info folder a file here), "delete" deletes nothing
// and stops with the reason; "purge" deletes the files for good, having said why, and neither
// leaves anything in the trash.
void TestConvertMode::withoutATrashOnlyPurgeDeletes_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // @: the target, #: the trash's info folder
    const QString reason = "Der Papierkorb # kann nicht benutzt werden: Dort steht eine Datei "
                           "statt eines Verzeichnisses.";
    QTest::newRow("delete") << "delete" << 1
                            << "Die Dateien in \"@\" können nicht in den Papierkorb verschoben "
                               "werden, und nichts wurde gelöscht. "
                    + reason + "\nEndgültig gelöscht werden sie mit --existing purge.\n";
    QTest::newRow("purge") << "purge" << 0
                           << "Im Verzeichnis \"@\" steht 1 Datei.\nSie können nicht in den "
                              "Papierkorb verschoben werden. "
                    + reason
                    + "\nSollen diese Dateien endgültig gelöscht werden?\nDarunter "
                      "auch: old.txt\n-> Ja\n";
}

void TestConvertMode::withoutATrashOnlyPurgeDeletes()
{
    QFETCH(QString, existing);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const QString target = m_dir->filePath("web");
    TestFiles::write(target + "/old.txt", "old");
    TestFiles::write(m_dir->filePath("data/Trash/info"), "a file where a folder belongs");
    QCOMPARE(run({"--settings", m_settings, "--existing", existing, "--target", target,
                  m_dir->filePath("pics")}),
             exitCode);
    QVERIFY2(m_stderr.contains(
                     said.replace('@', target).replace('#', m_dir->filePath("data/Trash/info"))),
             qPrintable(m_stderr));
    QCOMPARE(QFile::exists(target + "/old.txt"), exitCode != 0);
    QVERIFY(TestFiles::entriesOf(m_dir->filePath("data/Trash/files")).isEmpty());
    QCOMPARE(QFile::exists(target + "/pic0.jpg"), exitCode == 0);
}

void TestConvertMode::wrongArgumentsAndSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no target") << QStringList {"pics"} << "Kein Zielverzeichnis angegeben.";
    QTest::newRow("two sources") << QStringList {"--target", "web", "a", "b"} << "Genau ein SOURCE";
    QTest::newRow("bad existing") << QStringList {"--existing", "maybe", "--target", "web", "pics"}
                                  << "--existing erwartet";
    QTest::newRow("range") << QStringList {"--set", "KLEIN_QUALITAET=101", "--target", "web",
                                           "pics"}
                           << "Geben Sie eine ganze Zahl zwischen 0 und 100 ein.";
    QTest::newRow("number") << QStringList {"--set", "QUAD_BREITE=x", "--target", "web", "pics"}
                            << "Geben Sie eine positive ganze Zahl ein.";
    QTest::newRow("raw pairs") << QStringList {"--set", "RAW_PAARE=NEF", "--target", "web", "pics"}
                               << "Bei RAW+JPEG verwenden (RAW_PAARE): \"NEF\" ist weder JPEG "
                                  "noch RAW noch BEIDE.";
    QTest::newRow("memory no number")
            << QStringList {"--memory-mb", "viel", "--target", "web", "pics"}
            << "--memory-mb erwartet";
    QTest::newRow("memory zero") << QStringList {"--memory-mb", "0", "--target", "web", "pics"}
                                 << "--memory-mb erwartet";
    QTest::newRow("name") << QStringList {"--set",    "ZIP_NAME=..", "--set", "CHECK_ZIP=1",
                                          "--target", "web",         "pics"}
                          << "Der Name \"..\" ist kein Dateiname im Zielverzeichnis";
    QTest::newRow("missing source") << QStringList {"--target", "web", "keine"}
                                    << "Das Bilderverzeichnis \"keine\" gibt es nicht.";
    QTest::newRow("source is a file") << QStringList {"--target", "web", "pics/p0.jpg"}
                                      << "\"pics/p0.jpg\" ist kein Verzeichnis.";
    QTest::newRow("missing settings file")
            << QStringList {"--settings", "fehlt.ini", "--target", "web", "pics"}
            << "Die Einstellungsdatei \"fehlt.ini\" gibt es nicht.";
    QTest::newRow("settings file is a folder")
            << QStringList {"--settings", "pics", "--target", "web", "pics"}
            << "\"pics\" ist keine Einstellungsdatei.";
    QTest::newRow("target through --set")
            << QStringList {"--set", "ERG_VERZ=/tmp", "--target", "web", "pics"}
            << "Das Zielverzeichnis kommt aus --target, nicht aus --set ERG_VERZ=...";
}

void TestConvertMode::wrongArgumentsAndSettings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QCOMPARE(run(QStringList {"--settings", m_settings} + arguments), 2);
    QVERIFY2(m_stderr.contains(message), qPrintable(m_stderr));
    QVERIFY(!QFile::exists(m_dir->filePath("web")));
}

void TestConvertMode::failedKindNamesThePicture()
{
    // A JPEG whose header is cut short: a picture that cannot be read keeps its place.
    TestFiles::write(m_dir->filePath("pics/p1.jpg"),
                     TestPictures::jpegBytes(QSize(64, 48)).left(40));
    QCOMPARE(run({"--settings", m_settings, "--set", "CHECK_ZIP=1", "--set",
                  "ZIP_PROG=" + m_dir->filePath("no-7z"), "--existing", "keep", "--target",
                  m_dir->filePath("web"), m_dir->filePath("pics")}),
             1);
    QVERIFY(m_stderr.contains(
            QString("Kann Datei: %1 nicht öffnen !").arg(m_dir->filePath("pics/p1.jpg"))));
    QVERIFY2(m_stderr.contains(QString("ORG: angehalten bei Bild Nr. 1 · 2 von 3 (%1)")
                                       .arg(m_dir->filePath("pics/p1.jpg"))),
             qPrintable(m_stderr));
    QVERIFY(m_stderr.contains("ZIP: Fehler"));
    QVERIFY(m_stderr.contains(QRegularExpression("Fertig mit \\d+ Sekunden?")));
    QVERIFY(QFile::exists(m_dir->filePath("web/pic0.jpg"))
            && !QFile::exists(m_dir->filePath("web/pic2.jpg")));
}

// A picture whose decoder meets damaged data stops its kinds there, and the stop line says
// why in German; so does a picture that could not even be read into the list.
void TestConvertMode::damagedPictureStopsItsKindsWithTheReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("reason");
    const QString damaged = QStringLiteral("Die Datei ist beschädigt: ");
    QTest::newRow("JPEG cut, end marker appended")
            << "p1.jpg" << BadPictures::jpegCutWithEndMarker() << "KLEIN" << damaged;
    QTest::newRow("JPEG, end marker inside the scan")
            << "p1.jpg" << BadPictures::jpegWithEndMarkerInScan() << "GROSS" << damaged;
    QTest::newRow("GIF cut at half")
            << "p1.gif" << BadPictures::gifCutInHalf() << "QUAD" << damaged;
    QTest::newRow("header cut short")
            << "p1.jpg" << TestPictures::jpegBytes(QSize(64, 48)).left(40) << "ORG"
            << "Das Bild konnte nicht gelesen werden: Die Bildgröße ist nicht lesbar";
}

void TestConvertMode::damagedPictureStopsItsKindsWithTheReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stem);
    QFETCH(QString, reason);
    QVERIFY(QFile::remove(m_dir->filePath("pics/p1.jpg")));
    const QString path = m_dir->filePath("pics/" + name);
    TestFiles::write(path, bytes);
    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--existing", "keep", "--target", target,
                  m_dir->filePath("pics")}),
             1);
    QVERIFY2(m_stderr.contains(QString("%1: angehalten bei Bild Nr. 1 · 2 von 3 (%2): %3")
                                       .arg(stem, path, reason)),
             qPrintable(m_stderr));
    // libjpeg's and Qt's English words stay out of it.
    QVERIFY2(!m_stderr.contains("Unable") && !m_stderr.contains("Corrupt")
                     && !m_stderr.contains("JPEG datastream"),
             qPrintable(m_stderr));
    QVERIFY(QFileInfo::exists(target + "/small0.jpg"));
    QVERIFY(!QFileInfo::exists(target + "/small1.jpg"));
}

void TestConvertMode::smallMemoryBudgetStillMakesEveryPicture()
{
    // One megabyte holds none of these pictures decoded: each runs alone, one after the other.
    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--memory-mb", "1", "--existing", "keep", "--target",
                  target, m_dir->filePath("pics")}),
             0);
    for (int i = 0; i < 3; ++i) {
        for (const char *stem : {"orgpic", "big", "pic", "small", "quad"})
            QVERIFY2(QFile::exists(QString("%1/%2%3.jpg").arg(target, stem).arg(i)),
                     qPrintable(m_stderr));
    }
}

// One .DS_Store or Thumbs.db among the photos once stopped every kind: now it is named on
// stderr and left out, by `list` as by `convert`, and the photos are numbered without a gap.
void TestConvertMode::folderJunkIsReportedAndLeftOut()
{
    const QString pics = m_dir->filePath("pics");
    TestFiles::write(pics + "/.DS_Store",
                     QByteArray("\0\0\0\x01"
                                "Bud1",
                                8)
                             + QByteArray(100, '\0'));
    TestFiles::write(pics + "/p0.xmp", "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
    TestFiles::write(pics + "/Thumbs.db",
                     QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
    const QStringList junk {pics + "/.DS_Store", pics + "/p0.xmp", pics + "/Thumbs.db"};

    QProcess list;
    list.start(TestFiles::pixwandBinary(), {"list", pics});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()),
             QString("%1/p0.jpg\n%1/p1.jpg\n%1/p2.jpg\n").arg(pics));
    const QString listErrors = QString::fromUtf8(list.readAllStandardError());
    for (const QString &file : junk)
        QCOMPARE(listErrors.count(QString("Kann Datei: %1 nicht öffnen !").arg(file)), 1);

    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--existing", "keep", "--target", target, pics}), 0);
    for (const QString &file : junk)
        QCOMPARE(m_stderr.count(QString("Kann Datei: %1 nicht öffnen !").arg(file)), 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImage(QString("%1/small%2.jpg").arg(target).arg(i)).size(), QSize(120, 90));
    QVERIFY(!QFileInfo::exists(target + "/small3.jpg"));
}

namespace {

// Folders of 250 characters inside folder, one in the other, down to a photo whose path has
// more than 4096 bytes: made relative to each open folder, as no path that long opens.
// Returns the first folder whose path is too long to be entered.
QString makeTooDeepPicture(const QString &folder)
{
    const QByteArray level(250, 'd');
    QString tooDeep;
    QString path = folder;
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    while (fd >= 0 && path.size() < 4200) {
        path += '/' + QString::fromLatin1(level);
        if (tooDeep.isEmpty() && path.size() + 1 >= 4096)
            tooDeep = path;
        ::mkdirat(fd, level.constData(), 0700);
        const int inner = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = inner;
    }
    const QByteArray photo = TestPictures::jpegBytes(QSize(64, 48));
    const int file = ::openat(fd, "tief.jpg", O_WRONLY | O_CREAT | O_EXCL, 0600);
    const bool written
            = file >= 0 && ::write(file, photo.constData(), photo.size()) == photo.size();
    ::close(file);
    ::close(fd);
    return written ? tooDeep : QString();
}

// Shortens the names of the chain from the top, so that QTemporaryDir can remove it.
void shortenDeepFolders(const QString &folder)
{
    const QByteArray level(250, 'd');
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    while (fd >= 0 && ::renameat(fd, level.constData(), fd, "d") == 0) {
        const int inner = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = inner;
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace

void TestConvertMode::junkAndUnreachableEntriesAreNamedOnceAndLeftOut_data()
{
    QTest::addColumn<bool>("withEmptyPicture");
    QTest::newRow("beside three photos") << false;
    QTest::newRow("and an empty x.jpg") << true;
}

// What else photo folders hold: the junk of phones and Windows, empty and with content, a pipe,
// a link to nothing and a folder too deep to be opened. Each is named once and left out, so
// that no kind stops at it; an empty file named like a picture keeps its place and stops its
// kinds there.
void TestConvertMode::junkAndUnreachableEntriesAreNamedOnceAndLeftOut()
{
    QFETCH(bool, withEmptyPicture);
    const QString pics = m_dir->filePath("pics");
    QStringList junk;
    for (const char *name : {".nomedia", "Thumbs.db", "desktop.ini"}) {
        TestFiles::write(pics + "/leer/" + name, QByteArray());
        TestFiles::write(pics + "/voll/" + name, QByteArray("[.ShellClassInfo]\r\n"));
        junk << pics + "/leer/" + name << pics + "/voll/" + name;
    }
    QCOMPARE(::mkfifo(QFile::encodeName(pics + "/pipe").constData(), 0600), 0);
    QVERIFY(QFile::link(pics + "/nowhere", pics + "/broken"));
    QDir().mkpath(pics + "/tief");
    const QString tooDeep = makeTooDeepPicture(pics + "/tief");
    QVERIFY(!tooDeep.isEmpty());
    const auto shorten = qScopeGuard([&] { shortenDeepFolders(pics + "/tief"); });
    junk << pics + "/pipe" << pics + "/broken" << tooDeep;
    if (withEmptyPicture)
        TestFiles::write(pics + "/x.jpg", QByteArray());

    QProcess list;
    list.start(TestFiles::pixwandBinary(), {"list", "--subfolders", pics});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()),
             QString("%1/p0.jpg\n%1/p1.jpg\n%1/p2.jpg\n").arg(pics)
                     + (withEmptyPicture ? pics + "/x.jpg\n" : QString()));

    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--subfolders", "--existing", "keep", "--target",
                  target, pics}),
             withEmptyPicture ? 1 : 0);
    for (const QString &file : junk)
        QVERIFY2(m_stderr.count(QString("Kann Datei: %1 nicht öffnen !").arg(file)) == 1,
                 qPrintable(file + "\n" + m_stderr));
    QVERIFY(m_stderr.contains(QString("Kann Datei: %1/broken nicht öffnen !\nDie Verknüpfung "
                                      "zeigt auf nichts.")
                                      .arg(pics)));
    QVERIFY(m_stderr.contains(
            QString("Kann Datei: %1 nicht öffnen !\nDer Pfad ist zu lang.").arg(tooDeep)));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImage(QString("%1/small%2.jpg").arg(target).arg(i)).size(), QSize(120, 90));
    QVERIFY(!QFileInfo::exists(target + "/small3.jpg"));
    if (withEmptyPicture)
        QVERIFY2(
                m_stderr.contains(
                        QString("KLEIN: angehalten bei Bild Nr. 3 · 4 von 4 (%1/x.jpg)").arg(pics)),
                qPrintable(m_stderr));
}

// Nothing to convert: no archive of nothing, no "Fertig", no target folder.
void TestConvertMode::progressiveKeyCodesEveryJpeg_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("frame");
    QTest::newRow("default: baseline") << QStringList() << 0xC0;
    QTest::newRow("PROGRESSIV=1") << QStringList {"--set", "PROGRESSIV=1"} << 0xC2;
    QTest::newRow("PROGRESSIV=0") << QStringList {"--set", "PROGRESSIV=0"} << 0xC0;
}

void TestConvertMode::progressiveKeyCodesEveryJpeg()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, frame);
    const QString target = m_dir->filePath("web");
    QCOMPARE(run(QStringList {"--settings", m_settings} + arguments
                 + QStringList {"--target", target, m_dir->filePath("pics")}),
             0);
    for (const char *stem : {"big", "pic", "small", "quad"}) {
        const QByteArray jpeg = TestFiles::read(target + "/" + stem + "1.jpg");
        QCOMPARE(TestPictures::jpegFrameMarker(jpeg), frame);
    }
    QCOMPARE(TestFiles::read(target + "/orgpic1.jpg"),
             TestFiles::read(m_dir->filePath("pics/p1.jpg")));
}

// QUAD_MOTIV=0 is the square of every earlier run, byte for byte; 1 is taken by --set.
void TestConvertMode::subjectKeyOffLeavesTheSquareAsItWas()
{
    const QString pics = m_dir->filePath("pics");
    QByteArray squares[3];
    const QStringList settings[3] = {{}, {"--set", "QUAD_MOTIV=0"}, {"--set", "QUAD_MOTIV=1"}};
    for (int i = 0; i < 3; ++i) {
        const QString target = m_dir->filePath(QString("web%1").arg(i));
        QCOMPARE(run(QStringList {"--settings", m_settings} + settings[i]
                     + QStringList {"--target", target, pics}),
                 0);
        squares[i] = TestFiles::read(target + "/quad1.jpg");
        QCOMPARE(QImage::fromData(squares[i]).size(), QSize(100, 100));
    }
    QCOMPARE(squares[1], squares[0]);
}

void TestConvertMode::authorshipKeyCarriesTheArtist_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("artist"); // empty: no metadata at all
    QTest::newRow("default: nothing") << QStringList() << QString();
    QTest::newRow("URHEBER=1") << QStringList {"--set", "URHEBER=1"} << "Anna Berger";
}

// The photographer of the source reaches every JPEG output only when --set asks for it.
void TestConvertMode::authorshipKeyCarriesTheArtist()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, artist);
    const QString photo = m_dir->filePath("pics/p1.jpg");
    const QByteArray stamped = MetadataFixtures::withTags(TestFiles::read(photo),
                                                          {{"Exif.Image.Artist", "Anna Berger"}});
    QVERIFY(!stamped.isEmpty());
    TestFiles::write(photo, stamped);
    const QString target = m_dir->filePath("web");
    QCOMPARE(run(QStringList {"--settings", m_settings} + arguments
                 + QStringList {"--target", target, m_dir->filePath("pics")}),
             0);
    for (const char *stem : {"big", "pic", "small", "quad"}) {
        const QByteArray jpeg = TestFiles::read(target + "/" + stem + "1.jpg");
        QCOMPARE(MetadataFixtures::tagsOf(jpeg).value("Exif.Image.Artist"), artist);
        QCOMPARE(TestPictures::headerMarkers(jpeg).contains(0xE1), !artist.isEmpty());
    }
    QCOMPARE(TestFiles::read(target + "/orgpic1.jpg"), stamped);
}

void TestConvertMode::folderWithoutPicturesWritesNothing()
{
    QDir().mkpath(m_dir->filePath("empty"));
    QCOMPARE(run({"--settings", m_settings, "--set", "CHECK_ZIP=1", "--target",
                  m_dir->filePath("web"), m_dir->filePath("empty")}),
             1);
    QVERIFY2(m_stderr.contains("Es sind keine Bilder eingelesen: es gibt nichts umzuwandeln."),
             qPrintable(m_stderr));
    QVERIFY(!m_stderr.contains("Fertig"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("web")));
}

// On a terminal the answer is the whole line typed, however long: 260 blanks and "j" mean
// "Ja", not the default of an empty first piece.
void TestConvertMode::terminalAnswerIsTheWholeLine()
{
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("no 'script' to give the program a terminal (util-linux)");
    const QString target = m_dir->filePath("web");
    TestFiles::write(target + "/alt.txt", "old");
    QStringList command
            = {TestFiles::pixwandBinary(), "convert", "--settings", m_settings, "--target", target,
               m_dir->filePath("pics")};
    for (QString &word : command)
        word = "'" + word.replace("'", "'\\''") + "'";
    QProcess process;
    process.start(script, {"-qec", command.join(' '), "/dev/null"});
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor(
            [&] {
                process.waitForReadyRead(100);
                return process.peek(1 << 20).contains("Enter = Nein");
            },
            30000));
    process.write(QByteArray(260, ' ') + "j\n");
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(target + "/alt.txt"));
    QVERIFY(QFileInfo::exists(target + "/pic0.jpg"));
}

namespace {

// Runs the program with arguments given in printf's %b form (\\0351 for a Latin-1 é), so
// that they reach it as those very bytes: QProcess would turn a name that is no UTF-8 into
// another name before the program saw it.
QProcess *startWithRawArguments(QProcess &process, const QStringList &arguments)
{
    QString command = "exec '" + TestFiles::pixwandBinary() + "'";
    for (const QString &argument : arguments)
        command += " \"$(printf '%b' '" + argument + "')\"";
    process.setStandardInputFile(QProcess::nullDevice());
    process.start("/bin/sh", {"-c", command});
    return &process;
}

bool exists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

// Folders and files named in Latin-1 on the command line are those, also where the name that
// Qt's decoding would make of them (é as U+FFFD) stands beside them with other content.
void TestConvertMode::latin1NamesOnTheCommandLineReachThoseFiles()
{
    const QString root = m_dir->path();
    const QByteArray rawRoot = QFile::encodeName(root);
    const QByteArray lossy = "\xef\xbf\xbd";
    makePicture(root + "/latin/a.jpg", QSize(64, 48));
    makePicture(root + "/twin/b.jpg", QSize(64, 48));
    const auto move = [](const QString &from, const QByteArray &to) {
        return ::rename(QFile::encodeName(from).constData(), to.constData());
    };
    QCOMPARE(move(root + "/latin", rawRoot + "/src\xe9"), 0);
    QCOMPARE(move(root + "/twin", rawRoot + "/src" + lossy), 0);
    TestFiles::write(root + "/latin.ini", "[KONVERTDLG]\r\nCHECK_ZIP=0\r\nKLEIN_NAME=latin\r\n");
    TestFiles::write(root + "/twin.ini", "[KONVERTDLG]\r\nCHECK_ZIP=0\r\nKLEIN_NAME=twin\r\n");
    QCOMPARE(move(root + "/latin.ini", rawRoot + "/set\xe9.ini"), 0);
    QCOMPARE(move(root + "/twin.ini", rawRoot + "/set" + lossy + ".ini"), 0);

    QProcess list;
    startWithRawArguments(list, {"list", root + "/src\\0351"});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(list.readAllStandardOutput(), rawRoot + "/src\xe9/a.jpg\n");

    QProcess convert;
    startWithRawArguments(convert,
                          {"convert", "--settings", root + "/set\\0351.ini", "--target",
                           root + "/web\\0351", root + "/src\\0351"});
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
    QVERIFY(exists(rawRoot + "/web\xe9/big0.jpg"));
    QVERIFY(exists(rawRoot + "/web\xe9/latin0.jpg")); // the settings of that file
    QVERIFY(!exists(rawRoot + "/web" + lossy));

    QProcess page;
    startWithRawArguments(page,
                          {"php", "--heading", "Fotos", "--settings", root + "/set\\0351.ini",
                           root + "/web\\0351"});
    QVERIFY(page.waitForFinished(30000));
    QVERIFY2(page.exitCode() == 0, page.readAllStandardError().constData());
    QVERIFY(exists(rawRoot + "/web\xe9/m_index.php"));
    QVERIFY(!exists(rawRoot + "/web" + lossy));
    QCOMPARE(TestFiles::entriesOf(root + "/src" + QString(QChar::ReplacementCharacter)),
             QStringList({"b.jpg"}));
}

// A folder as users have them: a 1 x 1 picture, a 20000 x 20 strip, a Latin-1 name from an
// old camera, a picture 300 characters deep read with a prefix, a pipe among the pictures
// and a JPEG cut short. Every good picture is listed and converted, the pipe is left out
// without being opened, and the damaged one is named where its kinds stop.
void TestConvertMode::folderFromTheWildConvertsEveryGoodPicture()
{
    const QString pics = m_dir->filePath("wild");
    const QString deep = pics + "/z" + QString(150, u'a') + "/" + QString(150, u'b');
    makePicture(pics + "/IMG1.png", QSize(1, 1));
    makePicture(pics + "/IMG2.jpg", QSize(20000, 20));
    makePicture(pics + "/latin.jpg", QSize(64, 48));
    const QByteArray latin1 = QFile::encodeName(pics)
            + "/IMG3 Gr\xfc\xdf"
              "e.jpg";
    QCOMPARE(::rename(QFile::encodeName(pics + "/latin.jpg").constData(), latin1.constData()), 0);
    makePicture(deep + "/IMG4.jpg", QSize(64, 48));
    makePicture(deep + "/whole.jpg", QSize(400, 300));
    const QByteArray whole = TestFiles::read(deep + "/whole.jpg");
    QFile::remove(deep + "/whole.jpg");
    TestFiles::write(deep + "/IMG9.jpg", whole.left(whole.size() / 2));
    QCOMPARE(::mkfifo(QFile::encodeName(pics + "/IMG5.jpg").constData(), 0600), 0);

    QProcess list;
    list.start(TestFiles::pixwandBinary(), {"list", "--subfolders", "--prefix", "img", pics});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(list.readAllStandardOutput(),
             QFile::encodeName(pics + "/IMG1.png\n" + pics + "/IMG2.jpg\n") + latin1 + "\n"
                     + QFile::encodeName(deep + "/IMG4.jpg\n" + deep + "/IMG9.jpg\n"));

    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--subfolders", "--prefix", "img", "--existing", "keep",
                  "--target", target, pics}),
             1);
    for (const char *stem : {"big", "pic", "small", "quad"}) {
        for (int i = 0; i < 4; ++i)
            QVERIFY2(QImage(QString("%1/%2%3.jpg").arg(target, stem).arg(i)).width() >= 1,
                     qPrintable(QString("%1%2").arg(stem).arg(i)));
        QVERIFY(!QFileInfo::exists(QString("%1/%2%3.jpg").arg(target, stem).arg(4)));
    }
    QCOMPARE(TestFiles::read(target + "/orgpic2.jpg"), [&] {
        QFile source;
        const int fd = ::open(latin1.constData(), O_RDONLY);
        source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        return source.readAll();
    }());
    QVERIFY2(m_stderr.contains(
                     QString("KLEIN: angehalten bei Bild Nr. 4 · 5 von 5 (%1/IMG9.jpg)").arg(deep)),
             qPrintable(m_stderr));
}

// A prefix that begins no file name takes every picture, as before, and says so on stderr
// before the run; a prefix that matches says nothing.
void TestConvertMode::prefixThatBeginsNoNameIsSaid_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("said");
    for (const QString mode : {"convert", "list"}) {
        QTest::addRow("%s, zzz", qPrintable(mode)) << mode << "zzz" << true;
        QTest::addRow("%s, P", qPrintable(mode)) << mode << "P" << false;
    }
}

void TestConvertMode::prefixThatBeginsNoNameIsSaid()
{
    QFETCH(QString, mode);
    QFETCH(QString, prefix);
    QFETCH(bool, said);
    const QString target = m_dir->filePath("web");
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(TestFiles::pixwandBinary(),
                  mode == "list"
                          ? QStringList {"list", "--prefix", prefix, m_dir->filePath("pics")}
                          : QStringList {"convert", "--settings", m_settings, "--prefix", prefix,
                                         "--target", target, m_dir->filePath("pics")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString text = QString::fromUtf8("Kein Dateiname beginnt mit „%1“; es werden alle Bilder "
                                           "genommen.")
                                 .arg(prefix);
    QVERIFY2(err.contains(text) == said, qPrintable(err));
    if (mode == "list")
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).count('\n'), 3);
    else
        QVERIFY(QFileInfo(target + "/quad2.jpg").isFile()); // every picture was taken
}

// A file name with a line break is shown escaped in every message, so it cannot forge a line
// of the program's own ("Fertig mit 99 Sekunden"): in the notes of the reading and in the
// stop of the run at the damaged picture.
void TestConvertMode::nameWithALineBreakMakesNoLineOfItsOwn()
{
    TestFiles::write(m_dir->filePath("pics/x\nFertig mit 99 Sekunden\n.txt"), "no picture");
    TestFiles::write(m_dir->filePath("pics/p1\nFertig mit 99 Sekunden\n.jpg"), "damaged");
    QCOMPARE(run({"--settings", m_settings, "--existing", "keep", "--target", "web", "pics"}), 1);
    QVERIFY2(!m_stderr.split('\n').contains("Fertig mit 99 Sekunden"), qPrintable(m_stderr));
    QVERIFY2(m_stderr.contains("x\\nFertig mit 99 Sekunden\\n.txt"), qPrintable(m_stderr));
    QVERIFY2(m_stderr.contains("angehalten bei Bild Nr. 1 · 2 von 4 (" + m_dir->filePath("pics/p1")
                               + "\\nFertig mit 99 Sekunden\\n.jpg)"),
             qPrintable(m_stderr));
}

// The target is made with every missing level; one that cannot be made stops the run before
// anything is written, with the reason.
void TestConvertMode::targetFolderIsMadeOrTheRunStops_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // empty: the run is made
    QTest::newRow("two levels below a folder") << "new/web" << QString();
    QTest::newRow("below a file") << "pics/p0.jpg/web"
                                  << "Ein Teil des Pfads ist kein Verzeichnis";
}

void TestConvertMode::targetFolderIsMadeOrTheRunStops()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
    const int exitCode = run({"--settings", m_settings, "--target", target, "pics"});
    if (reason.isEmpty()) {
        QCOMPARE(exitCode, 0);
        QVERIFY(QFileInfo(m_dir->filePath(target + "/quad2.jpg")).isFile());
        return;
    }
    QCOMPARE(exitCode, 1);
    QVERIFY2(m_stderr.contains(QString("Verzeichnis: %1 kann nicht angelegt werden: %2.")
                                       .arg(m_dir->filePath(target), reason)),
             qPrintable(m_stderr));
    QVERIFY2(!m_stderr.contains("Fertig") && !m_stderr.contains("Nicht gefunden"),
             qPrintable(m_stderr));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(QDir(m_dir->filePath("pics")).entryList(QDir::Files).size(), 3);
}

// The user's own settings file (no --settings) that exists but cannot be taken: a FIFO that
// would block a reader for ever, a folder, a file that cannot be opened, a file far too big.
// `convert` and `php` say why and exit 2 at once, writing nothing.
void TestConvertMode::userSettingsFileThatCannotBeTakenIsRefused_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const QString mode : {"convert", "php"}) {
        QTest::addRow("%s, FIFO", qPrintable(mode)) << mode << "fifo"
                                                    << "ist keine Einstellungsdatei";
        QTest::addRow("%s, folder", qPrintable(mode)) << mode << "folder"
                                                      << "ist keine Einstellungsdatei";
        QTest::addRow("%s, link to itself", qPrintable(mode)) << mode << "loop"
                                                              << "kann nicht gelesen werden: ";
        QTest::addRow("%s, 50 MB", qPrintable(mode)) << mode << "huge"
                                                     << "ist größer als 1 MB";
    }
}

void TestConvertMode::userSettingsFileThatCannotBeTakenIsRefused()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString config = m_dir->filePath("config");
    const QString file = config + "/pixwand/pixwand.ini";
    QVERIFY(QDir().mkpath(config + "/pixwand"));
    const QByteArray name = QFile::encodeName(file);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == "loop") {
        QCOMPARE(::symlink("pixwand.ini", name.constData()), 0);
    } else {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(50 << 20));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("U3_APP_DATA_PATH");
    environment.remove("APPDATA");
    environment.insert("XDG_CONFIG_HOME", config);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString target = m_dir->filePath("web");
    process.start(TestFiles::pixwandBinary(),
                  mode == "convert"
                          ? QStringList {"convert", "--target", target, m_dir->filePath("pics")}
                          : QStringList {"php", "--heading", "Urlaub", target});
    const bool ended = process.waitForFinished(10000);
    if (!ended)
        process.kill();
    QVERIFY2(ended, "the mode hangs on the settings file");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(err.contains(message) && err.contains(file), qPrintable(err));
    QVERIFY(!QFile::exists(target));
}

// A run into a folder below the photos once left copies that the next reading took for photos
// (sorted among them), and a second run converted the copies again.
void TestConvertMode::outputsBelowThePicturesAreNotReadAgain()
{
    const QString pics = m_dir->filePath("pics");
    const QString target = pics + "/web";
    TestFiles::write(m_settings,
                     "[KONVERTDLG]\r\nCHECK_ZIP=0\r\nKLEIN_NAME=small\r\nERG_VERZ="
                             + target.toUtf8() + "\r\n");
    const QStringList listing {"--subfolders", "--settings", m_settings, pics};
    const QString before = list(listing);
    QCOMPARE(before, QString("%1/p0.jpg\n%1/p1.jpg\n%1/p2.jpg\n").arg(pics));

    QCOMPARE(run({"--settings", m_settings, "--subfolders", "--existing", "keep", "--target",
                  target, pics}),
             0);
    QVERIFY(!m_stderr.contains("werden nicht eingelesen"));
    const QStringList outputs = QDir(target).entryList(QDir::Files, QDir::Name);
    QVERIFY2(outputs.size() >= 6 && outputs.contains("small2.jpg"), qPrintable(outputs.join(' ')));
    // A file of the user's own beside them is still a photo.
    TestPictures::writeJpegs(target, {"urlaub.jpg"});
    const QString note
            = QString("%1 Ausgaben in „web“ werden nicht eingelesen.\n").arg(outputs.size());

    QCOMPARE(list(listing), before + target + "/urlaub.jpg\n");
    QCOMPARE(m_stderr.count(note), 1);

    // Again into the same folder: the copies are not converted, the user's file is.
    QCOMPARE(run({"--settings", m_settings, "--subfolders", "--existing", "keep", "--target",
                  target, pics}),
             0);
    QCOMPARE(m_stderr.count(note), 1);
    QStringList expected = outputs;
    for (const QString &name : outputs)
        if (name.contains(QRegularExpression("^[a-z]+2\\.jpg$")))
            expected << QString(name).replace('2', '3');
    expected << "urlaub.jpg";
    expected.sort();
    QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), expected);
}

void TestConvertMode::rawPairIsOnePictureOfTheRun_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QList<QSize>>("bigSizes"); // of big0, big1, ... and no more
    QTest::addColumn<QString>("note"); // on stderr, once
    // a.jpg 800 x 600, the camera's JPEG 300 x 200, its raw 600 x 400; big at 50 %.
    QTest::newRow("JPEG") << "JPEG" << QList<QSize> {{400, 300}, {150, 100}}
                          << "1 RAW-Datei neben ihrem JPEG wird nicht eingelesen.\n";
    QTest::newRow("RAW") << "RAW" << QList<QSize> {{400, 300}, {300, 200}}
                         << "1 JPEG neben seiner RAW-Datei wird nicht eingelesen.\n";
    QTest::newRow("BEIDE") << "BEIDE" << QList<QSize> {{400, 300}, {300, 200}, {150, 100}}
                           << QString();
}

// A run makes one picture's outputs for a RAW+JPEG pair, from the file RAW_PAARE names (the
// raw decoded from its sensor data at its own size), or both files' outputs for BEIDE.
void TestConvertMode::rawPairIsOnePictureOfTheRun()
{
    QFETCH(QString, choice);
    QFETCH(QList<QSize>, bigSizes);
    QFETCH(QString, note);
    const QString pics = m_dir->filePath("paar");
    makePicture(pics + "/a.jpg", QSize(800, 600));
    makePicture(pics + "/IMG_0001.JPG", QSize(300, 200));
    QProcess maker;
    maker.start("/usr/bin/python3",
                {PIXWAND_MAKE_DNG, pics + "/IMG_0001.dng", "--width", "600", "--height", "400"});
    if (!maker.waitForFinished(60000) || maker.exitCode() != 0)
        QSKIP("make_dng.py needs /usr/bin/python3 with numpy and tifffile");
    const QString target = m_dir->filePath("web");
    QCOMPARE(run({"--settings", m_settings, "--set", "GROSS_PROZENT=50", "--set",
                  "RAW_PAARE=" + choice, "--existing", "keep", "--target", target, pics}),
             0);
    QCOMPARE(m_stderr.count("werden nicht eingelesen") + m_stderr.count("wird nicht eingelesen"),
             note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(m_stderr.contains(note), qPrintable(m_stderr));
    for (int i = 0; i < bigSizes.size(); ++i)
        QCOMPARE(QImage(target + QString("/big%1.jpg").arg(i)).size(), bigSizes.at(i));
    QVERIFY(!QFile::exists(target + QString("/big%1.jpg").arg(bigSizes.size())));
    QVERIFY(!QFile::exists(target + QString("/small%1.jpg").arg(bigSizes.size())));
}

QTEST_GUILESS_MAIN(TestConvertMode)
#include "tst_convertmode.moc"

// convert --order saved takes the turns the window saved with the order: that picture's outputs
// come out turned and its copy carries the turn in its orientation; without the option the
// outputs are as the files stand.
void TestConvertMode::savedOrderBringsItsTurns()
{
    const QString pics = m_dir->filePath("pics");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("state")));
    const auto restoreState = qScopeGuard([] { qunsetenv("XDG_STATE_HOME"); });
    SavedOrder saved;
    saved.saved = QDateTime::currentDateTimeUtc();
    for (const char *name : {"p0.jpg", "p1.jpg", "p2.jpg"}) {
        const PictureOpening opening = PictureFile::open(pics + '/' + QLatin1String(name));
        QVERIFY(opening.file);
        saved.pictures.append(PictureKey::of(QLatin1String(name), opening.file->identity()));
    }
    saved.turns.insert(saved.pictures.at(1), 1);
    QVERIFY(OrderStore(pics, false, QString()).save(saved));

    const QString turned = m_dir->filePath("turned");
    QCOMPARE(run({"--settings", m_settings, "--order", "saved", "--target", turned, pics}), 0);
    const QString plain = m_dir->filePath("plain");
    QCOMPARE(run({"--settings", m_settings, "--target", plain, pics}), 0);
    for (const char *stem : {"big", "pic", "small"}) {
        const QSize upright = QImage(plain + '/' + stem + "1.jpg").size();
        const QSize shown = QImage(turned + '/' + stem + "1.jpg").size();
        QVERIFY2(upright.width() > upright.height() && shown.height() > shown.width(), stem);
        QCOMPARE(QImage(turned + '/' + stem + "0.jpg").size(),
                 QImage(plain + '/' + stem + "0.jpg").size());
    }
    // The boxes' heights limit both ways: 800 x 600 turned is 600 x 800.
    QCOMPARE(QImage(turned + "/pic1.jpg").size(), QSize(360, 480));
    QCOMPARE(QImage(turned + "/small1.jpg").size(), QSize(67, 90));
    QImageReader copy(turned + "/orgpic1.jpg");
    QCOMPARE(copy.transformation(), QImageIOHandler::TransformationRotate90);
    QCOMPARE(TestFiles::read(turned + "/orgpic0.jpg"), TestFiles::read(pics + "/p0.jpg"));
}
