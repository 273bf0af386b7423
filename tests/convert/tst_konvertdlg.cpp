#include "CScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "files/CProfile.h"
#include "framework/CDataExchange.h"
#include "convert/CKonvertDlg.h"
#include "framework/CProgressCtrl.h"
#include "framework/CDlgStatusBar.h"
#include "framework/CEditBrowseCtrl.h"
#include "gallery/CDlgPHP.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kSection = QStringLiteral("KONVERTDLG");
// Both messages are compared word for word with what the dialog reports, so a change of wording
// there has to be repeated here.
const QString kNoNumber = QStringLiteral("Geben Sie eine positive ganze Zahl ein.");
const QString kOutOfRange = QStringLiteral("Geben Sie eine ganze Zahl zwischen 0 und 100 ein.");

// Replaces the whole text of a field the way a user does (typing over the selection), so that
// the change notifications run.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Selecting everything makes the first key replace the old text. Each further key is a change
    // of its own: "101" passes through "1" and "10", so a handler on the field runs three times.
    edit->setFocus();
    edit->selectAll();
    // Sending an empty string would press no key and leave the old text standing, so clearing a
    // field needs the Delete key.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

// The conversion dialog: its fields, settings, rules and closing, with real widgets.
class TestKonvertDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Qt pairs the two by name: the _data slot supplies the rows, and the test runs once per row.
    void parsesNumberFields_data();
    void parsesNumberFields();

    void opensWithDefaultsOnEmptySettings();
    void percentFieldSwitchesWidthAndHeight();
    void qualityOutOfRangeStopsEveryExchange();
    void grossQualityHasNoRange();
    void storedQualityOutOfRangeIsShownOnOpening();
    void firstFailureStopsTheExchange();
    void defaultsLeavePathsAndFileAlone();
    void flagOutsideRangeShowsUntickedAndSavesZero();
    void closingWithoutStartWritesNothing();
    void sourceFolderBecomesTargetUnchanged();

    void fullRunMakesEveryOutput();
    void failedPictureStopsEveryKindWithRedBar();
    void nameLeavingTargetFolderIsRefused();
    void answersThatCallTheRunOff_data();
    void answersThatCallTheRunOff();
    void orgOffUnticksZipForTheRunOnly();
    void phpButtonSavesAndOpensThePageDialog();

private:
    // Returns null if the dialog can't be created; otherwise the dialog is already shown. Write
    // settings before calling it, because the fields are filled from them on opening.
    CKonvertDlg *open();
    // Reads the pictures into the list; a name without a file gives a record that failed to
    // load, as the main dialog keeps it.
    void readPictures(const QStringList &names, const QString &broken = QString());
    void startAndWaitForTheEnd(CKonvertDlg *dlg);
    // Only names the folder and doesn't create it. Some tests rely on its absence to show that the
    // dialog did or didn't create it.
    QString target() const { return m_dir.filePath(QStringLiteral("web")); }
    QString source() const { return m_dir.filePath(QStringLiteral("Bilder")); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("Pixwand.ini")); }

    // Lives as long as the test object, so its path is the same for each test and the contents
    // have to be cleared in between.
    QTemporaryDir m_dir;
    CProfile m_profile;
    CScriptedPrompt m_prompt;
    // Turns null by itself when the dialog is deleted, which is how tests see that closing has
    // really finished.
    QPointer<CKonvertDlg> m_dlg;
    QWidget *m_pMain = nullptr;
    // Holds raw pointers to the records made in readPictures(); cleanup() frees them with
    // DeleteAll().
    CBildArray m_images;
};

void TestKonvertDlg::init()
{
    QVERIFY(m_dir.isValid());
    // A leftover file would replace the defaults that many tests expect, and would break the
    // checks that no file was written.
    QFile::remove(settingsPath());
    m_profile.setPath(settingsPath());
    m_prompt.clear();
    m_pMain = new QWidget;
    m_pMain->show();
}

// The dialog goes first because it holds pointers to both the picture list and the main window. If
// a test has closed it already, the pointer is null and the delete does nothing.
void TestKonvertDlg::cleanup()
{
    delete m_dlg;
    m_images.DeleteAll();
    QDir(target()).removeRecursively();
    QDir(source()).removeRecursively();
    delete m_pMain;
    m_pMain = nullptr;
}

CKonvertDlg *TestKonvertDlg::open()
{
    m_dlg = new CKonvertDlg(m_profile, &m_prompt);
    // The folder, opener and picture list are set before Create(), so they are in place while the
    // dialog builds itself.
    m_dlg->m_strSourceDir = source();
    m_dlg->m_pParentDlg = m_pMain;
    m_dlg->m_pImageList = &m_images;
    // Puts the main window in the state it has while the dialog is open. Tests can then check that
    // closing the dialog enables it again.
    m_pMain->setEnabled(false);
    // On failure m_dlg still holds the object, so cleanup() deletes it.
    if (!m_dlg->Create())
        return nullptr;
    m_dlg->show();
    return m_dlg;
}

void TestKonvertDlg::parsesNumberFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("value");
    QTest::newRow("plain") << "160" << true << 160u;
    QTest::newRow("leading blanks") << "   90" << true << 90u;
    // Parsing stops at the first character that isn't a digit, so "12 Bilder" gives 12; "x12"
    // fails because no digit comes first.
    QTest::newRow("trailing text ignored") << "12 Bilder" << true << 12u;
    QTest::newRow("zero") << "0" << true << 0u;
    // This is 2^32 - 1, the most a quint32 can hold. One more, in the row "beyond 32 bits", has to
    // fail instead of wrapping round to 0.
    QTest::newRow("largest") << "4294967295" << true << 4294967295u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("blanks only") << "   " << false << 0u;
    QTest::newRow("letters first") << "x12" << false << 0u;
    // A minus sign makes the text invalid; it must not turn into a large unsigned number.
    QTest::newRow("minus sign") << "-5" << false << 0u;
    QTest::newRow("beyond 32 bits") << "4294967296" << false << 0u;
    // Leading blanks are allowed, but only the first 63 characters count. Here they are all blanks
    // and the 7 is the 64th, so no digit is found.
    QTest::newRow("digit after 63 characters") << QString(63, u' ') + "7" << false << 0u;
}

void TestKonvertDlg::parsesNumberFields()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, value);
    const std::optional<quint32> number = CDataExchange::ParseUnsigned(text);
    // The value is compared only on success; the 0 in the failing rows is just a filler.
    QCOMPARE(number.has_value(), ok);
    if (ok)
        QCOMPARE(*number, value);
}

void TestKonvertDlg::opensWithDefaultsOnEmptySettings()
{
    CKonvertDlg *dlg = open();
    QVERIFY(dlg);
    QVERIFY(m_prompt.messages().isEmpty());
    // The values expected when the settings file holds nothing. The target folder is the one field
    // here that starts empty.
    const QList<QPair<QLineEdit *, QString>> expected = {
            {dlg->m_editOrgName, "orgpic"},    {dlg->m_editGrossName, "big"},
            {dlg->m_editGrossPercent, "60"},   {dlg->m_editGrossWidth, "3000"},
            {dlg->m_editGrossHeight, "1500"},  {dlg->m_editGrossQuality, "50"},
            {dlg->m_editMittelName, "pic"},    {dlg->m_editMittelWidth, "1500"},
            {dlg->m_editMittelHeight, "480"},  {dlg->m_editMittelQuality, "90"},
            {dlg->m_editKleinName, "tn"},      {dlg->m_editKleinWidth, "160"},
            {dlg->m_editKleinHeight, "90"},    {dlg->m_editKleinQuality, "80"},
            {dlg->m_editQuadName, "quad"},     {dlg->m_editQuadWidth, "100"},
            {dlg->m_editQuadHeight, "100"},    {dlg->m_editQuadQuality, "85"},
            {dlg->m_editZipName, "fotos.zip"}, {dlg->m_editZipProgram, "/usr/bin/7z"},
            {dlg->m_editTargetDir, ""},
    };
    for (const auto &[edit, text] : expected)
        QCOMPARE(edit->text(), text);
    for (QCheckBox *box : {dlg->m_checkOrg, dlg->m_checkGross, dlg->m_checkMittel,
                           dlg->m_checkKlein, dlg->m_checkQuad, dlg->m_checkZip})
        QVERIFY(box->isChecked());
    // The default of 60 percent sets the size, so width and height are locked; they open only at 0
    // percent.
    QVERIFY(!dlg->m_editGrossWidth->isEnabled());
    QVERIFY(!dlg->m_editGrossHeight->isEnabled());
    QVERIFY(dlg->m_editQuadHeight->isReadOnly());
    for (QLabel *counter :
         {dlg->m_staticOrgCount, dlg->m_staticGrossCount, dlg->m_staticMittelCount,
          dlg->m_staticKleinCount, dlg->m_staticQuadCount, dlg->m_staticZipCount})
        QVERIFY(counter->text().isEmpty());
    QVERIFY(dlg->m_pStatusBar);
    QCOMPARE(dlg->m_pStatusBar->GetPaneCount(), 2);
    // The template's 282 dialog units of height, then the status bar below them.
    QCOMPARE(dlg->height(), 458 + dlg->m_pStatusBar->height());
    QCOMPARE(dlg->m_pStatusBar->geometry().top(), 458);
    QVERIFY(dlg->CanClose());
    QCOMPARE(dlg->m_editGrossPercent->toolTip(),
             QString("Wenn das Feld Prozent den Wert 0 hat,\nso werden die Werte aus Breite und "
                     "Höhe genommen."));
    QCOMPARE(dlg->m_btnStart->toolTip(),
             QString("Start der Dateibildung der angekreuzten Dateien"));
    // Opening only reads: the defaults must not be written back.
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestKonvertDlg::percentFieldSwitchesWidthAndHeight()
{
    CKonvertDlg *dlg = open();
    // Typing in the percent field runs an exchange of the dialog's fields at once, with no button
    // pressed.
    typeInto(dlg->m_editGrossPercent, "0");
    QVERIFY(dlg->m_editGrossWidth->isEnabled());
    QVERIFY(dlg->m_editGrossHeight->isEnabled());
    typeInto(dlg->m_editGrossPercent, "5");
    QVERIFY(!dlg->m_editGrossWidth->isEnabled());
    QVERIFY(!dlg->m_editGrossHeight->isEnabled());
    QVERIFY(m_prompt.messages().isEmpty());

    // An empty field is no number: the exchange reports it, puts the focus back on the field and
    // leaves width and height as the 5 had set them.
    typeInto(dlg->m_editGrossPercent, "");
    QCOMPARE(m_prompt.messages(), QStringList {kNoNumber});
    QVERIFY(!dlg->m_editGrossWidth->isEnabled());
    QCOMPARE(dlg->focusWidget(), dlg->m_editGrossPercent);

    m_prompt.clear();
    // "1" and "10" are valid on the way, so the range message comes with the last digit.
    typeInto(dlg->m_editGrossPercent, "101");
    QCOMPARE(m_prompt.messages().value(0), kOutOfRange);
}

void TestKonvertDlg::qualityOutOfRangeStopsEveryExchange()
{
    CKonvertDlg *dlg = open();
    // Typing a bad quality reports nothing by itself. The message comes with the next exchange,
    // set off here by the percent field, and that exchange stops before it can unlock the width
    // although the percent is now 0.
    typeInto(dlg->m_editKleinQuality, "101");
    typeInto(dlg->m_editGrossPercent, "0");
    QCOMPARE(m_prompt.messages(), QStringList {kOutOfRange});
    QVERIFY(!dlg->m_editGrossWidth->isEnabled());
    QCOMPARE(dlg->focusWidget(), dlg->m_editKleinQuality);

    // Saving and OnOK() need a successful exchange too, so no file appears and the dialog stays
    // open.
    dlg->SaveSettings();
    QVERIFY(!QFile::exists(settingsPath()));
    dlg->OnOK();
    QVERIFY(m_dlg);

    m_prompt.clear();
    // 100 still belongs to the range, so the exchange now gets through and the 0 percent takes
    // effect.
    typeInto(dlg->m_editKleinQuality, "100");
    typeInto(dlg->m_editGrossPercent, "0");
    QVERIFY(m_prompt.messages().isEmpty());
    QVERIFY(dlg->m_editGrossWidth->isEnabled());
}

// Unlike the qualities of the other sizes tested here, this one takes 150 without a message, and
// the value is saved as typed.
void TestKonvertDlg::grossQualityHasNoRange()
{
    CKonvertDlg *dlg = open();
    typeInto(dlg->m_editGrossQuality, "150");
    dlg->SaveSettings();
    QVERIFY(m_prompt.messages().isEmpty());
    QCOMPARE(m_profile.GetProfileInt(kSection, "GROSS_QUALITAET", -1), 150);
    QCOMPARE(m_profile.GetProfileInt(kSection, "CHECK_ZIP", -1), 1);
    QCOMPARE(m_profile.GetProfileString(kSection, "ZIP_PROG"), QString("/usr/bin/7z"));
}

// A bad stored value doesn't keep the dialog from opening: it is shown as stored, along with the
// message. Width and height stay enabled despite the default of 60 percent, because the failed
// exchange never reaches the step that locks them.
void TestKonvertDlg::storedQualityOutOfRangeIsShownOnOpening()
{
    m_profile.WriteProfileInt(kSection, "MITTEL_QUALITAET", 150);
    CKonvertDlg *dlg = open();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QCOMPARE(m_prompt.messages(), QStringList {kOutOfRange});
    QCOMPARE(dlg->m_editMittelQuality->text(), QString("150"));
    QVERIFY(dlg->m_editGrossWidth->isEnabled());
    QVERIFY(dlg->m_editGrossHeight->isEnabled());
}

// What came before the failing field is read; nothing after it.
void TestKonvertDlg::firstFailureStopsTheExchange()
{
    CKonvertDlg *dlg = open();
    // The three edits lie before, at and after the failing field in exchange order. "orig" reaches
    // its member, "hoch" fails as a number, and the member for the last name keeps "tn" although
    // its field shows "klein".
    typeInto(dlg->m_editOrgName, "orig");
    typeInto(dlg->m_editMittelHeight, "hoch");
    typeInto(dlg->m_editKleinName, "klein");
    dlg->SaveSettings();
    QCOMPARE(m_prompt.messages(), QStringList {kNoNumber});
    QCOMPARE(dlg->m_strOrgName, QString("orig"));
    QCOMPARE(dlg->m_strKleinName, QString("tn"));
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestKonvertDlg::defaultsLeavePathsAndFileAlone()
{
    m_profile.WriteProfileString(kSection, "ERG_VERZ", "/srv/web");
    m_profile.WriteProfileString(kSection, "ZIP_PROG", "/opt/7z");
    m_profile.WriteProfileInt(kSection, "CHECK_QUAD", 0);
    // The file's bytes are kept so that the end of the test can show that the button changes
    // fields only.
    const QByteArray before = TestFiles::read(settingsPath());
    CKonvertDlg *dlg = open();
    QVERIFY(!dlg->m_checkQuad->isChecked());
    typeInto(dlg->m_editKleinName, "mini");
    typeInto(dlg->m_editMittelWidth, "7");
    // Unlocks width and height first; otherwise the later check that the defaults lock them again
    // would prove nothing.
    typeInto(dlg->m_editGrossPercent, "0");
    typeInto(dlg->m_editTargetDir, "/srv/other");
    QVERIFY(dlg->m_editGrossWidth->isEnabled());

    QTest::mouseClick(dlg->m_btnDefaults, Qt::LeftButton);
    QCOMPARE(dlg->m_editKleinName->text(), QString("tn"));
    QCOMPARE(dlg->m_editMittelWidth->text(), QString("1500"));
    QCOMPARE(dlg->m_editGrossPercent->text(), QString("60"));
    QVERIFY(dlg->m_checkQuad->isChecked());
    QVERIFY(!dlg->m_editGrossWidth->isEnabled());
    // The button leaves the target folder and the 7-Zip path alone, even when the folder was typed
    // and not yet saved.
    QCOMPARE(dlg->m_editTargetDir->text(), QString("/srv/other"));
    QCOMPARE(dlg->m_editZipProgram->text(), QString("/opt/7z"));
    QCOMPARE(TestFiles::read(settingsPath()), before);
}

void TestKonvertDlg::flagOutsideRangeShowsUntickedAndSavesZero()
{
    // A tick is stored as 0 or 1. The 5 shows as unticked and is saved as 0, while the flag with
    // no stored value keeps its default of 1.
    m_profile.WriteProfileInt(kSection, "CHECK_GROSS", 5);
    CKonvertDlg *dlg = open();
    QVERIFY(!dlg->m_checkGross->isChecked());
    QVERIFY(dlg->m_checkMittel->isChecked());
    dlg->SaveSettings();
    QCOMPARE(m_profile.GetProfileInt(kSection, "CHECK_GROSS", -1), 0);
    QCOMPARE(m_profile.GetProfileInt(kSection, "CHECK_MITTEL", -1), 1);
}

void TestKonvertDlg::closingWithoutStartWritesNothing()
{
    m_profile.WriteProfileString(kSection, "KLEIN_NAME", "vorher");
    const QByteArray before = TestFiles::read(settingsPath());
    // One pass each for the Cancel button, the Escape key and closing the window. Each pass opens
    // a new dialog, so "vorher" at its start also shows that the edit of the pass before was
    // dropped.
    for (int closeBy = 0; closeBy < 3; ++closeBy) {
        CKonvertDlg *dlg = open();
        QCOMPARE(dlg->m_editKleinName->text(), QString("vorher"));
        QVERIFY(!m_pMain->isEnabled());
        typeInto(dlg->m_editKleinName, "nachher");
        if (closeBy == 0)
            QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
        else if (closeBy == 1)
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            dlg->close();
        // The dialog is deleted through the event loop, not during the click, so the test has to
        // keep that loop running until the pointer is null.
        QTRY_VERIFY(!m_dlg);
        QVERIFY(m_pMain->isEnabled());
        QCOMPARE(TestFiles::read(settingsPath()), before);
    }
}

void TestKonvertDlg::sourceFolderBecomesTargetUnchanged()
{
    CKonvertDlg *dlg = open();
    // Changed after opening on purpose: the button takes the folder as it is now, slash at the end
    // included, while the tool tip still names the one set before Create().
    dlg->m_strSourceDir = "/home/Fotos/";
    QTest::mouseClick(dlg->m_btnSourceAsTarget, Qt::LeftButton);
    QCOMPARE(dlg->m_editTargetDir->text(), QString("/home/Fotos/"));
    QVERIFY(dlg->m_btnSourceAsTarget->toolTip().contains(m_dir.filePath("Bilder")));
    QVERIFY(!QFile::exists(settingsPath()));
}

// List order follows the names, and the position becomes the number in the output name: the second
// picture gives "pic1.jpg". The file of the broken name is written all the same, so a test can
// load it later.
void TestKonvertDlg::readPictures(const QStringList &names, const QString &broken)
{
    TestPictures::writeJpegs(source(), names);
    for (const QString &name : names) {
        auto *bild = new CBild;
        bild->LoadFromFile(QDir(source()).filePath(name == broken ? "fehlt.jpg" : name), nullptr);
        m_images.append(bild);
    }
}

// Starts a run and keeps the event loop going until a new RunFinished arrives, for at most 60000
// ms. A run that is refused or called off never gets that far, so those tests click the button
// themselves.
void TestKonvertDlg::startAndWaitForTheEnd(CKonvertDlg *dlg)
{
    QSignalSpy finished(dlg, &CKonvertDlg::RunFinished);
    QTest::mouseClick(dlg->m_btnStart, Qt::LeftButton);
    QVERIFY(finished.wait(60000));
}

void TestKonvertDlg::fullRunMakesEveryOutput()
{
    // The default settings name this program, and the test expects a real archive.
    if (!QFile::exists("/usr/bin/7z"))
        QSKIP("7-Zip is not installed at /usr/bin/7z");
    readPictures({"a.jpg", "b.jpg", "c.jpg"});
    m_profile.WriteProfileString(kSection, "ERG_VERZ", target());
    CKonvertDlg *dlg = open();
    QSignalSpy finished(dlg, &CKonvertDlg::RunFinished);
    QTest::mouseClick(dlg->m_btnStart, Qt::LeftButton);

    // The run's end reaches the dialog only through its event loop, so this is mid-run.
    QVERIFY(!dlg->CanClose());
    QVERIFY(!dlg->m_btnStart->isEnabled());
    QVERIFY(!dlg->m_btnPhp->isEnabled());
    // Escape, Return in a field, closing the window and the Cancel button are each tried during
    // the run. None may close the dialog or give the main window back.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTest::keyClick(dlg->m_editKleinName, Qt::Key_Return);
    dlg->close();
    QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    QVERIFY(!dlg->IsDestroyed());
    QVERIFY(dlg->isVisible());
    QVERIFY(!m_pMain->isEnabled());

    QVERIFY(finished.wait(60000));
    // The question is asked even when the folder holds no files, so the count in it is 0.
    QCOMPARE(m_prompt.questions().size(), 1);
    QCOMPARE(m_prompt.questions().at(0).text,
             QString("Im Verzeichnis \"%1\" stehen 0 Dateien.\nSollen diese Dateien gelöscht "
                     "werden?")
                     .arg(target()));
    QCOMPARE(m_prompt.questions().at(0).buttons, IPrompt::Yes | IPrompt::No | IPrompt::Cancel);
    QCOMPARE(m_prompt.questions().at(0).defaultButton, IPrompt::No);
    QVERIFY2(m_prompt.messages().isEmpty(), qPrintable(m_prompt.messages().join('|')));
    for (QLabel *counter :
         {dlg->m_staticOrgCount, dlg->m_staticGrossCount, dlg->m_staticMittelCount,
          dlg->m_staticKleinCount, dlg->m_staticQuadCount})
        QCOMPARE(counter->text(), QString("3 / 3"));
    QCOMPARE(dlg->m_staticZipCount->text(), QString("Fertig"));
    for (CProgressCtrl *bar : {dlg->m_progressOrg, dlg->m_progressGross, dlg->m_progressMittel,
                               dlg->m_progressKlein, dlg->m_progressQuad, dlg->m_progressZip}) {
        QCOMPARE(bar->GetState(), CProgressCtrl::Normal);
        QCOMPARE(bar->value(), bar->maximum());
    }
    // Five kinds with three pictures each plus the archive make 16 files. Sorting matches the
    // order of the folder listing, and comparing whole lists also catches stray files.
    QStringList expected;
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"})
        for (int i = 0; i < 3; ++i)
            expected << QString("%1%2.jpg").arg(stem).arg(i);
    expected << "fotos.zip";
    expected.sort();
    QCOMPARE(QDir(target()).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(QImage(QDir(target()).filePath("quad1.jpg")).size(), QSize(100, 100));
    QVERIFY(QRegularExpression("^Fertig mit \\d+ Sekunden$")
                    .match(dlg->m_pStatusBar->GetPaneText(0))
                    .hasMatch());
    QVERIFY(dlg->CanClose());
    QVERIFY(dlg->m_btnStart->isEnabled());
    QVERIFY(dlg->m_btnPhp->isEnabled());

    // The same key that was ignored during the run now closes the dialog.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);
    QVERIFY(m_pMain->isEnabled());
}

void TestKonvertDlg::failedPictureStopsEveryKindWithRedBar()
{
    // The third of five pictures has no image. Each kind stops there: two files done put the bar
    // at 2, while the counter already names the third picture with "3 / 5".
    readPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, "c.jpg");
    m_profile.WriteProfileString(kSection, "ERG_VERZ", target());
    CKonvertDlg *dlg = open();
    startAndWaitForTheEnd(dlg);

    for (CProgressCtrl *bar : {dlg->m_progressOrg, dlg->m_progressGross, dlg->m_progressMittel,
                               dlg->m_progressKlein, dlg->m_progressQuad}) {
        QCOMPARE(bar->GetState(), CProgressCtrl::Error);
        QCOMPARE(bar->value(), 2);
    }
    for (QLabel *counter :
         {dlg->m_staticOrgCount, dlg->m_staticGrossCount, dlg->m_staticMittelCount,
          dlg->m_staticKleinCount, dlg->m_staticQuadCount})
        QCOMPARE(counter->text(), QString("3 / 5"));
    // The archive fails along with the pictures: its bar turns red, no "fotos.zip" is made and no
    // message appears.
    QCOMPARE(dlg->m_progressZip->GetState(), CProgressCtrl::Error);
    QVERIFY(m_prompt.messages().isEmpty());
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"}) {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFile::exists(QDir(target()).filePath(QString("%1%2.jpg").arg(stem).arg(i))),
                     i < 2);
    }
    QVERIFY(!QFile::exists(QDir(target()).filePath("fotos.zip")));
    QVERIFY(dlg->m_pStatusBar->GetPaneText(0).startsWith("Fertig mit "));

    // The next run sets the bars back to normal before it starts anew.
    m_images.at(2)->LoadFromFile(QDir(source()).filePath("c.jpg"), nullptr);
    startAndWaitForTheEnd(dlg);
    QCOMPARE(dlg->m_progressKlein->GetState(), CProgressCtrl::Normal);
    QCOMPARE(dlg->m_staticKleinCount->text(), QString("5 / 5"));
}

// The name is checked before anything else happens: one message names it, and there is no
// question, no saved setting and no target folder.
void TestKonvertDlg::nameLeavingTargetFolderIsRefused()
{
    m_profile.WriteProfileString(kSection, "ERG_VERZ", target());
    const QByteArray before = TestFiles::read(settingsPath());
    CKonvertDlg *dlg = open();
    typeInto(dlg->m_editMittelName, "../pic");
    QTest::mouseClick(dlg->m_btnStart, Qt::LeftButton);
    QCOMPARE(m_prompt.messages().size(), 1);
    QVERIFY(m_prompt.messages().at(0).contains("../pic"));
    QVERIFY(m_prompt.questions().isEmpty());
    QVERIFY(dlg->CanClose());
    QVERIFY(dlg->m_btnStart->isEnabled());
    QCOMPARE(TestFiles::read(settingsPath()), before);
    QVERIFY(!QDir(target()).exists());
}

// Which answer stops the run depends on the folder. In the picture folder, No refuses the
// overwriting and ends it; in another folder, No only keeps the old files, so Cancel is needed
// there.
void TestKonvertDlg::answersThatCallTheRunOff_data()
{
    QTest::addColumn<bool>("targetIsSource");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("other folder, Cancel")
            << false << int(IPrompt::Cancel) << "Sollen diese Dateien gelöscht werden?";
    QTest::newRow("picture folder, No")
            << true << int(IPrompt::No) << "Sollen diese Dateien überschieben werden?";
}

void TestKonvertDlg::answersThatCallTheRunOff()
{
    QFETCH(bool, targetIsSource);
    QFETCH(int, answer);
    QFETCH(QString, question);
    readPictures({"a.jpg", "b.jpg"});
    const QString folder = targetIsSource ? source() : target();
    // Gives the count in the question something to find: 1 file in the target folder, or 3 in the
    // picture folder together with the two pictures.
    TestFiles::write(QDir(folder).filePath("alt.txt"));
    const QStringList before = QDir(folder).entryList(QDir::Files);
    CKonvertDlg *dlg = open();
    typeInto(dlg->m_editTargetDir, folder);
    // Has to be queued before the click, because the question comes up while the click is being
    // handled.
    m_prompt.addAnswer(IPrompt::Button(answer));
    QTest::mouseClick(dlg->m_btnStart, Qt::LeftButton);
    QCOMPARE(m_prompt.questions().size(), 1);
    QVERIFY(m_prompt.questions().at(0).text.endsWith(question));
    QVERIFY(m_prompt.questions().at(0).text.contains(
            QString("stehen %1 Dateien.").arg(before.size())));
    QVERIFY(dlg->CanClose());
    // An empty counter shows that no kind was started, and the folder listing must be the same as
    // before.
    QVERIFY(dlg->m_staticKleinCount->text().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    // The settings were saved before the question was asked.
    QCOMPARE(m_profile.GetProfileString(kSection, "ERG_VERZ"), folder);
}

// With the ORG box off, the run unticks the archive box as well and makes no archive. The saved
// flag stays 1, so the user's own choice returns at the next opening.
void TestKonvertDlg::orgOffUnticksZipForTheRunOnly()
{
    readPictures({"a.jpg"});
    m_profile.WriteProfileString(kSection, "ERG_VERZ", target());
    CKonvertDlg *dlg = open();
    QTest::mouseClick(dlg->m_checkOrg, Qt::LeftButton);
    QVERIFY(!dlg->m_checkOrg->isChecked());
    startAndWaitForTheEnd(dlg);
    QVERIFY(!dlg->m_checkZip->isChecked());
    QCOMPARE(m_profile.GetProfileInt(kSection, "CHECK_ZIP", -1), 1);
    QCOMPARE(m_profile.GetProfileInt(kSection, "CHECK_ORG", -1), 0);
    QVERIFY(!QFile::exists(QDir(target()).filePath("fotos.zip")));
    QVERIFY(!QFile::exists(QDir(target()).filePath("orgpic0.jpg")));
    QVERIFY(QFile::exists(QDir(target()).filePath("tn0.jpg")));
    QCOMPARE(dlg->m_staticKleinCount->text(), QString("1 / 1"));
    QCOMPARE(dlg->m_progressKlein->value(), dlg->m_progressKlein->maximum());
}

void TestKonvertDlg::phpButtonSavesAndOpensThePageDialog()
{
    CKonvertDlg *dlg = open();
    typeInto(dlg->m_editKleinName, "mini");
    QTest::mouseClick(dlg->m_btnPhp, Qt::LeftButton);
    // With no target folder the page dialog doesn't open, but the settings have already been saved
    // by then.
    QCOMPARE(m_prompt.messages(), QStringList {"Kein Zielverzeichnis angegeben."});
    QCOMPARE(m_profile.GetProfileString(kSection, "KLEIN_NAME"), QString("mini"));

    typeInto(dlg->m_editTargetDir, target());
    // The page dialog runs modally: look for it from inside its own event loop, then close it.
    QString opened;
    // The second click doesn't return until the modal dialog is closed, so the timer has to be
    // running before it. It closes whatever modal window it finds, so a wrong dialog fails the
    // class name check instead of hanging the test.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    watcher.start(20);
    QTest::mouseClick(dlg->m_btnPhp, Qt::LeftButton);
    QCOMPARE(opened, QString(CDlgPHP::staticMetaObject.className()));
    QCOMPARE(m_profile.GetProfileString(kSection, "ERG_VERZ"), target());
    // Nothing in the test creates this folder, so the button must have done it.
    QVERIFY(QDir(target()).exists());
}

QTEST_MAIN(TestKonvertDlg)
#include "tst_konvertdlg.moc"
