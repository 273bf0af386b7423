#include "ConversionDialogFixture.h"
#include "MetadataFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEntries.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "convert/ConversionDialog.h"
#include "convert/KindRow.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"
#include "framework/ProgressBar.h"
#include "framework/StatusBar.h"
#include "gallery/GalleryWriter.h"
#include "gallery/PhpDialog.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

const QString kSection = QStringLiteral("KONVERTDLG");
// A refused number names its field and key, in the same words as the `convert` mode.
QString noNumber(const QString &field)
{
    return field + QStringLiteral(": Geben Sie eine positive ganze Zahl ein.");
}

QString outOfRange(const QString &field)
{
    return field + QStringLiteral(": Geben Sie eine ganze Zahl zwischen 0 und 100 ein.");
}

// Replaces the whole text of a field the way a user does (typing over the selection), so that
// the change notifications run.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

// The conversion dialog: its fields, settings, rules and closing, with real widgets.
class TestConversionDialog : public QObject, protected ConversionDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithDefaultsOnEmptySettings();
    void percentFieldSwitchesWidthAndHeight();
    void numberFieldsAreCheckedOnlyWhenRead_data();
    void numberFieldsAreCheckedOnlyWhenRead();
    void qualityOutOfRangeStopsEveryExchange();
    void grossQualityHasNoRange();
    void storedQualityOutOfRangeIsShownOnOpening();
    void firstFailureStopsTheExchange();
    void defaultsLeavePathsAndFileAlone();
    void flagOutsideRangeShowsUntickedAndSavesZero();
    void closingWithoutStartWritesNothing();
    void sourceFolderBecomesTargetUnchanged();
    void opensOverItsOpenerAsItsWindow();

    void fullRunMakesEveryOutput();
    void failedPictureStopsEveryKindWithRedBar();
    void nameLeavingTargetFolderIsRefused();
    void answersThatCallTheRunOff_data();
    void answersThatCallTheRunOff();
    void lateCallOffQuestionIsTakenBackAtTheEnd_data();
    void lateCallOffQuestionIsTakenBackAtTheEnd();
    void statusSaysHowManyFilesWentIntoTheTrash_data();
    void statusSaysHowManyFilesWentIntoTheTrash();
    void orgOffUnticksZipForTheRunOnly();
    void phpButtonSavesAndOpensThePageDialog();
    void progressiveBoxIsLoadedSavedAndUsed();
    void subjectBoxOfTheSquareIsLoadedAndSaved();
    void authorshipBoxIsLoadedSavedAndUsed();
    void htmlGalleryBoxIsLoadedSavedAndUsed();

private:
    ConversionDialog *open(const QString &sourceFolder = QString());
    // Reads the pictures into the list; a name without a file gives an entry that failed to
    // load, as the main dialog keeps it.
    void readPictures(const QStringList &names, const QString &broken = QString());
    void startAndWaitForTheEnd(ConversionDialog *dlg);
    QString target() const { return m_dir.filePath(QStringLiteral("web")); }
    QString source() const { return m_dir.filePath(QStringLiteral("Bilder")); }
};

void TestConversionDialog::init()
{
    setUpDialog();
}

void TestConversionDialog::cleanup()
{
    tearDownDialog();
    QDir(target()).removeRecursively();
    QDir(source()).removeRecursively();
}

ConversionDialog *TestConversionDialog::open(const QString &sourceFolder)
{
    ConversionDialog *dialog = openDialog(sourceFolder.isNull() ? source() : sourceFolder);
    if (dialog)
        dialog->setPageOpener(&PhpDialog::openForTarget); // as the program hands it in
    return dialog;
}

void TestConversionDialog::opensWithDefaultsOnEmptySettings()
{
    ConversionDialog *dlg = open();
    QVERIFY(dlg);
    QVERIFY(m_prompt.messages().isEmpty());
    const QList<QPair<QLineEdit *, QString>> expected = {
            {dlg->row(Kind::Original)->nameEdit(), "orgpic"},
            {dlg->row(Kind::Big)->nameEdit(), "big"},
            {dlg->row(Kind::Big)->numberEdit(KindNumber::Percent), "60"},
            {dlg->row(Kind::Big)->numberEdit(KindNumber::Width), "3000"},
            {dlg->row(Kind::Big)->numberEdit(KindNumber::Height), "1500"},
            {dlg->row(Kind::Big)->numberEdit(KindNumber::Quality), "50"},
            {dlg->row(Kind::Medium)->nameEdit(), "pic"},
            {dlg->row(Kind::Medium)->numberEdit(KindNumber::Width), "1500"},
            {dlg->row(Kind::Medium)->numberEdit(KindNumber::Height), "480"},
            {dlg->row(Kind::Medium)->numberEdit(KindNumber::Quality), "90"},
            {dlg->row(Kind::Small)->nameEdit(), "tn"},
            {dlg->row(Kind::Small)->numberEdit(KindNumber::Width), "160"},
            {dlg->row(Kind::Small)->numberEdit(KindNumber::Height), "90"},
            {dlg->row(Kind::Small)->numberEdit(KindNumber::Quality), "80"},
            {dlg->row(Kind::Square)->nameEdit(), "quad"},
            {dlg->row(Kind::Square)->numberEdit(KindNumber::Width), "100"},
            {dlg->row(Kind::Square)->numberEdit(KindNumber::Height), "100"},
            {dlg->row(Kind::Square)->numberEdit(KindNumber::Quality), "85"},
            {dlg->row(Kind::Archive)->nameEdit(), "fotos.zip"},
            {dlg->zipProgramEdit(), "/usr/bin/7z"},
            {dlg->targetFolderEdit(), ""},
    };
    for (const auto &[edit, text] : expected)
        QCOMPARE(edit->text(), text);
    for (QCheckBox *box : {dlg->row(Kind::Original)->checkBox(), dlg->row(Kind::Big)->checkBox(),
                           dlg->row(Kind::Medium)->checkBox(), dlg->row(Kind::Small)->checkBox(),
                           dlg->row(Kind::Square)->checkBox(), dlg->row(Kind::Archive)->checkBox()})
        QVERIFY(box->isChecked());
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Height)->isEnabled());
    QVERIFY(dlg->row(Kind::Square)->numberEdit(KindNumber::Height)->isReadOnly());
    for (QLabel *counter : {dlg->row(Kind::Original)->counter(), dlg->row(Kind::Big)->counter(),
                            dlg->row(Kind::Medium)->counter(), dlg->row(Kind::Small)->counter(),
                            dlg->row(Kind::Square)->counter(), dlg->row(Kind::Archive)->counter()})
        QVERIFY(counter->text().isEmpty());
    QVERIFY(dlg->statusBar());
    QCOMPARE(dlg->statusBar()->paneCount(), 2);
    // The template's 282 dialog units of height, then the status bar below them.
    QCOMPARE(dlg->height(), 458 + dlg->statusBar()->height());
    QCOMPARE(dlg->statusBar()->geometry().top(), 458);
    QVERIFY(dlg->canClose());
    QCOMPARE(dlg->row(Kind::Big)->numberEdit(KindNumber::Percent)->toolTip(),
             QString("Wenn das Feld Prozent den Wert 0 hat,\nso werden die Werte aus Breite und "
                     "Höhe genommen."));
    QCOMPARE(dlg->startButton()->toolTip(),
             QString("Start der Dateibildung der angekreuzten Dateien"));
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestConversionDialog::percentFieldSwitchesWidthAndHeight()
{
    ConversionDialog *dlg = open();
    QLineEdit *percent = dlg->row(Kind::Big)->numberEdit(KindNumber::Percent);
    typeInto(percent, "0");
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Height)->isEnabled());
    typeInto(percent, "5");
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Height)->isEnabled());

    // Emptied to type anew: no number yet, so the fields stay as they were, and nobody scolds.
    typeInto(percent, "");
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QTest::keyClick(percent, Qt::Key_0);
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    typeInto(percent, "101");
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QVERIFY(m_prompt.messages().isEmpty());

    // Start is where the number is checked.
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QCOMPARE(m_prompt.messages(),
             QStringList {outOfRange("Große Bilder, Prozent (GROSS_PROZENT)")});
    QCOMPARE(dlg->focusWidget(), percent);
}

// Whatever the user types into a number field, on the way to a new value or by mistake, and
// wherever the focus goes next, no message comes before "Start" (or OK) reads the fields.
void TestConversionDialog::numberFieldsAreCheckedOnlyWhenRead_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("field");
    QTest::newRow("percent") << int(Kind::Big) << int(KindNumber::Percent)
                             << "Große Bilder, Prozent (GROSS_PROZENT)";
    QTest::newRow("width") << int(Kind::Medium) << int(KindNumber::Width)
                           << "Mittelgroße Bilder, Breite (MITTEL_BREITE)";
    QTest::newRow("height") << int(Kind::Small) << int(KindNumber::Height)
                            << "Kleine Bilder, Höhe (KLEIN_HOEHE)";
    QTest::newRow("quality") << int(Kind::Square) << int(KindNumber::Quality)
                             << "Quadratische Bilder, Qualität (QUAD_QUALITAET)";
}

void TestConversionDialog::numberFieldsAreCheckedOnlyWhenRead()
{
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QString, field);
    ConversionDialog *dlg = open();
    QLineEdit *edit = dlg->row(Kind(kind))->numberEdit(KindNumber(number));
    edit->setFocus();
    edit->end(false);
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "x");
    // Left for another field, as a user goes on to the next value.
    dlg->row(Kind::Small)->nameEdit()->setFocus();
    QVERIFY2(m_prompt.messages().isEmpty(), qPrintable(m_prompt.messages().join('|')));

    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QCOMPARE(m_prompt.messages(), QStringList {noNumber(field)});
    QCOMPARE(dlg->focusWidget(), edit);
    QVERIFY(dlg->canClose());
}

void TestConversionDialog::qualityOutOfRangeStopsEveryExchange()
{
    ConversionDialog *dlg = open();
    typeInto(dlg->row(Kind::Small)->numberEdit(KindNumber::Quality), "101");
    typeInto(dlg->row(Kind::Big)->numberEdit(KindNumber::Percent), "0");
    QVERIFY(m_prompt.messages().isEmpty());
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());

    dlg->saveSettings();
    QCOMPARE(m_prompt.messages(),
             QStringList {outOfRange("Kleine Bilder, Qualität (KLEIN_QUALITAET)")});
    QCOMPARE(dlg->focusWidget(), dlg->row(Kind::Small)->numberEdit(KindNumber::Quality));
    QVERIFY(!QFile::exists(settingsPath()));
    dlg->confirm();
    QVERIFY(m_dlg);

    m_prompt.clear();
    typeInto(dlg->row(Kind::Small)->numberEdit(KindNumber::Quality), "100");
    dlg->saveSettings();
    QVERIFY(m_prompt.messages().isEmpty());
    QVERIFY(QFile::exists(settingsPath()));
}

void TestConversionDialog::grossQualityHasNoRange()
{
    ConversionDialog *dlg = open();
    typeInto(dlg->row(Kind::Big)->numberEdit(KindNumber::Quality), "150");
    dlg->saveSettings();
    QVERIFY(m_prompt.messages().isEmpty());
    QCOMPARE(m_settingsFile.readInt(kSection, "GROSS_QUALITAET", -1), 150);
    QCOMPARE(m_settingsFile.readInt(kSection, "CHECK_ZIP", -1), 1);
    QCOMPARE(m_settingsFile.readString(kSection, "ZIP_PROG"), QString("/usr/bin/7z"));
}

void TestConversionDialog::storedQualityOutOfRangeIsShownOnOpening()
{
    m_settingsFile.writeInt(kSection, "MITTEL_QUALITAET", 150);
    ConversionDialog *dlg = open();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QCOMPARE(m_prompt.messages(),
             QStringList {outOfRange("Mittelgroße Bilder, Qualität (MITTEL_QUALITAET)")});
    QCOMPARE(dlg->row(Kind::Medium)->numberEdit(KindNumber::Quality)->text(), QString("150"));
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Height)->isEnabled());
}

// What came before the failing field is read; nothing after it.
void TestConversionDialog::firstFailureStopsTheExchange()
{
    ConversionDialog *dlg = open();
    typeInto(dlg->row(Kind::Original)->nameEdit(), "orig");
    typeInto(dlg->row(Kind::Medium)->numberEdit(KindNumber::Height), "hoch");
    typeInto(dlg->row(Kind::Small)->nameEdit(), "klein");
    dlg->saveSettings();
    QCOMPARE(m_prompt.messages(),
             QStringList {noNumber("Mittelgroße Bilder, Höhe (MITTEL_HOEHE)")});
    QCOMPARE(dlg->fields()[Kind::Original].name, QString("orig"));
    QCOMPARE(dlg->fields()[Kind::Small].name, QString("tn"));
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestConversionDialog::defaultsLeavePathsAndFileAlone()
{
    m_settingsFile.writeString(kSection, "ERG_VERZ", "/srv/web");
    m_settingsFile.writeString(kSection, "ZIP_PROG", "/opt/7z");
    m_settingsFile.writeInt(kSection, "CHECK_QUAD", 0);
    const QByteArray before = TestFiles::read(settingsPath());
    ConversionDialog *dlg = open();
    QVERIFY(!dlg->row(Kind::Square)->checkBox()->isChecked());
    typeInto(dlg->row(Kind::Small)->nameEdit(), "mini");
    typeInto(dlg->row(Kind::Medium)->numberEdit(KindNumber::Width), "7");
    typeInto(dlg->row(Kind::Big)->numberEdit(KindNumber::Percent), "0");
    typeInto(dlg->targetFolderEdit(), "/srv/other");
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());

    QTest::mouseClick(dlg->defaultsButton(), Qt::LeftButton);
    QCOMPARE(dlg->row(Kind::Small)->nameEdit()->text(), QString("tn"));
    QCOMPARE(dlg->row(Kind::Medium)->numberEdit(KindNumber::Width)->text(), QString("1500"));
    QCOMPARE(dlg->row(Kind::Big)->numberEdit(KindNumber::Percent)->text(), QString("60"));
    QVERIFY(dlg->row(Kind::Square)->checkBox()->isChecked());
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled());
    QCOMPARE(dlg->targetFolderEdit()->text(), QString("/srv/other"));
    QCOMPARE(dlg->zipProgramEdit()->text(), QString("/opt/7z"));
    QCOMPARE(TestFiles::read(settingsPath()), before);
}

void TestConversionDialog::flagOutsideRangeShowsUntickedAndSavesZero()
{
    m_settingsFile.writeInt(kSection, "CHECK_GROSS", 5);
    ConversionDialog *dlg = open();
    QVERIFY(!dlg->row(Kind::Big)->checkBox()->isChecked());
    QVERIFY(dlg->row(Kind::Medium)->checkBox()->isChecked());
    dlg->saveSettings();
    QCOMPARE(m_settingsFile.readInt(kSection, "CHECK_GROSS", -1), 0);
    QCOMPARE(m_settingsFile.readInt(kSection, "CHECK_MITTEL", -1), 1);
}

void TestConversionDialog::closingWithoutStartWritesNothing()
{
    m_settingsFile.writeString(kSection, "KLEIN_NAME", "vorher");
    const QByteArray before = TestFiles::read(settingsPath());
    for (int closeBy = 0; closeBy < 3; ++closeBy) {
        ConversionDialog *dlg = open();
        QCOMPARE(dlg->row(Kind::Small)->nameEdit()->text(), QString("vorher"));
        QVERIFY(!m_main->isEnabled());
        typeInto(dlg->row(Kind::Small)->nameEdit(), "nachher");
        if (closeBy == 0)
            QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
        else if (closeBy == 1)
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            dlg->close();
        QTRY_VERIFY(!m_dlg);
        QVERIFY(m_main->isEnabled());
        QCOMPARE(TestFiles::read(settingsPath()), before);
    }
}

void TestConversionDialog::sourceFolderBecomesTargetUnchanged()
{
    ConversionDialog *dlg = open("/home/Fotos/");
    QTest::mouseClick(dlg->sourceAsTargetButton(), Qt::LeftButton);
    QCOMPARE(dlg->targetFolderEdit()->text(), QString("/home/Fotos/"));
    QVERIFY(dlg->sourceAsTargetButton()->toolTip().contains("( /home/Fotos/ )"));
    QVERIFY(!QFile::exists(settingsPath()));
}

// A window of the opener's, so the window manager keeps it above the opener, gives it no
// task-bar entry and it opens over the opener, not in the middle of the screen.
void TestConversionDialog::opensOverItsOpenerAsItsWindow()
{
    const QRect screen = m_main->screen()->availableGeometry();
    m_main->setGeometry(screen.left(), screen.top() + 40, screen.width() * 3 / 4, 520);
    ConversionDialog *dlg = open();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QCOMPARE(dlg->parentWidget(), m_main);
    QVERIFY(dlg->isWindow());
    QVERIFY(dlg->windowHandle()->transientParent() == m_main->windowHandle());

    // Centred over the opener as far as the screen allows.
    QRect expected(QPoint(), dlg->frameGeometry().size());
    expected.moveCenter(m_main->frameGeometry().center());
    expected.moveLeft(qBound(screen.left(), expected.left(), screen.right() - expected.width()));
    expected.moveTop(qBound(screen.top(), expected.top(), screen.bottom() - expected.height()));
    const QPoint offset = dlg->frameGeometry().topLeft() - expected.topLeft();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, // the centre's rounding
             qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));

    // The opener is locked, this window is not, though it is the opener's.
    QVERIFY(!m_main->isEnabled());
    QVERIFY(dlg->isEnabled());
    typeInto(dlg->row(Kind::Small)->nameEdit(), "mini");
    QCOMPARE(dlg->row(Kind::Small)->nameEdit()->text(), QString("mini"));
    QVERIFY(dlg->row(Kind::Big)->numberEdit(KindNumber::Quality)->isEnabled());
    QVERIFY(!dlg->row(Kind::Big)->numberEdit(KindNumber::Width)->isEnabled()); // percent rule

    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);
    QVERIFY(m_main->isEnabled());
}

void TestConversionDialog::readPictures(const QStringList &names, const QString &broken)
{
    TestPictures::writeJpegs(source(), names);
    QStringList paths;
    for (const QString &name : names)
        paths << QDir(source()).filePath(name == broken ? "fehlt.jpg" : name);
    TestEntries::load(m_images, paths);
}

void TestConversionDialog::startAndWaitForTheEnd(ConversionDialog *dlg)
{
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
}

void TestConversionDialog::fullRunMakesEveryOutput()
{
    if (!QFile::exists("/usr/bin/7z"))
        QSKIP("7-Zip is not installed at /usr/bin/7z");
    readPictures({"a.jpg", "b.jpg", "c.jpg"});
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    ConversionDialog *dlg = open();
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);

    // The run's end reaches the dialog only through its event loop, so this is mid-run.
    QVERIFY(!dlg->canClose());
    QVERIFY(!dlg->startButton()->isEnabled());
    QVERIFY(!dlg->phpButton()->isEnabled());
    // Escape, the close box and "Abbrechen" ask whether to call the run off; the scripted
    // user presses Enter, which is "Nein". Enter in a field does not even ask.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTest::keyClick(dlg->row(Kind::Small)->nameEdit(), Qt::Key_Return);
    dlg->close();
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    QVERIFY(!dlg->isDestroyed());
    QVERIFY(dlg->isVisible());
    QVERIFY(!m_main->isEnabled());
    QCOMPARE(m_prompt.questions().size(), 3);
    for (const ScriptedPrompt::Asked &asked : m_prompt.questions()) {
        QCOMPARE(asked.text, QString("Umwandlung abbrechen?"));
        QCOMPARE(asked.buttons, Prompt::Button::Yes | Prompt::Button::No);
        QCOMPARE(asked.defaultButton, Prompt::Button::No);
    }

    QVERIFY(finished.wait(60000));
    QCOMPARE(m_prompt.questions().size(), 3); // a new target folder: nothing else to ask about
    QVERIFY2(m_prompt.messages().isEmpty(), qPrintable(m_prompt.messages().join('|')));
    for (QLabel *counter : {dlg->row(Kind::Original)->counter(), dlg->row(Kind::Big)->counter(),
                            dlg->row(Kind::Medium)->counter(), dlg->row(Kind::Small)->counter(),
                            dlg->row(Kind::Square)->counter()})
        QCOMPARE(counter->text(), QString("3 / 3"));
    QCOMPARE(dlg->row(Kind::Archive)->counter()->text(), QString("Fertig"));
    for (ProgressBar *bar :
         {dlg->row(Kind::Original)->progress(), dlg->row(Kind::Big)->progress(),
          dlg->row(Kind::Medium)->progress(), dlg->row(Kind::Small)->progress(),
          dlg->row(Kind::Square)->progress(), dlg->row(Kind::Archive)->progress()}) {
        QCOMPARE(bar->state(), ProgressBar::State::Normal);
        QCOMPARE(bar->value(), bar->maximum());
    }
    QStringList expected;
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"})
        for (int i = 0; i < 3; ++i)
            expected << QString("%1%2.jpg").arg(stem).arg(i);
    expected << "fotos.zip";
    expected.sort();
    QCOMPARE(QDir(target()).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(QImage(QDir(target()).filePath("quad1.jpg")).size(), QSize(100, 100));
    QVERIFY(QRegularExpression("^Fertig mit \\d+ Sekunden?$")
                    .match(dlg->statusBar()->paneText(0))
                    .hasMatch());
    QVERIFY(dlg->canClose());
    QVERIFY(dlg->startButton()->isEnabled());
    QVERIFY(dlg->phpButton()->isEnabled());

    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);
    QVERIFY(m_main->isEnabled());
}

void TestConversionDialog::failedPictureStopsEveryKindWithRedBar()
{
    readPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, "c.jpg");
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    ConversionDialog *dlg = open();
    startAndWaitForTheEnd(dlg);

    for (ProgressBar *bar : {dlg->row(Kind::Original)->progress(), dlg->row(Kind::Big)->progress(),
                             dlg->row(Kind::Medium)->progress(), dlg->row(Kind::Small)->progress(),
                             dlg->row(Kind::Square)->progress()}) {
        QCOMPARE(bar->state(), ProgressBar::State::Error);
        QCOMPARE(bar->value(), 2);
    }
    for (QLabel *counter : {dlg->row(Kind::Original)->counter(), dlg->row(Kind::Big)->counter(),
                            dlg->row(Kind::Medium)->counter(), dlg->row(Kind::Small)->counter(),
                            dlg->row(Kind::Square)->counter()})
        QCOMPARE(counter->text(), QString("3 / 5"));
    QCOMPARE(dlg->row(Kind::Archive)->progress()->state(), ProgressBar::State::Error);
    QVERIFY(m_prompt.messages().isEmpty());
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"}) {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFile::exists(QDir(target()).filePath(QString("%1%2.jpg").arg(stem).arg(i))),
                     i < 2);
    }
    QVERIFY(!QFile::exists(QDir(target()).filePath("fotos.zip")));
    QVERIFY(dlg->statusBar()->paneText(0).startsWith("Fertig mit "));

    // The next run sets the bars back to normal before it starts anew.
    m_images.at(2)->loadFromFile(QDir(source()).filePath("c.jpg"));
    startAndWaitForTheEnd(dlg);
    QCOMPARE(dlg->row(Kind::Small)->progress()->state(), ProgressBar::State::Normal);
    QCOMPARE(dlg->row(Kind::Small)->counter()->text(), QString("5 / 5"));
}

void TestConversionDialog::nameLeavingTargetFolderIsRefused()
{
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    const QByteArray before = TestFiles::read(settingsPath());
    ConversionDialog *dlg = open();
    typeInto(dlg->row(Kind::Medium)->nameEdit(), "../pic");
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QCOMPARE(m_prompt.messages().size(), 1);
    QVERIFY(m_prompt.messages().at(0).contains("../pic"));
    QVERIFY(m_prompt.questions().isEmpty());
    QVERIFY(dlg->canClose());
    QVERIFY(dlg->startButton()->isEnabled());
    QCOMPARE(TestFiles::read(settingsPath()), before);
    QVERIFY(!QDir(target()).exists());
}

void TestConversionDialog::answersThatCallTheRunOff_data()
{
    QTest::addColumn<bool>("targetIsSource");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("other folder, Cancel")
            << false << int(Prompt::Button::Cancel)
            << "Sollen diese Dateien in den Papierkorb verschoben werden?";
    QTest::newRow("picture folder, No")
            << true << int(Prompt::Button::No) << "Sollen diese Dateien überschrieben werden?";
}

void TestConversionDialog::answersThatCallTheRunOff()
{
    QFETCH(bool, targetIsSource);
    QFETCH(int, answer);
    QFETCH(QString, question);
    readPictures({"a.jpg", "b.jpg"});
    const QString folder = targetIsSource ? source() : target();
    TestFiles::write(QDir(folder).filePath("alt.txt"));
    const QStringList before = QDir(folder).entryList(QDir::Files);
    ConversionDialog *dlg = open();
    typeInto(dlg->targetFolderEdit(), folder);
    m_prompt.addAnswer(Prompt::Button(answer));
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QCOMPARE(m_prompt.questions().size(), 1);
    QVERIFY(m_prompt.questions().at(0).text.contains(question));
    QVERIFY(m_prompt.questions().at(0).text.contains(
            before.size() == 1 ? QString("steht 1 Datei.")
                               : QString("stehen %1 Dateien.").arg(before.size())));
    QVERIFY(dlg->canClose());
    QVERIFY(dlg->row(Kind::Small)->counter()->text().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    // The settings were saved before the question was asked.
    QCOMPARE(m_settingsFile.readString(kSection, "ERG_VERZ"), folder);
}

// "Abbrechen" asked, and the user answers nothing until the run has ended, or "Ja" only once
// everything is written: the question is gone with the run, and nothing claims a call-off
// that did not happen.
void TestConversionDialog::lateCallOffQuestionIsTakenBackAtTheEnd_data()
{
    QTest::addColumn<bool>("yesOnceWritten");
    QTest::newRow("left open") << false;
    QTest::newRow("Ja once every output is written") << true;
}

void TestConversionDialog::lateCallOffQuestionIsTakenBackAtTheEnd()
{
    QFETCH(bool, yesOnceWritten);
    const QStringList names {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    readPictures(names);
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    QStringList outputs;
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"})
        for (int i = 0; i < names.size(); ++i)
            outputs << QDir(target()).filePath(QString("%1%2.jpg").arg(stem).arg(i));
    const auto everyOutputWritten = [outputs] {
        return std::all_of(outputs.cbegin(), outputs.cend(),
                           [](const QString &path) { return QFile::exists(path); });
    };
    m_prompt.holdOpen(yesOnceWritten ? std::function<bool()>(everyOutputWritten)
                                     : std::function<bool()>([] { return false; }),
                      Prompt::Button::Yes);
    ConversionDialog *dlg = open();
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(!dlg->canClose()); // the run's end can only come through the event loop
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton); // returns once the question is gone

    QCOMPARE(m_prompt.questions().size(), 1);
    QCOMPARE(m_prompt.questions().at(0).text, QString("Umwandlung abbrechen?"));
    if (!yesOnceWritten) {
        QCOMPARE(m_prompt.withdrawn(), QStringList {"Umwandlung abbrechen?"});
        QCOMPARE(finished.size(), 1); // it was the end that closed the question
    }
    QVERIFY(finished.size() == 1 || finished.wait(60000));
    const QString status = dlg->statusBar()->paneText(0);
    QVERIFY2(QRegularExpression("^Fertig mit \\d+ Sekunden?$").match(status).hasMatch(),
             qPrintable(status));
    QVERIFY(everyOutputWritten());
    for (Kind kind : {Kind::Original, Kind::Big, Kind::Medium, Kind::Small, Kind::Square}) {
        QCOMPARE(dlg->row(kind)->counter()->text(), QString("4 / 4"));
        QCOMPARE(dlg->row(kind)->progress()->state(), ProgressBar::State::Normal);
    }
    QVERIFY(dlg->canClose());
    QVERIFY(dlg->startButton()->isEnabled());
    QCOMPARE(m_prompt.questions().size(), 1); // nothing asked again
}

// "Ja" to the target question moves the files into the trash; the status of the run's end
// says how many, one file as one.
void TestConversionDialog::statusSaysHowManyFilesWentIntoTheTrash_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("trashed");
    QTest::newRow("one file") << QStringList {"alt.txt"} << int(Prompt::Button::Yes)
                              << "Darunter auch: alt.txt"
                              << " – 1 Datei in den Papierkorb verschoben.";
    QTest::newRow("the page among three")
            << QStringList {"alt.txt", "tn0.jpg", "m_index.php"} << int(Prompt::Button::Yes)
            << "Darunter auch: m_index.php, alt.txt"
            << " – 3 Dateien in den Papierkorb verschoben.";
    QTest::newRow("kept") << QStringList {"alt.txt", "m_index.php"} << int(Prompt::Button::No)
                          << "Darunter auch: m_index.php, alt.txt" << QString();
}

void TestConversionDialog::statusSaysHowManyFilesWentIntoTheTrash()
{
    QFETCH(QStringList, files);
    QFETCH(int, answer);
    QFETCH(QString, named);
    QFETCH(QString, trashed);
    readPictures({"a.jpg", "b.jpg"});
    for (const QString &name : files)
        TestFiles::write(QDir(target()).filePath(name));
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    ConversionDialog *dlg = open();
    m_prompt.addAnswer(Prompt::Button(answer));
    startAndWaitForTheEnd(dlg);
    QCOMPARE(m_prompt.questions().size(), 1);
    const QString question = m_prompt.questions().at(0).text;
    QVERIFY2(question.endsWith("Sollen diese Dateien in den Papierkorb verschoben werden?\n"
                               + named),
             qPrintable(question));
    const QString status = dlg->statusBar()->paneText(0);
    QVERIFY2(QRegularExpression("^Fertig mit \\d+ Sekunden?" + QRegularExpression::escape(trashed)
                                + "$")
                     .match(status)
                     .hasMatch(),
             qPrintable(status));
    QCOMPARE(QFile::exists(QDir(target()).filePath("alt.txt")), trashed.isEmpty());

    // The next run into the folder, now holding only our outputs or kept files, says its own.
    m_prompt.addAnswer(Prompt::Button::No);
    startAndWaitForTheEnd(dlg);
    QVERIFY2(QRegularExpression("^Fertig mit \\d+ Sekunden?$")
                     .match(dlg->statusBar()->paneText(0))
                     .hasMatch(),
             qPrintable(dlg->statusBar()->paneText(0)));
}

void TestConversionDialog::orgOffUnticksZipForTheRunOnly()
{
    readPictures({"a.jpg"});
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    ConversionDialog *dlg = open();
    QTest::mouseClick(dlg->row(Kind::Original)->checkBox(), Qt::LeftButton);
    QVERIFY(!dlg->row(Kind::Original)->checkBox()->isChecked());
    startAndWaitForTheEnd(dlg);
    QVERIFY(!dlg->row(Kind::Archive)->checkBox()->isChecked());
    QCOMPARE(m_settingsFile.readInt(kSection, "CHECK_ZIP", -1), 1);
    QCOMPARE(m_settingsFile.readInt(kSection, "CHECK_ORG", -1), 0);
    QVERIFY(!QFile::exists(QDir(target()).filePath("fotos.zip")));
    QVERIFY(!QFile::exists(QDir(target()).filePath("orgpic0.jpg")));
    QVERIFY(QFile::exists(QDir(target()).filePath("tn0.jpg")));
    QCOMPARE(dlg->row(Kind::Small)->counter()->text(), QString("1 / 1"));
    QCOMPARE(dlg->row(Kind::Small)->progress()->value(),
             dlg->row(Kind::Small)->progress()->maximum());
}

void TestConversionDialog::phpButtonSavesAndOpensThePageDialog()
{
    ConversionDialog *dlg = open();
    typeInto(dlg->row(Kind::Small)->nameEdit(), "mini");
    QTest::mouseClick(dlg->phpButton(), Qt::LeftButton);
    QCOMPARE(m_prompt.messages(), QStringList {"Kein Zielverzeichnis angegeben."});
    QCOMPARE(m_settingsFile.readString(kSection, "KLEIN_NAME"), QString("mini"));

    typeInto(dlg->targetFolderEdit(), target());
    // The page dialog runs modally: look for it from inside its own event loop, then close it.
    QString opened;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    watcher.start(20);
    QTest::mouseClick(dlg->phpButton(), Qt::LeftButton);
    QCOMPARE(opened, QString(PhpDialog::staticMetaObject.className()));
    QCOMPARE(m_settingsFile.readString(kSection, "ERG_VERZ"), target());
    QVERIFY(QDir(target()).exists());
}

// The box shows the stored key, "Start" saves it and the run codes every JPEG by it.
void TestConversionDialog::progressiveBoxIsLoadedSavedAndUsed()
{
    readPictures({"a.jpg"});
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    m_settingsFile.writeInt(kSection, "PROGRESSIV", 0);
    ConversionDialog *dlg = open();
    QVERIFY(!dlg->progressiveBox()->isChecked());
    QTest::mouseClick(dlg->progressiveBox(), Qt::LeftButton, {},
                      QPoint(6, dlg->progressiveBox()->height() / 2));
    QVERIFY(dlg->progressiveBox()->isChecked());
    startAndWaitForTheEnd(dlg);
    QCOMPARE(m_settingsFile.readInt(kSection, "PROGRESSIV", -1), 1);
    for (const char *output : {"big0.jpg", "pic0.jpg", "tn0.jpg", "quad0.jpg"})
        QCOMPARE(TestPictures::jpegFrameMarker(TestFiles::read(QDir(target()).filePath(output))),
                 0xC2);
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);

    dlg = open();
    QVERIFY(dlg->progressiveBox()->isChecked());
}

// Only the square's row has the box; it shows the stored key, explains itself and "Start"
// saves it.
void TestConversionDialog::subjectBoxOfTheSquareIsLoadedAndSaved()
{
    readPictures({"a.jpg"});
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    m_settingsFile.writeInt(kSection, "QUAD_MOTIV", 1);
    ConversionDialog *dlg = open();
    for (Kind kind : kAllKinds)
        QCOMPARE(dlg->row(kind)->optionBox() != nullptr, kind == Kind::Square);
    QCheckBox *box = dlg->row(Kind::Square)->optionBox();
    QCOMPARE(box->text(), QString("Motiv statt Mitte"));
    QVERIFY(box->toolTip().contains("Motiv"));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!box->isChecked());
    startAndWaitForTheEnd(dlg);
    QCOMPARE(m_settingsFile.readInt(kSection, "QUAD_MOTIV", -1), 0);
    QVERIFY(QFile::exists(QDir(target()).filePath("quad0.jpg")));
}

// The box sits below the rows, above the buttons, wide enough for its text; it shows the
// stored key, explains itself, "Start" saves it and the run carries the photographer.
void TestConversionDialog::authorshipBoxIsLoadedSavedAndUsed()
{
    TestPictures::writeJpegs(source(), {"a.jpg"});
    const QString photo = QDir(source()).filePath("a.jpg");
    TestFiles::write(photo,
                     MetadataFixtures::withTags(TestFiles::read(photo),
                                                {{"Exif.Image.Artist", "Anna Berger"}}));
    auto *entry = new PictureEntry;
    entry->loadFromFile(photo);
    m_images.append(entry);
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    m_settingsFile.writeInt(kSection, "URHEBER", 0);
    ConversionDialog *dlg = open();
    QCheckBox *box = dlg->authorshipBox();
    QCOMPARE(box->text(), QString("Urheberangaben übernehmen"));
    QVERIFY(box->toolTip().contains("Copyright"));
    QVERIFY(box->sizeHint().width() <= box->width());
    QVERIFY(box->geometry().top() > dlg->row(kindsInDialogOrder().back())->geometry().bottom());
    QVERIFY(box->geometry().bottom() < dlg->startButton()->geometry().top());
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(box->isChecked());
    startAndWaitForTheEnd(dlg);
    QCOMPARE(m_settingsFile.readInt(kSection, "URHEBER", -1), 1);
    const QByteArray output = TestFiles::read(QDir(target()).filePath("pic0.jpg"));
    QCOMPARE(MetadataFixtures::tagsOf(output).value("Exif.Image.Artist"), QString("Anna Berger"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);

    dlg = open();
    QVERIFY(dlg->authorshipBox()->isChecked());
}

// Beside "Progressive JPEGs", clear of the buttons; it shows the stored key, explains itself,
// "Start" saves it and the run ends with the gallery the program hands in.
void TestConversionDialog::htmlGalleryBoxIsLoadedSavedAndUsed()
{
    TestPictures::writeJpegs(source(), {"a.jpg", "b.jpg"});
    for (const char *name : {"a.jpg", "b.jpg"}) {
        auto *entry = new PictureEntry;
        entry->loadFromFile(QDir(source()).filePath(name));
        m_images.append(entry);
    }
    m_settingsFile.writeString(kSection, "ERG_VERZ", target());
    m_settingsFile.writeInt(kSection, "CHECK_ZIP", 0);
    m_settingsFile.writeInt(kSection, "HTML_GALERIE", 0);
    ConversionDialog *dlg = open();
    dlg->setEndStep(&GalleryWriter::writeAtRunEnd); // as the program hands it in
    QCheckBox *box = dlg->htmlGalleryBox();
    QCOMPARE(box->text(), QString("HTML-Galerie schreiben"));
    QVERIFY(box->toolTip().contains("index.html"));
    QVERIFY(box->sizeHint().width() <= box->width());
    for (QPushButton *button : dlg->findChildren<QPushButton *>())
        QVERIFY2(!box->geometry().intersects(button->geometry()), qPrintable(button->text()));
    QVERIFY(!box->geometry().intersects(dlg->progressiveBox()->geometry()));
    QVERIFY(dlg->rect().contains(box->geometry()));
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(box->isChecked());
    startAndWaitForTheEnd(dlg);
    QCOMPARE(m_settingsFile.readInt(kSection, "HTML_GALERIE", -1), 1);
    const QByteArray page = TestFiles::read(QDir(target()).filePath("index.html"));
    QCOMPARE(page.count("<li class=\"pw-cell\""), 2);
    QVERIFY(QFileInfo(QDir(target()).filePath("pixwand-galerie.css")).isFile());
    QVERIFY(m_prompt.messages().isEmpty());
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!m_dlg);

    dlg = open();
    QVERIFY(dlg->htmlGalleryBox()->isChecked());
}

QTEST_MAIN(TestConversionDialog)
#include "tst_conversiondialog.moc"
