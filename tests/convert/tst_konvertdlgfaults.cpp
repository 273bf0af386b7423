#include "CScriptedPrompt.h"
#include "KonvertTestKit.h"
#include "TestPictures.h"
#include "convert/CKonvertDlg.h"
#include "convert/KonvertKindRow.h"
#include "files/CProfile.h"
#include "files/FolderScan.h"
#include "framework/CEditBrowseCtrl.h"
#include "framework/CProgressCtrl.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace KonvertTestKit;

namespace {

// Every file under folder with the checksum of its bytes, by path.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sums.insert(path,
                    QCryptographicHash::hash(TestFiles::read(path), QCryptographicHash::Sha256));
    }
    return sums;
}

} // namespace

// The conversion dialog when things go wrong: a failing run ends with red bars and one clear
// message, after which the dialog closes; and no answer to its question ever costs a source
// picture.
class TestKonvertDlgFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failingRunEndsAndTheDialogCloses();
    void sourcePicturesSurviveEveryAnswer_data();
    void sourcePicturesSurviveEveryAnswer();

private:
    CKonvertDlg *open(const QString &strSourceDir, const QString &strTarget, const QString &strZip);
    void readPictures(const QStringList &paths);

    QTemporaryDir m_dir;
    CProfile m_profile;
    CScriptedPrompt m_prompt;
    QPointer<CKonvertDlg> m_dlg;
    QWidget *m_pMain = nullptr;
    CBildArray m_images;
};

void TestKonvertDlgFaults::init()
{
    QVERIFY(m_dir.isValid());
    m_profile.setPath(m_dir.filePath("Pixwand.ini"));
    m_prompt.clear();
    m_pMain = new QWidget;
    m_pMain->show();
}

void TestKonvertDlgFaults::cleanup()
{
    delete m_dlg;
    m_images.DeleteAll();
    delete m_pMain;
    m_pMain = nullptr;
    QFile::remove(m_dir.filePath("Pixwand.ini"));
}

CKonvertDlg *TestKonvertDlgFaults::open(const QString &strSourceDir, const QString &strTarget,
                                        const QString &strZip)
{
    m_profile.WriteProfileString("KONVERTDLG", "ERG_VERZ", strTarget);
    m_profile.WriteProfileString("KONVERTDLG", "ZIP_PROG", strZip);
    m_dlg = new CKonvertDlg(m_profile, &m_prompt);
    m_dlg->SetOpener(m_pMain, strSourceDir, &m_images);
    if (!m_dlg->Create())
        return nullptr;
    m_dlg->show();
    return m_dlg;
}

void TestKonvertDlgFaults::readPictures(const QStringList &paths)
{
    for (const QString &path : paths) {
        auto *bild = new CBild;
        bild->LoadFromFile(path, nullptr);
        m_images.append(bild);
    }
}

void TestKonvertDlgFaults::failingRunEndsAndTheDialogCloses()
{
    // A picture gone before its turn, and a 7-Zip that talks a lot and fails.
    QTemporaryDir dir;
    const QStringList paths = TestPictures::writeJpegs(dir.filePath("Bilder"), {"a.jpg", "b.jpg"});
    readPictures(paths);
    QVERIFY(QFile::remove(paths[1]));
    const QString zip = fakeZip(dir.path(),
                                "i=0; while [ $i -lt 3000 ]; do echo \"Zeile $i\"; "
                                "i=$((i+1)); done; echo 'FEHLER'; exit 2\n");
    CKonvertDlg *dlg = open(dir.filePath("Bilder"), dir.filePath("web"), zip);
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &CKonvertDlg::RunFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));

    for (CProgressCtrl *bar : {dlg->row(KIND_ORG)->progress(), dlg->row(KIND_GROSS)->progress(),
                               dlg->row(KIND_MITTEL)->progress(), dlg->row(KIND_KLEIN)->progress(),
                               dlg->row(KIND_QUAD)->progress(), dlg->row(KIND_ZIP)->progress()})
        QCOMPARE(bar->GetState(), CProgressCtrl::Error);
    QCOMPARE(dlg->row(KIND_KLEIN)->progress()->value(), 1);
    QVERIFY(m_prompt.messages().isEmpty()); // 7-Zip did not run after ORG failed
    QVERIFY(dlg->CanClose());
    QVERIFY(dlg->startButton()->isEnabled());

    // The picture is back: now only 7-Zip fails, with the end of what it said.
    TestPictures::writeBandedJpeg(paths[1]);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QCOMPARE(dlg->row(KIND_KLEIN)->progress()->GetState(), CProgressCtrl::Normal);
    QCOMPARE(dlg->row(KIND_ZIP)->progress()->GetState(), CProgressCtrl::Error);
    QCOMPARE(m_prompt.messages().size(), 1);
    QVERIFY(m_prompt.messages().at(0).endsWith("Zeile 2999\nFEHLER\n"));
    QVERIFY(m_prompt.messages().at(0).size() < 2100);

    QVERIFY(dlg->CanClose());
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_dlg);
    QVERIFY(m_pMain->isEnabled());
}

void TestKonvertDlgFaults::sourcePicturesSurviveEveryAnswer_data()
{
    QTest::addColumn<QString>("targetFolder"); // inside the picture folder; "" is itself
    QTest::addColumn<int>("answer");
    QTest::newRow("picture folder, overwrite: Yes") << "" << int(IPrompt::Yes);
    QTest::newRow("picture folder, overwrite: No") << "" << int(IPrompt::No);
    QTest::newRow("subfolder of pictures, delete: Yes") << "web" << int(IPrompt::Yes);
    QTest::newRow("subfolder of pictures, delete: No") << "web" << int(IPrompt::No);
}

void TestKonvertDlgFaults::sourcePicturesSurviveEveryAnswer()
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
    ListFilesInFolder(pictures, true, &paths);
    readPictures(paths);
    for (int i = 0; i < m_images.size(); ++i)
        QVERIFY2(m_images.at(i)->hasImage(), qPrintable(paths[i]));
    const QMap<QString, QByteArray> before = checksums(pictures);

    const QString target = targetFolder.isEmpty() ? pictures : pictures + "/" + targetFolder;
    // Succeeds and writes the archive, so only the run's own care protects fotos.zip.
    const QString zip = fakeZip(dir.path(), "echo neu > \"$2\"; exit 0\n");
    CKonvertDlg *dlg = open(pictures, target, zip);
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &CKonvertDlg::RunFinished);
    m_prompt.addAnswer(IPrompt::Button(answer));
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    const bool runs = targetFolder.isEmpty() ? answer == IPrompt::Yes : true;
    if (runs)
        QVERIFY(finished.wait(60000));
    QCOMPARE(m_prompt.questions().size(), 1);

    const QMap<QString, QByteArray> after = checksums(pictures);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QVERIFY2(after.contains(it.key()), qPrintable("lost: " + it.key()));
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable("changed: " + it.key()));
    }
    QVERIFY(dlg->CanClose());
    if (runs) // the outputs that clash with a source stop their kinds, the others are made
        QVERIFY(QFile::exists(target + "/quad0.jpg"));
}

QTEST_MAIN(TestKonvertDlgFaults)
#include "tst_konvertdlgfaults.moc"
