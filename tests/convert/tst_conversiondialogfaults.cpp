#include "ConversionDialogFixture.h"
#include "ConversionTestKit.h"
#include "ScriptedPrompt.h"
#include "TestPictures.h"
#include "convert/ConversionDialog.h"
#include "convert/KindRow.h"
#include "files/FolderScan.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"
#include "framework/ProgressBar.h"
#include "framework/StatusBar.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// Every file under folder with the checksum of its bytes, by path.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sums.insert(path, TestFiles::checksum(path));
    }
    return sums;
}

// The share of a widget's pixels, as the user sees them, that are plainly red.
double redShare(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    qsizetype red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 150 && colour.red() - colour.green() > 50
                && colour.red() - colour.blue() > 50)
                ++red;
        }
    }
    return double(red) / double(qMax<qsizetype>(1, qsizetype(image.width()) * image.height()));
}

// Files with the name of an unfinished output or of the run's own folders.
QStringList temporaryEntries(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(AtomicFile::temporaryPrefix()))
            found << it.filePath();
    }
    return found;
}

// How a user tells the dialog to go: its button, the Escape key, the close box of its frame.
void askToGo(ConversionDialog *dlg, const QString &way)
{
    if (way == "Abbrechen")
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    else if (way == "Escape")
        QTest::keyClick(dlg, Qt::Key_Escape);
    else
        dlg->windowHandle()->close(); // as the window manager's close request arrives
}

// A 7-Zip that works until the file go appears; it writes its process id into pid first. It
// also stops when dir goes, so a test that fails midway cannot leave a run waiting for it.
QString zipWaitingFor(const QTemporaryDir &dir, const QString &go)
{
    const QByteArray folder = QFile::encodeName(dir.path());
    return fakeZip(dir.path(),
                   "echo $$ > '" + folder + "/pid'\nwhile [ ! -e '" + QFile::encodeName(go)
                           + "' ] && [ -d '" + folder
                           + "' ]; do sleep 0.05; done\necho neu > \"$2\"\n");
}

} // namespace

// The conversion dialog when things go wrong: a failing run ends with red bars, the failed
// kinds named and one clear message, after which the dialog closes; a run can be called off,
// and only after the user said so; and no answer to its question ever costs a source picture.
class TestConversionDialogFaults : public QObject, protected ConversionDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failingRunEndsAndTheDialogCloses();
    void failedKindsAreRedAtAnyPositionAndNamed();
    void goingAmidARunAsksToCallItOff_data();
    void goingAmidARunAsksToCallItOff();
    void calledOffAmidThePicturesKeepsWhatIsInPlace();
    void openerGoingAmidARunCallsItOff();
    void sourcePicturesSurviveEveryAnswer_data();
    void sourcePicturesSurviveEveryAnswer();

private:
    ConversionDialog *open(const QString &sourceFolder, const QString &target, const QString &zip);
};

void TestConversionDialogFaults::init()
{
    setUpDialog();
}

void TestConversionDialogFaults::cleanup()
{
    tearDownDialog();
}

ConversionDialog *TestConversionDialogFaults::open(const QString &sourceFolder,
                                                   const QString &target, const QString &zip)
{
    m_settingsFile.writeString("KONVERTDLG", "ERG_VERZ", target);
    m_settingsFile.writeString("KONVERTDLG", "ZIP_PROG", zip);
    return openDialog(sourceFolder);
}

void TestConversionDialogFaults::failingRunEndsAndTheDialogCloses()
{
    // A picture gone before its turn, and a 7-Zip that talks a lot and fails.
    QTemporaryDir dir;
    const QStringList paths
            = TestPictures::writeJpegs(dir.filePath("Bilder"), {"a.jpg", "fern/b.jpg"});
    load(m_images, paths);
    // Its folder is moved away and back, so that the very file that was read comes back: a
    // second name or a rename of the file itself would give it a new change time.
    const QByteArray kept = QFile::encodeName(dir.filePath("kept"));
    const QByteArray folder = QFile::encodeName(dir.filePath("Bilder/fern"));
    QCOMPARE(::rename(folder.constData(), kept.constData()), 0);
    const QString zip = fakeZip(dir.path(),
                                "i=0; while [ $i -lt 3000 ]; do echo \"Zeile $i\"; "
                                "i=$((i+1)); done; echo 'FEHLER'; exit 2\n");
    ConversionDialog *dlg = open(dir.filePath("Bilder"), dir.filePath("web"), zip);
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));

    for (ProgressBar *bar :
         {dlg->row(Kind::Original)->progress(), dlg->row(Kind::Big)->progress(),
          dlg->row(Kind::Medium)->progress(), dlg->row(Kind::Small)->progress(),
          dlg->row(Kind::Square)->progress(), dlg->row(Kind::Archive)->progress()})
        QCOMPARE(bar->state(), ProgressBar::State::Error);
    QCOMPARE(dlg->row(Kind::Small)->progress()->value(), 1);
    QVERIFY(m_prompt.messages().isEmpty()); // 7-Zip did not run after ORG failed
    QVERIFY(dlg->canClose());
    QVERIFY(dlg->startButton()->isEnabled());

    // The picture is back (the file that was read, not a new one of that name): now only 7-Zip
    // fails, with the end of what it said.
    QCOMPARE(::rename(kept.constData(), folder.constData()), 0);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QCOMPARE(dlg->row(Kind::Small)->progress()->state(), ProgressBar::State::Normal);
    QCOMPARE(dlg->row(Kind::Archive)->progress()->state(), ProgressBar::State::Error);
    QCOMPARE(m_prompt.messages().size(), 1);
    QVERIFY(m_prompt.messages().at(0).endsWith("Zeile 2999\nFEHLER\n"));
    QVERIFY(m_prompt.messages().at(0).size() < 2100);

    QVERIFY(dlg->canClose());
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_dlg);
    QVERIFY(m_main->isEnabled());
}

// A kind that fails at its first picture has nothing done to fill its bar; the bar is red all
// the same, and the status line names the kinds that failed, top to bottom.
void TestConversionDialogFaults::failedKindsAreRedAtAnyPositionAndNamed()
{
    QTemporaryDir dir;
    const QStringList paths = TestPictures::writeJpegs(dir.filePath("Bilder"), {"a.jpg", "b.jpg"});
    load(m_images, paths);
    QVERIFY(QFile::remove(paths[0]));
    for (const char *key : {"CHECK_QUAD", "CHECK_MITTEL", "CHECK_KLEIN"})
        m_settingsFile.writeInt("KONVERTDLG", key, 0);
    ConversionDialog *dlg
            = open(dir.filePath("Bilder"), dir.filePath("web"), fakeZip(dir.path(), "exit 0\n"));
    QVERIFY(dlg);
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));

    for (Kind kind : {Kind::Big, Kind::Original, Kind::Archive}) {
        ProgressBar *bar = dlg->row(kind)->progress();
        QCOMPARE(bar->state(), ProgressBar::State::Error);
        if (kind != Kind::Archive)
            QCOMPARE(bar->value(), bar->minimum());
        const double red = redShare(bar);
        QVERIFY2(red > 0.5, qPrintable(QString("%1: %2").arg(kindStem(kind)).arg(red)));
    }
    // A bar that did not take part is not red.
    QCOMPARE(redShare(dlg->row(Kind::Square)->progress()), 0.0);
    const QString status = dlg->statusBar()->paneText(0);
    QVERIFY2(QRegularExpression("^Fertig mit \\d+ Sekunden? – Fehler bei: Original Bilder, "
                                "Große Bilder, Zip Datei$")
                     .match(status)
                     .hasMatch(),
             qPrintable(status));
    QVERIFY(m_prompt.messages().isEmpty());
}

void TestConversionDialogFaults::goingAmidARunAsksToCallItOff_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("callOff");
    for (const char *way : {"Abbrechen", "Escape", "Schließfeld"}) {
        QTest::addRow("%s, Nein", way) << QString::fromUtf8(way) << false;
        QTest::addRow("%s, Ja", way) << QString::fromUtf8(way) << true;
    }
}

// "Nein" lets the run go on to its end; "Ja" stops it where it stands, 7-Zip included,
// with nothing left behind. Either way the dialog stays until the run has ended, and then
// goes the same way without asking again.
void TestConversionDialogFaults::goingAmidARunAsksToCallItOff()
{
    QFETCH(QString, way);
    QFETCH(bool, callOff);
    QTemporaryDir dir;
    const QString web = dir.filePath("web");
    const QString go = dir.filePath("go");
    load(m_images, TestPictures::writeJpegs(dir.filePath("Bilder"), {"a.jpg", "b.jpg", "c.jpg"}));
    ConversionDialog *dlg = open(dir.filePath("Bilder"), web, zipWaitingFor(dir, go));
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    // 7-Zip at work means every picture is in place and the run is in its last step.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("pid")), 60000);

    m_prompt.addAnswer(callOff ? Prompt::Button::Yes : Prompt::Button::No);
    askToGo(dlg, way);
    QCOMPARE(m_prompt.questions().size(), 1);
    QCOMPARE(m_prompt.questions().at(0).text, QString("Umwandlung abbrechen?"));
    QCOMPARE(m_prompt.questions().at(0).buttons, Prompt::Button::Yes | Prompt::Button::No);
    QCOMPARE(m_prompt.questions().at(0).defaultButton, Prompt::Button::No);
    QVERIFY(m_dlg);
    QVERIFY(dlg->isVisible());
    if (callOff)
        QCOMPARE(dlg->statusBar()->paneText(0), QString("Wird abgebrochen, bitte warten ..."));
    else
        TestFiles::write(go);
    QVERIFY(finished.wait(60000));

    const QString status = dlg->statusBar()->paneText(0);
    for (Kind kind : {Kind::Original, Kind::Big, Kind::Medium, Kind::Small, Kind::Square})
        QCOMPARE(dlg->row(kind)->counter()->text(), QString("3 / 3"));
    ProgressBar *zipBar = dlg->row(Kind::Archive)->progress();
    QCOMPARE(zipBar->state(), ProgressBar::State::Normal);
    if (callOff) {
        QVERIFY2(QRegularExpression("^Abgebrochen nach \\d+ Sekunden?$").match(status).hasMatch(),
                 qPrintable(status));
        QCOMPARE(zipBar->value(), 5); // where it stood while 7-Zip worked
        QCOMPARE(dlg->row(Kind::Archive)->counter()->text(), QString("Abgebrochen"));
        QVERIFY(!QFile::exists(web + "/fotos.zip"));
        QTRY_VERIFY(!QFile::exists(
                "/proc/" + QString::fromLatin1(TestFiles::read(dir.filePath("pid")).trimmed())));
    } else {
        QVERIFY2(QRegularExpression("^Fertig mit \\d+ Sekunden?$").match(status).hasMatch(),
                 qPrintable(status));
        QCOMPARE(zipBar->value(), zipBar->maximum());
        QVERIFY(QFile::exists(web + "/fotos.zip"));
    }
    QCOMPARE(temporaryEntries(web), QStringList());
    QVERIFY2(m_prompt.messages().isEmpty(), qPrintable(m_prompt.messages().join('|')));

    askToGo(dlg, way);
    QTRY_VERIFY(!m_dlg);
    QCOMPARE(m_prompt.questions().size(), 1);
    QVERIFY(m_main->isEnabled());
}

// Called off while the pictures are worked on: no picture is started after, each kind keeps
// the outputs it had put in place, exactly those its bar and counter show, and nothing else.
void TestConversionDialogFaults::calledOffAmidThePicturesKeepsWhatIsInPlace()
{
    QTemporaryDir dir;
    const QString web = dir.filePath("web");
    QStringList paths;
    for (int i = 0; i < 24; ++i) {
        paths << dir.filePath(QString("Bilder/p%1.jpg").arg(i, 2, 10, QChar('0')));
        TestPictures::writeJpeg(paths.last(), QSize(800, 600));
    }
    load(m_images, paths);
    m_settingsFile.writeInt("KONVERTDLG", "CHECK_ZIP", 0);
    ConversionDialog *dlg = open(dir.filePath("Bilder"), web, "/usr/bin/7z");
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    m_prompt.addAnswer(Prompt::Button::Yes);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QTest::keyClick(dlg, Qt::Key_Escape); // before the first picture's end reached the dialog
    QVERIFY(finished.wait(60000));

    const QString status = dlg->statusBar()->paneText(0);
    QVERIFY2(QRegularExpression("^Abgebrochen nach \\d+ Sekunden?$").match(status).hasMatch(),
             qPrintable(status));
    const QStringList stems = {"orgpic", "big", "pic", "tn", "quad"};
    const Kind kinds[] = {Kind::Original, Kind::Big, Kind::Medium, Kind::Small, Kind::Square};
    int made = 0;
    for (int k = 0; k < stems.size(); ++k) {
        KindRow *row = dlg->row(kinds[k]);
        QCOMPARE(row->progress()->state(), ProgressBar::State::Normal);
        // "i / 24" after picture i - 1 was put in place; empty before the first.
        const int done = row->counter()->text().section(' ', 0, 0).toInt();
        QCOMPARE(row->progress()->value(), qMax(0, done - 1));
        QStringList expected;
        for (int i = 0; i < done; ++i)
            expected << QString("%1%2.jpg").arg(stems[k]).arg(i);
        QCOMPARE(QDir(web).entryList({stems[k] + "*"}, QDir::Files, QDir::Name), expected);
        made += done;
    }
    QVERIFY2(made < 5 * 24, "the run went to its end before it was called off");
    QCOMPARE(temporaryEntries(web), QStringList());
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);
    QCOMPARE(m_prompt.questions().size(), 1);
}

// The dialog goes with its opener; a run it started does not stay behind, nor is it waited
// for to its end.
void TestConversionDialogFaults::openerGoingAmidARunCallsItOff()
{
    QTemporaryDir dir;
    const QString web = dir.filePath("web");
    const QString go = dir.filePath("go");
    load(m_images, TestPictures::writeJpegs(dir.filePath("Bilder"), {"a.jpg", "b.jpg"}));
    ConversionDialog *dlg = open(dir.filePath("Bilder"), web, zipWaitingFor(dir, go));
    QVERIFY(dlg);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("pid")), 60000);

    // Should the run be waited for, 7-Zip ends only after a while, and the test sees it.
    std::atomic<bool> over {false};
    std::thread letZipEnd([&] {
        for (int i = 0; i < 200 && !over; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QFile(go).open(QIODevice::WriteOnly);
    });
    QElapsedTimer timer;
    timer.start();
    delete m_main;
    m_main = nullptr;
    const qint64 took = timer.elapsed();
    over = true;
    letZipEnd.join();
    QVERIFY(!m_dlg);
    QVERIFY2(took < 10000, qPrintable(QString("%1 ms").arg(took)));
    QVERIFY(!QFile::exists(web + "/fotos.zip"));
    QCOMPARE(temporaryEntries(web), QStringList());
}

void TestConversionDialogFaults::sourcePicturesSurviveEveryAnswer_data()
{
    QTest::addColumn<QString>("targetFolder"); // inside the picture folder; "" is itself
    QTest::addColumn<int>("answer");
    QTest::newRow("picture folder, overwrite: Yes") << "" << int(Prompt::Button::Yes);
    QTest::newRow("picture folder, overwrite: No") << "" << int(Prompt::Button::No);
    QTest::newRow("subfolder of pictures, delete: Yes") << "web" << int(Prompt::Button::Yes);
    QTest::newRow("subfolder of pictures, delete: No") << "web" << int(Prompt::Button::No);
}

void TestConversionDialogFaults::sourcePicturesSurviveEveryAnswer()
{
    QFETCH(QString, targetFolder);
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QString pictures = dir.filePath("Bilder");
    // Sources named as the outputs and the archive would be, in the folder and below it.
    TestPictures::writeJpegs(
            pictures, {"a.jpg", "orgpic1.jpg", "tn0.jpg", "web/pic0.jpg", "web/orgpic0.jpg"});
    TestFiles::write(pictures + "/fotos.zip", TestPictures::jpegBytes(QSize(64, 48)));
    QStringList paths;
    listFilesInFolder(pictures, true, &paths);
    load(m_images, paths);
    for (int i = 0; i < m_images.size(); ++i)
        QVERIFY2(m_images.at(i)->hasImage(), qPrintable(paths[i]));
    const QMap<QString, QByteArray> before = checksums(pictures);

    const QString target = targetFolder.isEmpty() ? pictures : pictures + "/" + targetFolder;
    // Succeeds and writes the archive, so only the run's own care protects fotos.zip.
    const QString zip = fakeZip(dir.path(), "echo neu > \"$2\"; exit 0\n");
    ConversionDialog *dlg = open(pictures, target, zip);
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    m_prompt.addAnswer(Prompt::Button(answer));
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    const bool runs = targetFolder.isEmpty() ? Prompt::Button(answer) == Prompt::Button::Yes : true;
    if (runs)
        QVERIFY(finished.wait(60000));
    QCOMPARE(m_prompt.questions().size(), 1);

    const QMap<QString, QByteArray> after = checksums(pictures);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(after.contains(it.key()), qPrintable("lost: " + it.key()));
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable("changed: " + it.key()));
    }
    QVERIFY(dlg->canClose());
    if (runs) // the outputs that clash with a source stop their kinds, the others are made
        QVERIFY(QFile::exists(target + "/quad0.jpg"));
}

QTEST_MAIN(TestConversionDialogFaults)
#include "tst_conversiondialogfaults.moc"
