#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "convert/ConversionSettings.h"
#include "convert/PromptedStart.h"
#include "convert/TargetFolder.h"
#include "files/RawPath.h"
#include "files/Trash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

// The question about the files already in the target folder, and what each answer does.
class TestTargetFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherFolderAnswers_data();
    void otherFolderAnswers();
    void pictureFolderHoweverTypedIsOnlyOverwritten_data();
    void pictureFolderHoweverTypedIsOnlyOverwritten();
    void emptyOrMissingTargetIsNotAskedAbout();
    void folderNameWithPlaceholdersIsShownAsItIs();
    void undeletableFileCallsTheRunOff_data();
    void undeletableFileCallsTheRunOff();
    void yesTakesTheFilesAway_data();
    void yesTakesTheFilesAway();
    void galleryPageIsNamedFirstAndTheTrashedCounted_data();
    void galleryPageIsNamedFirstAndTheTrashedCounted();
    void withoutATrashOnlyPurgeDeletes_data();
    void withoutATrashOnlyPurgeDeletes();
    void trashTakesTheRawNameNeverItsLossyTwin();
    void sourcePicturesAreNeverDeleted();
    void deleteAnswerForThePictureFolderCallsOff();
    void targetFolderIsMadeWithEveryLevel_data();
    void targetFolderIsMadeWithEveryLevel();

private:
    QString fill(const QString &target, int files);
};

namespace {

// The core's steps as a front end takes them: the question through the prompt, a problem
// shown there, the files moved into the trash noted.
bool prepare(const QString &target, const QString &source, const ProtectedFiles &sources,
             ScriptedPrompt &prompt, const TargetFolder::OutputNameTest &isOutput = {})
{
    return PromptedStart::tell(
            prompt,
            TargetFolder::prepareTargetFolder(target, source, sources,
                                              PromptedStart::askingThrough(prompt), isOutput));
}

bool create(const QString &target, ScriptedPrompt &prompt)
{
    const Outcome<void> made = TargetFolder::createTargetFolder(target);
    if (!made)
        prompt.show(made.problem().text(), Prompt::Icon::Warning);
    return made.ok();
}

} // namespace

const QString kDeleteQuestion
        = "Im Verzeichnis \"%1\" stehen %2 Dateien.\nSollen diese Dateien in den Papierkorb "
          "verschoben werden?";

QString TestTargetFolder::fill(const QString &target, int files)
{
    for (int i = 0; i < files; ++i)
        TestFiles::write(QString("%1/f%2.txt").arg(target).arg(i));
    TestFiles::write(target + "/sub1/keep.jpg");
    TestFiles::write(target + "/sub2/keep.jpg");
    return target;
}

void TestTargetFolder::otherFolderAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("filesLeft");
    QTest::newRow("Yes takes them away") << int(Prompt::Button::Yes) << true << 0;
    QTest::newRow("No keeps") << int(Prompt::Button::No) << true << 12;
    QTest::newRow("Cancel calls off") << int(Prompt::Button::Cancel) << false << 12;
}

void TestTargetFolder::otherFolderAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, runs);
    QFETCH(int, filesLeft);
    QTemporaryDir dir;
    const QString target = fill(dir.filePath("web"), 12);
    ScriptedPrompt prompt({Prompt::Button(answer)});
    QCOMPARE(prepare(target, dir.filePath("pics"), {}, prompt), runs);
    QCOMPARE(prompt.questions().size(), 1);
    QCOMPARE(prompt.questions()[0].text,
             kDeleteQuestion.arg(target).arg(12)
                     + "\nDarunter auch: f0.txt, f1.txt, f10.txt, f11.txt, f2.txt und 7 weitere");
    QCOMPARE(prompt.questions()[0].buttons,
             Prompt::Button::Yes | Prompt::Button::No | Prompt::Button::Cancel);
    QCOMPARE(prompt.questions()[0].defaultButton, Prompt::Button::No);
    QCOMPARE(QDir(target).entryList(QDir::Files).size(), filesLeft);
    QVERIFY(QFile::exists(target + "/sub1/keep.jpg") && QFile::exists(target + "/sub2/keep.jpg"));
    QVERIFY(prompt.messages().isEmpty());
}

void TestTargetFolder::pictureFolderHoweverTypedIsOnlyOverwritten_data()
{
    QTest::addColumn<QString>("typed"); // relative to the temporary folder; "@" = a link to pics
    QTest::newRow("as is") << "pics";
    QTest::newRow("trailing slash") << "pics/";
    QTest::newRow("dot") << "./pics/.";
    QTest::newRow("dot dot") << "pics/sub1/..";
    QTest::newRow("link") << "@";
}

void TestTargetFolder::pictureFolderHoweverTypedIsOnlyOverwritten()
{
    QFETCH(QString, typed);
    QTemporaryDir dir;
    fill(dir.filePath("pics"), 5);
    QVERIFY(QFile::link(dir.filePath("pics"), dir.filePath("link")));
    const QString target = dir.path() + '/' + (typed == "@" ? QString("link") : typed);
    for (Prompt::Button answer : {Prompt::Button::Yes, Prompt::Button::No}) {
        ScriptedPrompt prompt({answer});
        QCOMPARE(prepare(target, dir.filePath("pics"), {}, prompt), answer == Prompt::Button::Yes);
        QCOMPARE(prompt.questions()[0].text,
                 QString("Im Verzeichnis \"%1\" stehen 5 Dateien.\nSollen diese Dateien "
                         "überschrieben werden?")
                         .arg(target));
        QCOMPARE(prompt.questions()[0].buttons, Prompt::Button::Yes | Prompt::Button::No);
        QCOMPARE(prompt.questions()[0].defaultButton, Prompt::Button::No);
        QCOMPARE(QDir(dir.filePath("pics")).entryList(QDir::Files).size(), 5);
    }
}

// A folder may be called anything, "Urlaub %1" too: the question shows the name unchanged
// and the right count.
void TestTargetFolder::folderNameWithPlaceholdersIsShownAsItIs()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Urlaub %1 %2");
    TestFiles::write(target + "/alt.jpg");
    ScriptedPrompt prompt({Prompt::Button::No});
    QVERIFY(prepare(target, dir.path(), {}, prompt));
    QCOMPARE(prompt.questions().value(0).text,
             QString("Im Verzeichnis \"%1\" steht 1 Datei.\nSollen diese Dateien in den "
                     "Papierkorb verschoben werden?\nDarunter auch: alt.jpg")
                     .arg(target));
}

void TestTargetFolder::emptyOrMissingTargetIsNotAskedAbout()
{
    QTemporaryDir dir;
    ScriptedPrompt prompt({Prompt::Button::Yes});
    const QString target = dir.filePath("new");
    QVERIFY(prepare(target, dir.path(), {}, prompt));
    QVERIFY(prompt.questions().isEmpty()); // nothing there, nothing to decide
    QDir().mkpath(target + "/only-a-folder");
    QVERIFY(prepare(target, dir.path(), {}, prompt));
    QVERIFY(prompt.questions().isEmpty());
    QVERIFY(create(target, prompt));
    QVERIFY(QFileInfo(target).isDir());
    QVERIFY(create(target, prompt)); // it exists: fine
    QVERIFY(prompt.messages().isEmpty());
}

void TestTargetFolder::undeletableFileCallsTheRunOff_data()
{
    QTest::addColumn<bool>("trash");
    QTest::addColumn<QString>("message"); // %1: the file
    QTest::newRow("into the trash")
            << true
            << "Nicht alle Dateien konnten in den Papierkorb verschoben werden.\n%1 kann nicht in "
               "den Papierkorb verschoben werden: Keine Berechtigung";
    QTest::newRow("no trash") << false
                              << "Nicht alle Dateien konnten gelöscht werden.\n%1 kann nicht "
                                 "gelöscht werden: Keine Berechtigung";
}

void TestTargetFolder::undeletableFileCallsTheRunOff()
{
    QFETCH(bool, trash);
    QFETCH(QString, message);
    Trash::forceUnavailable(!trash);
    auto restore = qScopeGuard([] { Trash::forceUnavailable(false); });
    QTemporaryDir dir;
    const QString target = fill(dir.filePath("web"), 5);
    // As root neither a read-only file nor a read-only folder stops a deletion; an immutable
    // file does.
    if (QProcess::execute("chattr", {"+i", target + "/f2.txt"}) != 0)
        QSKIP("chattr +i does not work here, and nothing else makes a file undeletable for root");
    auto release = qScopeGuard([&] { QProcess::execute("chattr", {"-i", target + "/f2.txt"}); });
    ScriptedPrompt prompt({Prompt::Button::Yes});
    QVERIFY(!prepare(target, dir.filePath("pics"), {}, prompt));
    QCOMPARE(prompt.messages(), QStringList {message.arg(target + "/f2.txt")});
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList {"f2.txt"});
    ScriptedPrompt second({Prompt::Button::Cancel});
    prepare(target, dir.filePath("pics"), {}, second);
    QVERIFY2(second.questions()[0].text.startsWith(
                     QString("Im Verzeichnis \"%1\" steht 1 Datei.\n").arg(target)),
             qPrintable(second.questions()[0].text));
    QVERIFY(second.questions()[0].text.endsWith("\nDarunter auch: f2.txt"));
}

// "Ja" moves the files of an earlier run and the user's own ones into the test's own trash,
// each with the .trashinfo a file manager restores it by; a link planted there is deleted
// itself, never trashed, and what it points at is not touched. Where the file system has no
// trash, the question says so and "Ja" deletes. The question names the files that are not
// the run's outputs, a link among them.
void TestTargetFolder::yesTakesTheFilesAway_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("into the trash") << true;
    QTest::newRow("for good without a trash") << false;
}

void TestTargetFolder::yesTakesTheFilesAway()
{
    QFETCH(bool, trash);
    QTemporaryDir dir;
    // Home and data home in the test's folder: Qt takes the home trash for a file on the
    // home's file system, and that trash is then the test's own.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    Trash::forceUnavailable(!trash);
    auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", dataHome);
        Trash::forceUnavailable(false);
    });
    const QString target = dir.filePath("web");
    const QMap<QString, QByteArray> files {{"alt.html", "<html>"},
                                           {"big0.jpg", "big"},
                                           {"quad1.jpg", "quad"},
                                           {"fotos.zip", "zip"},
                                           {"notizen.txt", "notes"}};
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        TestFiles::write(target + "/" + file.key(), file.value());
    TestFiles::write(dir.filePath("outside.txt"), "precious");
    QVERIFY(QFile::link(dir.filePath("outside.txt"), target + "/link.txt"));

    ScriptedPrompt prompt({Prompt::Button::Yes});
    const ConversionSettings settings;
    QVERIFY(prepare(target, dir.filePath("pics"), {}, prompt,
                    [&settings](const QString &name) { return settings.isOutputName(name); }));
    QCOMPARE(prompt.questions().value(0).text,
             QString("Im Verzeichnis \"%1\" stehen 6 Dateien.\n%2\n"
                     "Darunter auch: alt.html, link.txt, notizen.txt")
                     .arg(target,
                          trash ? "Sollen diese Dateien in den Papierkorb verschoben werden?\n"
                                  "Eine Verknüpfung darunter wird gelöscht, nicht verschoben."
                                : "Sie können nicht in den Papierkorb verschoben werden. Dieses "
                                  "Dateisystem hat keinen Papierkorb.\nSollen diese Dateien "
                                  "endgültig gelöscht werden?"));
    QVERIFY(prompt.messages().isEmpty());
    QVERIFY(QDir(target).entryList(QDir::Files | QDir::System).isEmpty());
    QCOMPARE(TestFiles::read(dir.filePath("outside.txt")), QByteArray("precious"));

    const QString trashFolder = dir.filePath("data/Trash");
    QCOMPARE(prompt.notes(),
             trash ? QStringList {QString("In den Papierkorb verschoben: 5 Dateien (%1/files)")
                                          .arg(trashFolder)}
                   : QStringList());
    const QStringList trashed = QDir(trashFolder + "/files").entryList(QDir::Files | QDir::System);
    QCOMPARE(trashed, trash ? QStringList(files.keys()) : QStringList());
    for (const QString &name : trashed) {
        QCOMPARE(TestFiles::read(trashFolder + "/files/" + name), files.value(name));
        const QByteArray info = TestFiles::read(trashFolder + "/info/" + name + ".trashinfo");
        const QByteArray path = "Path=" + QUrl::toPercentEncoding(target + "/" + name, "/");
        QVERIFY2(info.startsWith(QByteArray("[Trash Info]\n" + path + "\n")), info.constData());
    }
}

// The gallery page is no output of a run, though the reading leaves it out with them: the
// question names it, first, even among more others than it names. The end of the run then
// says how many files went into the trash.
void TestTargetFolder::galleryPageIsNamedFirstAndTheTrashedCounted_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("named"); // the question's last line, or empty for none
    QTest::addColumn<QString>("trashed");
    QTest::newRow("page among many")
            << QStringList {"m_index.php", "a.txt", "b.txt", "c.txt",
                            "d.txt",       "e.txt", "f.txt", "big0.jpg"}
            << "Darunter auch: m_index.php, a.txt, b.txt, c.txt, d.txt und 2 weitere"
            << "8 Dateien in den Papierkorb verschoben.";
    QTest::newRow("page alone") << QStringList {"m_index.php"} << "Darunter auch: m_index.php"
                                << "1 Datei in den Papierkorb verschoben.";
    QTest::newRow("outputs only") << QStringList {"big0.jpg", "tn0.jpg"} << QString()
                                  << "2 Dateien in den Papierkorb verschoben.";
}

void TestTargetFolder::galleryPageIsNamedFirstAndTheTrashedCounted()
{
    QFETCH(QStringList, files);
    QFETCH(QString, named);
    QFETCH(QString, trashed);
    QTemporaryDir dir;
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", dataHome);
    });
    const QString target = dir.filePath("web");
    for (const QString &name : files)
        TestFiles::write(target + "/" + name);
    ScriptedPrompt prompt({Prompt::Button::Yes});
    const ConversionSettings settings;
    const Outcome<ClearedFiles> cleared = TargetFolder::prepareTargetFolder(
            target, dir.filePath("pics"), {}, PromptedStart::askingThrough(prompt),
            [&settings](const QString &name) { return settings.isOutputName(name); });
    QVERIFY(cleared);
    const QString question = prompt.questions().value(0).text;
    const QString lastLine = question.section(u'\n', -1);
    QCOMPARE(lastLine.startsWith("Darunter") ? lastLine : QString(), named);
    QVERIFY2(question.contains("Sollen diese Dateien in den Papierkorb verschoben werden?"),
             qPrintable(question));
    QCOMPARE(cleared->trashed, files.size());
    QCOMPARE(cleared->trashedText(), trashed);
    QCOMPARE(QDir(dir.filePath("data/Trash/files")).entryList(QDir::Files).size(), files.size());
}

// A trash that cannot be written (its info folder a file) is no reason to delete for good:
// the question names the reason, Delete deletes nothing and says why, only Purge (the answer
// to that question) deletes, and nothing lands in the trash.
void TestTargetFolder::withoutATrashOnlyPurgeDeletes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("delete") << int(ExistingFilesAnswer::Delete) << false;
    QTest::newRow("purge") << int(ExistingFilesAnswer::Purge) << true;
}

void TestTargetFolder::withoutATrashOnlyPurgeDeletes()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    TestFiles::write(dir.filePath("data/Trash/info"), "a file where a folder belongs");
    const QString target = fill(dir.filePath("web"), 2);
    QList<ExistingFiles> asked;
    const Outcome<ClearedFiles> cleared = TargetFolder::prepareTargetFolder(
            target, dir.filePath("pics"), {}, [&](const ExistingFiles &files) {
                asked << files;
                return ExistingFilesAnswer(answer);
            });
    QCOMPARE(asked.size(), 1);
    const QString reason = QString("Der Papierkorb %1 kann nicht benutzt werden: Dort steht eine "
                                   "Datei statt eines Verzeichnisses")
                                   .arg(dir.filePath("data/Trash/info"));
    QCOMPARE(asked[0].noTrash, reason);
    QVERIFY2(asked[0].question().contains("Sie können nicht in den Papierkorb verschoben werden. "
                                          + reason
                                          + ".\nSollen diese Dateien endgültig gelöscht werden?"),
             qPrintable(asked[0].question()));
    QCOMPARE(bool(cleared), deleted);
    if (!deleted)
        QCOMPARE(cleared.problem().text(),
                 QString("Die Dateien in \"%1\" können nicht in den Papierkorb verschoben "
                         "werden, und nichts wurde gelöscht. %2.")
                         .arg(target, reason));
    QCOMPARE(QDir(target).entryList(QDir::Files),
             deleted ? QStringList() : QStringList({"f0.txt", "f1.txt"}));
    QVERIFY(TestFiles::entriesOf(dir.filePath("data/Trash/files")).isEmpty());
}

// A name that is not UTF-8 is trashed by its bytes; its twin that QFile would have made of it,
// here a picture of the run, is not touched.
void TestTargetFolder::trashTakesTheRawNameNeverItsLossyTwin()
{
    QTemporaryDir dir;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        QProcess::execute("rm", {"-rf", dir.path()}); // QTemporaryDir stops at such names
    });
    const QByteArray target = QFile::encodeName(dir.filePath("web"));
    TestFiles::write(dir.filePath("web/caf\ufffd.txt"), "twin");
    const int fd = ::open(QByteArray(target + "/caf\xe9.txt").constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "old", 3), 3);
    ::close(fd);
    // As the listing of pictures names it: by its bytes.
    const ProtectedFiles sources({decodePath(target + "/caf\xef\xbf\xbd.txt")});
    ScriptedPrompt prompt({Prompt::Button::Yes});
    QVERIFY(prepare(dir.filePath("web"), dir.filePath("pics"), sources, prompt));
    QCOMPARE(TestFiles::read(dir.filePath("web/caf\ufffd.txt")), QByteArray("twin"));
    QCOMPARE(TestFiles::entriesOf(dir.filePath("web")), QStringList {"caf\ufffd.txt"});
    const QByteArray trashed = QFile::encodeName(dir.filePath("data/Trash/files")) + "/caf\xe9.txt";
    QVERIFY(::access(trashed.constData(), F_OK) == 0);
    const QByteArray info
            = QFile::encodeName(dir.filePath("data/Trash/info")) + "/caf\xe9.txt.trashinfo";
    QFile infoFile;
    const int infoFd = ::open(info.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(infoFd >= 0
            && infoFile.open(infoFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(infoFile.readAll().startsWith(
            QByteArray("[Trash Info]\nPath="
                       + QByteArray(target + "/caf\xe9.txt").toPercentEncoding("/") + "\n")));
}

void TestTargetFolder::sourcePicturesAreNeverDeleted()
{
    // Pictures read with their subfolders, the target one of those subfolders: it is not
    // the picture folder, yet it holds pictures of the run.
    QTemporaryDir dir;
    const QString target = fill(dir.filePath("pics/web"), 3);
    const ProtectedFiles sources({dir.filePath("pics/web/f1.txt"), dir.filePath("pics/a.jpg")});
    ScriptedPrompt prompt({Prompt::Button::Yes});
    QVERIFY(prepare(dir.filePath("pics/./web/"), dir.filePath("pics"), sources, prompt));
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList {"f1.txt"});
}

// The core alone decides that the target is the picture folder; an answer of Delete there
// (a front end that ignores sourceFolder) calls the run off and deletes nothing, with no
// message to show.
void TestTargetFolder::deleteAnswerForThePictureFolderCallsOff()
{
    QTemporaryDir dir;
    fill(dir.filePath("pics"), 3);
    QList<ExistingFiles> asked;
    const Outcome<ClearedFiles> cleared = TargetFolder::prepareTargetFolder(
            dir.filePath("pics/"), dir.filePath("pics"), {}, [&asked](const ExistingFiles &files) {
                asked << files;
                return ExistingFilesAnswer::Delete;
            });
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].sourceFolder);
    QCOMPARE(asked[0].count, 3);
    QVERIFY(!cleared);
    QCOMPARE(cleared.reason(), QString());
    QCOMPARE(QDir(dir.filePath("pics")).entryList(QDir::Files).size(), 3);
}

// Every missing level is made, as mkdir -p does; a level that cannot be made is reported
// with its reason, and a link standing where a level is to be made is not followed.
void TestTargetFolder::targetFolderIsMadeWithEveryLevel_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // empty: the folder is made
    QTest::newRow("two levels below a folder") << "a/b" << QString();
    QTest::newRow("the folder itself") << "a" << QString();
    QTest::newRow("below a file") << "file/b"
                                  << "Ein Teil des Pfads ist kein Verzeichnis";
    QTest::newRow("dangling link") << "dangling/b"
                                   << "Verweis";
}

void TestTargetFolder::targetFolderIsMadeWithEveryLevel()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("file"));
    QVERIFY(QFile::link(dir.filePath("nowhere/x"), dir.filePath("dangling")));
    ScriptedPrompt prompt;
    const QString path = dir.filePath(target);
    QCOMPARE(create(path, prompt), reason.isEmpty());
    QCOMPARE(QFileInfo(path).isDir(), reason.isEmpty());
    if (reason.isEmpty()) {
        QVERIFY(prompt.messages().isEmpty());
        QVERIFY(create(path, prompt)); // it exists: fine
        return;
    }
    QCOMPARE(prompt.messages().size(), 1);
    const QString message = prompt.messages()[0];
    QVERIFY2(message.startsWith(QString("Verzeichnis: %1 kann nicht angelegt werden: ").arg(path))
                     && message.contains(reason),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(dir.filePath("nowhere"))); // nothing made through the link
}

QTEST_GUILESS_MAIN(TestTargetFolder)
#include "tst_targetfolder.moc"
