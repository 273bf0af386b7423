#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "browser/MainWindow.h"
#include "browser/PictureReading.h"
#include "browser/PictureView.h"
#include "canvas/Canvas.h"
#include "files/OrderStore.h"
#include "files/SettingsFile.h"
#include "framework/ParentWindowLock.h"
#include "framework/StatusBar.h"
#include "imaging/PictureEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

// Lets a test look at the window at the moment a message box would appear.
class WatchingPrompt : public ScriptedPrompt
{
public:
    std::function<void()> onShow;
    void show(const QString &text, Icon icon) override
    {
        ScriptedPrompt::show(text, icon);
        if (onShow)
            onShow();
    }
};

const QString section = QStringLiteral("PIXWANDDLG");

// Stands in for the conversion dialog: like it, it holds its opener disabled while it lives.
class FakeConvertDialog : public QWidget
{
public:
    explicit FakeConvertDialog(QWidget *opener)
        : m_openerLock(opener)
    { }

private:
    ParentWindowLock m_openerLock;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartShowsDefaults();
    void keepsMinimumSizeAndCanvasMargins();
    void readsPicturesShowingProgressAndCount();
    void readsPrefixedPicturesInLogicalOrder();
    void emptyFolderGivesNoPictures();
    void unusableFolderIsNamedAndKeepsThePictures_data();
    void unusableFolderIsNamedAndKeepsThePictures();
    void removalUpdatesCountOnly();
    void restoresOrderAndNamesNewPictures();
    void switchingSortingOffClearsMarks();
    void zoomKeysWorkWhereverTheFocusIs_data();
    void zoomKeysWorkWhereverTheFocusIs();
    void settingsOnClose_data();
    void settingsOnClose();
    void enterInAFieldReadsThePictures_data();
    void enterInAFieldReadsThePictures();
    void readingCanBeCalledOff_data();
    void readingCanBeCalledOff();
    void unreadableFilesMakeOneMessage();
    void rightClickOnCanvasOpensOnlyItsMenu();
    void droppedFolderIsRead_data();
    void droppedFolderIsRead();
    void loadsStoredSettings();
    void tooltipsAndAboutEntry();
    void conversionGetsReadFolderAndListAndDisablesWindow();
    void relativeFolderKeepsOrderForCommandLine_data();
    void relativeFolderKeepsOrderForCommandLine();
    void fullViewStepsInListOrderAndReturns_data();
    void fullViewStepsInListOrderAndReturns();
    void fullViewShowsTheDecodedPicture();
    void restoresWindowPlaceOnlyWhereItFits_data();
    void restoresWindowPlaceOnlyWhereItFits();
    void placeKeptOnClosingComesBack_data();
    void placeKeptOnClosingComesBack();
    void ownOutputsAreLeftOutAndNamedOnce();
    void rawPairIsOnePictureAcrossChoices();
    void rawPairsChoiceReadsAndWritesItsKey_data();
    void rawPairsChoiceReadsAndWritesItsKey();

private:
    void createDialog();
    QString pane(int index) const { return m_dlg->statusBar()->paneText(index); }
    template<class T>
    T *child(const char *name) const
    {
        return m_dlg->findChild<T *>(QLatin1String(name));
    }
    void readFolder(const QString &folder);
    bool clickReadAndWait();
    void rightClick(QWidget *widget, QPoint point);

    QTemporaryDir m_dir;
    QSemaphore m_reached; // a reading has come to the file it is held at
    QSemaphore m_proceed; // a reading held at a file goes on
    SettingsFile m_settingsFile;
    WatchingPrompt m_prompt;
    QPointer<MainWindow> m_dlg;
};

void TestMainWindow::init()
{
    QVERIFY(m_dir.isValid());
    m_settingsFile.setPath(m_dir.filePath(QStringLiteral("settings/pixwand.ini")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("settings")));
    m_prompt.clear();
    m_prompt.onShow = nullptr;
}

void TestMainWindow::cleanup()
{
    m_proceed.release(1000); // a reading a failed test held must end, or the window waits
    delete m_dlg.data();
    m_proceed.acquire(m_proceed.available());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TestMainWindow::createDialog()
{
    m_dlg = new MainWindow(m_settingsFile, &m_prompt);
    QVERIFY(m_dlg->createWindow());
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg));
}

void TestMainWindow::readFolder(const QString &folder)
{
    child<QLineEdit>("folderEdit")->setText(folder);
    // A folder that cannot be read is refused at once; the others are read on a thread.
    if (checkPictureFolder(folder))
        QVERIFY(clickReadAndWait());
    else
        QTest::mouseClick(child<QPushButton>("readButton"), Qt::LeftButton);
}

bool TestMainWindow::clickReadAndWait()
{
    QSignalSpy read(m_dlg.data(), &MainWindow::picturesRead);
    QTest::mouseClick(child<QPushButton>("readButton"), Qt::LeftButton);
    return read.wait(20000);
}

void TestMainWindow::firstStartShowsDefaults()
{
    createDialog();
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Pixwand"));
    QCOMPARE(child<QLineEdit>("folderEdit")->text(), QString());
    QCOMPARE(child<QLineEdit>("prefixEdit")->text(), QString());
    QVERIFY(child<QCheckBox>("subfoldersBox")->isChecked());
    QVERIFY(child<QCheckBox>("allowSortBox")->isChecked());
    QVERIFY(child<QCheckBox>("showFileNameBox")->isChecked());
    QLabel *hint = child<QLabel>("hintLabel");
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().startsWith(QStringLiteral("1. Bild markieren.")));
    QVERIFY(m_dlg->canvas()->isSortEnabled());
    QVERIFY(!child<QPushButton>("convertButton")->isEnabled());
    QCOMPARE(pane(0), QString());
    QCOMPARE(pane(1), QString());
    QCOMPARE(m_dlg->size(), QSize(690, 495));
    QVERIFY(!QFileInfo::exists(m_settingsFile.path())); // opening writes nothing
}

void TestMainWindow::keepsMinimumSizeAndCanvasMargins()
{
    createDialog();
    // Small enough for a 1280 x 800 screen at scale 2; every control still within the window
    // and clear of its neighbours.
    QCOMPARE(m_dlg->minimumSize(), QSize(620, 340));
    m_dlg->resize(300, 200);
    QCOMPARE(m_dlg->size(), QSize(620, 340));
    const QList<QWidget *> rows[]
            = {{child<QWidget>("folderEdit")},
               {child<QWidget>("subfoldersBox"), child<QWidget>("prefixEdit")},
               {child<QWidget>("allowSortBox"), child<QWidget>("hintLabel")},
               {child<QWidget>("showFileNameBox"), child<QWidget>("readButton"),
                child<QWidget>("convertButton"), child<QWidget>("closeButton")}};
    for (const QList<QWidget *> &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY2(m_dlg->rect().contains(row.at(i)->geometry()),
                     row.at(i)->objectName().toLatin1());
            if (i > 0)
                QVERIFY(row.at(i - 1)->geometry().right() < row.at(i)->geometry().left());
        }
    }
    QVERIFY(m_dlg->canvas()->height() >= 105); // a whole row of the grid
    m_dlg->resize(900, 700);
    QCOMPARE(m_dlg->size(), QSize(900, 700));
    QCOMPARE(m_dlg->canvas()->geometry(), QRect(QPoint(10, 170), QPoint(889, 679)));
    QCOMPARE(m_dlg->statusBar()->geometry().top(), 700 - StatusBar::Height);
}

void TestMainWindow::readsPicturesShowingProgressAndCount()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    QStringList paths;
    for (int i = 1; i <= 12; ++i) {
        // No picture at all, and not named like one: left out.
        const QString path = folder
                + QStringLiteral("/f%1.%2")
                          .arg(i, 2, 10, QLatin1Char('0'))
                          .arg(i == 9 ? "txt" : "jpg");
        if (i == 5) // a JPEG whose header is cut short
            TestFiles::write(path, TestPictures::jpegBytes(QSize(64, 48)).left(40));
        else if (i == 9)
            TestFiles::write(path, "kein Bild");
        else
            TestPictures::writeBandedJpeg(path);
        paths << path;
    }
    createDialog();
    QString paneAtMessage;
    m_prompt.onShow = [&] { paneAtMessage = pane(0); };

    readFolder(folder);

    // Told once the reading has ended, with the progress of its last file in view: the
    // damaged picture and the file left out, in one message.
    QCOMPARE(m_prompt.messages(),
             QStringList {QStringLiteral("Kann 2 von 12 Dateien nicht öffnen:\n%1\n%2")
                                  .arg(paths.at(4), paths.at(8))});
    QCOMPARE(paneAtMessage, QStringLiteral("%1 (12 von 12)").arg(paths.at(11)));
    QCOMPARE(pane(0), QStringLiteral("%1 (12 von 12)").arg(paths.at(11)));
    QCOMPARE(pane(1), QStringLiteral("11 Bilder"));
    QVERIFY(child<QPushButton>("convertButton")->isEnabled());
    const PictureList &images = m_dlg->pictures();
    QCOMPARE(images.size(), 11);
    QVERIFY(!images.at(4)->hasImage()); // kept in the list without picture
    QCOMPARE(images.at(8)->m_path, paths.at(9)); // the one after the left-out file
    QCOMPARE(images.at(10)->m_path, paths.at(11));
    QVERIFY(m_dlg->canvas()->drawsFileNames());
    // reading saved the settings first
    QCOMPARE(m_settingsFile.readString(section, QStringLiteral("BILDVERZ")), folder);
}

void TestMainWindow::readsPrefixedPicturesInLogicalOrder()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"bild10.jpg", "bild2.jpg", "anderes.jpg", "bild1.jpg"});
    createDialog();
    child<QLineEdit>("prefixEdit")->setText(QStringLiteral("bild"));
    readFolder(folder);
    QStringList names;
    for (int i = 0; i < m_dlg->pictures().size(); ++i)
        names << QFileInfo(m_dlg->pictures().at(i)->m_path).fileName();
    QCOMPARE(names, QStringList({"bild1.jpg", "bild2.jpg", "bild10.jpg"}));
    QCOMPARE(pane(1), QStringLiteral("3 Bilder"));
}

void TestMainWindow::emptyFolderGivesNoPictures()
{
    createDialog();
    QDir().mkpath(m_dir.filePath(QStringLiteral("leer")));
    readFolder(m_dir.filePath(QStringLiteral("leer")));
    QCOMPARE(pane(1), QStringLiteral("0 Bilder"));
    QVERIFY(!child<QPushButton>("convertButton")->isEnabled());
    QVERIFY(m_prompt.messages().isEmpty());
}

// An empty field would read the whole file system; a folder that is not there would show
// "0 Bilder" as if it were empty. Both say what is wrong and leave the pictures as they are.
void TestMainWindow::unusableFolderIsNamedAndKeepsThePictures_data()
{
    QTest::addColumn<QString>("folder"); // relative to the test folder; empty stays empty
    QTest::addColumn<QString>("message");
    QTest::newRow("empty field") << ""
                                 << "Bitte ein Bilderverzeichnis angeben.";
    QTest::newRow("missing") << "fehlt"
                             << "Das Bilderverzeichnis \"@\" gibt es nicht.";
    QTest::newRow("a file") << "fotos/a.jpg"
                            << "\"@\" ist kein Verzeichnis.";
}

void TestMainWindow::unusableFolderIsNamedAndKeepsThePictures()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const QString path = folder.isEmpty() ? folder : m_dir.filePath(folder);
    TestPictures::writeJpegs(m_dir.filePath("fotos"), {"a.jpg", "b.jpg"});
    createDialog();
    readFolder(m_dir.filePath("fotos"));
    QCOMPARE(pane(1), QStringLiteral("2 Bilder"));
    readFolder(path);
    QCOMPARE(m_prompt.messages(), QStringList {message.replace("@", path)});
    QCOMPARE(m_dlg->pictures().size(), 2);
    QVERIFY(child<QPushButton>("convertButton")->isEnabled());
}

void TestMainWindow::removalUpdatesCountOnly()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg"});
    createDialog();
    readFolder(folder);
    Canvas *canvas = m_dlg->canvas();
    for (int left = 1; left >= 0; --left) {
        canvas->setMarkedIndex(0);
        canvas->removeMarked();
        // The removed pictures are counted beside the ones shown.
        QCOMPARE(pane(1),
                 left == 1 ? QStringLiteral("1 von 2 Bildern, 1 entfernt")
                           : QStringLiteral("0 von 2 Bildern, 2 entfernt"));
    }
    QVERIFY(child<QPushButton>("convertButton")->isEnabled()); // left as it was
}

// The order saved after each step comes back with the next reading of the folder, with the
// removed picture left out and the new ones named; the steps of the order menu undo.
void TestMainWindow::restoresOrderAndNamesNewPictures()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
    createDialog();
    readFolder(folder);
    const auto order = [this] {
        QString names;
        for (int i = 0; i < m_dlg->pictures().size(); ++i)
            names += QFileInfo(m_dlg->pictures().at(i)->m_path).baseName();
        return names;
    };
    OrderHistory &history = m_dlg->orderHistory();
    QVERIFY(history.swap(0, 2));
    QVERIFY(history.remove(1));
    QCOMPARE(order(), QStringLiteral("ca"));

    // The order menu names the step it undoes and redoes.
    QMenu *menu = m_dlg->canvas()->orderMenu();
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Rückgängig: Bild entfernen"));
    QVERIFY(!menu->actions().at(1)->isEnabled());
    menu->actions().at(0)->trigger();
    QCOMPARE(order(), QStringLiteral("cba"));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Wiederherstellen: Bild entfernen"));
    menu->actions().at(1)->trigger();

    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY(clickReadAndWait());
    QCOMPARE(order(), QStringLiteral("ca"));
    QCOMPARE(pane(0), QStringLiteral("Reihenfolge vom %1 wiederhergestellt").arg(today));
    QCOMPARE(pane(1), QStringLiteral("2 von 3 Bildern, 1 entfernt"));
    QVERIFY(!history.undo()); // the restore is no step
    // The picture removed before the reading comes back by name, as one step.
    QVERIFY(history.bringBackRemoved());
    QCOMPARE(order(), QStringLiteral("bca"));
    QCOMPARE(pane(1), QStringLiteral("3 Bilder"));
    QVERIFY(history.undo());
    QCOMPARE(pane(1), QStringLiteral("2 von 3 Bildern, 1 entfernt"));

    TestPictures::writeJpegs(folder, {"0.jpg", "d.jpg"});
    QVERIFY(clickReadAndWait());
    QCOMPARE(order(), QStringLiteral("0cad"));
    QCOMPARE(pane(0),
             QStringLiteral("Reihenfolge vom %1 wiederhergestellt, 2 neue Bilder eingefügt")
                     .arg(today));
    QVERIFY(history.resetOrder()); // the order of the reading, without the removed picture
    QCOMPARE(order(), QStringLiteral("0acd"));

    // A damaged order file is named once and the reading order shown.
    const OrderStore store(folder, child<QCheckBox>("subfoldersBox")->isChecked(), QString());
    TestFiles::write(store.filePath(), "{\"format\":");
    QVERIFY(clickReadAndWait());
    QCOMPARE(order(), QStringLiteral("0abcd"));
    QVERIFY2(pane(0).contains(QStringLiteral("nicht verwendet")), qPrintable(pane(0)));
    QVERIFY(m_prompt.messages().isEmpty());
    // Nothing was written into the picture folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             5);
}

void TestMainWindow::zoomKeysWorkWhereverTheFocusIs_data()
{
    // The widget with the focus (none: as the reading left it, without a click on the grid);
    // P, M and 0 Ctrl with Plus, Minus and 0; the index of the cell size after each.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("after reading") << QString() << "PPM0" << QList<int> {1, 2, 1, 0};
    QTest::newRow("in the folder field") << "folderEdit"
                                         << "PPM" << QList<int> {1, 2, 1};
    QTest::newRow("in the prefix field") << "prefixEdit"
                                         << "P0" << QList<int> {1, 0};
    QTest::newRow("on a check box") << "allowSortBox"
                                    << "PM" << QList<int> {1, 0};
}

void TestMainWindow::zoomKeysWorkWhereverTheFocusIs()
{
    QFETCH(QString, focused);
    QFETCH(QString, keys);
    QFETCH(QList<int>, sizes);
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg"});
    createDialog();
    readFolder(folder);
    QVERIFY(QTest::qWaitForWindowActive(m_dlg));
    QWidget *target
            = focused.isEmpty() ? QApplication::focusWidget() : child<QWidget>(qPrintable(focused));
    QVERIFY(target);
    target->setFocus();
    QVERIFY(!m_dlg->canvas()->hasFocus());
    for (int k = 0; k < keys.size(); ++k) {
        const Qt::Key key = keys.at(k) == u'P' ? Qt::Key_Plus
                : keys.at(k) == u'M'           ? Qt::Key_Minus
                                               : Qt::Key_0;
        QTest::keyClick(target, key, Qt::ControlModifier);
        QCOMPARE(m_dlg->canvas()->cellSize(), Canvas::cellSizes().at(sizes.at(k)));
    }
    QCOMPARE(QApplication::focusWidget(), target); // the keys took no focus
}

void TestMainWindow::switchingSortingOffClearsMarks()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
    createDialog();
    readFolder(folder);
    Canvas *canvas = m_dlg->canvas();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      canvas->cellRect(1).center());
    QCOMPARE(canvas->markedIndex(), 1);

    QCheckBox *allowSort = child<QCheckBox>("allowSortBox");
    QTest::mouseClick(allowSort, Qt::LeftButton);
    QVERIFY(!allowSort->isChecked());
    QVERIFY(!child<QLabel>("hintLabel")->isVisible());
    QVERIFY(!canvas->isSortEnabled());
    QCOMPARE(canvas->markedIndex(), -1);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      canvas->cellRect(2).center());
    QCOMPARE(canvas->markedIndex(), -1);

    QTest::mouseClick(allowSort, Qt::LeftButton);
    QVERIFY(child<QLabel>("hintLabel")->isVisible());
    QVERIFY(canvas->isSortEnabled());
    QCOMPARE(canvas->markedIndex(), -1);
}

void TestMainWindow::settingsOnClose_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Fenster schließen") << "button";
    QTest::newRow("close box") << "close";
}

void TestMainWindow::settingsOnClose()
{
    QFETCH(QString, way);
    createDialog();
    child<QLineEdit>("folderEdit")->setText(QStringLiteral("/bilder/urlaub"));
    QLineEdit *prefix = child<QLineEdit>("prefixEdit");
    prefix->setText(QStringLiteral("IMG"));
    child<QCheckBox>("subfoldersBox")->setChecked(false);
    prefix->setFocus();

    if (way == QLatin1String("escape"))
        QTest::keyClick(prefix, Qt::Key_Escape);
    else if (way == QLatin1String("button"))
        QTest::mouseClick(child<QPushButton>("closeButton"), Qt::LeftButton);
    else
        m_dlg->close();
    const QRect place = m_dlg->geometry();
    QTRY_VERIFY(m_dlg.isNull());
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_X", -1), place.x());
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_Y", -1), place.y());
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_BREITE", -1), place.width());
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_HOEHE", -1), place.height());
    QCOMPARE(m_settingsFile.readString(section, "BILDVERZ"), QStringLiteral("/bilder/urlaub"));
    QCOMPARE(m_settingsFile.readInt(section, "SUBVERZ", -1), 0);
    QCOMPARE(m_settingsFile.readInt(section, "CHECKSORT", -1), 1);
    QCOMPARE(m_settingsFile.readString(section, "PREFIX"), QStringLiteral("IMG"));
    QCOMPARE(m_settingsFile.readInt(section, "SHOW_DATEINAME", -1), 1);
    QStringList keys;
    for (const QByteArray &line : TestFiles::read(m_settingsFile.path()).split('\n')) {
        if (line.contains('='))
            keys << QString::fromLatin1(line.left(line.indexOf('=')));
    }
    QCOMPARE(keys,
             QStringList({"BILDVERZ", "SUBVERZ", "CHECKSORT", "PREFIX", "SHOW_DATEINAME",
                          "FENSTER_X", "FENSTER_Y", "FENSTER_BREITE", "FENSTER_HOEHE",
                          "FENSTER_SKALA", "FENSTER_MAXIMIERT", "FENSTER_RAHMEN", "RAW_PAARE"}));
}

void TestMainWindow::loadsStoredSettings()
{
    m_settingsFile.writeString(section, "BILDVERZ", "/fotos");
    m_settingsFile.writeInt(section, "SUBVERZ", 0);
    m_settingsFile.writeInt(section, "CHECKSORT", 0);
    m_settingsFile.writeString(section, "PREFIX", "DSC");
    m_settingsFile.writeInt(section, "SHOW_DATEINAME", 0);
    createDialog();
    QCOMPARE(child<QLineEdit>("folderEdit")->text(), QStringLiteral("/fotos"));
    QVERIFY(!child<QCheckBox>("subfoldersBox")->isChecked());
    QVERIFY(!child<QCheckBox>("allowSortBox")->isChecked());
    QVERIFY(!child<QLabel>("hintLabel")->isVisible());
    QVERIFY(!m_dlg->canvas()->isSortEnabled());
    QCOMPARE(child<QLineEdit>("prefixEdit")->text(), QStringLiteral("DSC"));
    QVERIFY(!child<QCheckBox>("showFileNameBox")->isChecked());
}

void TestMainWindow::tooltipsAndAboutEntry()
{
    createDialog();
    QCOMPARE(child<QLineEdit>("prefixEdit")->toolTip(),
             QStringLiteral("Wenn nicht leer, so werden die Dateien logisch sortiert\nD.h. Die "
                            "Zahlen im Dateinamen werden in der richtigen Reihenfolge "
                            "einsortiert"));
    QCOMPARE(child<QLineEdit>("folderEdit")->toolTip(), QStringLiteral("Hier stehen die Bilder"));
    QVERIFY(!child<QCheckBox>("allowSortBox")->toolTip().isEmpty());
    QVERIFY(!child<QPushButton>("convertButton")->toolTip().isEmpty());
    QVERIFY(!child<QCheckBox>("showFileNameBox")->toolTip().isEmpty());

    const QList<QAction *> entries = m_dlg->systemMenu()->actions();
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.at(0)->isSeparator());
    QCOMPARE(entries.at(1)->text(), QStringLiteral("&Info über Pixwand..."));
    QCOMPARE(entries.at(1)->shortcut(), QKeySequence(Qt::Key_F1));
}

// The folder the pictures were read from, whatever the field says by now.
void TestMainWindow::conversionGetsReadFolderAndListAndDisablesWindow()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg"});
    createDialog();
    readFolder(folder);
    child<QLineEdit>("folderEdit")->setText(QStringLiteral("/anderswo"));

    QString handedFolder;
    PictureList *handedList = nullptr;
    MainWindow *handedParent = nullptr;
    QPointer<QWidget> convertDlg;
    m_dlg->setConvertDialogFactory([&](const QString &dir, MainWindow *parent, PictureList *list) {
        handedFolder = dir;
        handedList = list;
        handedParent = parent;
        convertDlg = new FakeConvertDialog(parent);
        return convertDlg.data();
    });
    QTest::mouseClick(child<QPushButton>("convertButton"), Qt::LeftButton);

    QCOMPARE(handedFolder, QFileInfo(folder).canonicalFilePath());
    QCOMPARE(handedList, &m_dlg->pictures());
    QCOMPARE(m_dlg->canvas()->pictures(), handedList); // the list the user ordered
    QCOMPARE(handedParent, m_dlg.data());
    QVERIFY(!m_dlg->isEnabled());
    QVERIFY(!m_dlg->close()); // cannot be closed meanwhile
    delete convertDlg.data();
    QVERIFY(m_dlg->isEnabled());
}

// A folder typed relative to where the program was started is read, keyed and saved as the
// folder itself: the command line restores the order the window saved, whichever way it is
// given the folder.
void TestMainWindow::relativeFolderKeepsOrderForCommandLine_data()
{
    QTest::addColumn<QString>("given"); // to the command line; relative to the test folder
    QTest::newRow("absolute") << "@/fotos";
    QTest::newRow("relative, as typed") << "fotos";
    QTest::newRow("through a link") << "@/verweis";
}

void TestMainWindow::relativeFolderKeepsOrderForCommandLine()
{
    QFETCH(QString, given);
    const QString state = m_dir.filePath(QStringLiteral("state"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    // Of four sizes, so that the copies a conversion makes tell which picture they are.
    QDir().mkpath(folder);
    int width = 40;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        TestPictures::makePicture(QDir(folder).filePath(QLatin1String(name)), QSize(width++, 30));
    QVERIFY(QFile::link(folder, m_dir.filePath(QStringLiteral("verweis"))));
    const QString started = QDir::currentPath();
    const auto goBack = qScopeGuard([&] { QDir::setCurrent(started); });
    QVERIFY(QDir::setCurrent(m_dir.path()));
    createDialog();
    QVERIFY(child<QCheckBox>("subfoldersBox")->isChecked()); // as the command line is told
    readFolder(QStringLiteral("fotos"));
    QCOMPARE(pane(1), QStringLiteral("4 Bilder"));
    QVERIFY(m_dlg->orderHistory().swap(0, 3));
    QVERIFY(m_dlg->orderHistory().remove(1));

    QProcess list;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    list.setProcessEnvironment(environment);
    list.setWorkingDirectory(m_dir.path());
    list.start(TestFiles::pixwandBinary(),
               {"list", "--order", "saved", "--subfolders", given.replace(u'@', m_dir.path())});
    QVERIFY(list.waitForFinished());
    const QString err = QString::fromUtf8(list.readAllStandardError());
    QVERIFY2(list.exitCode() == 0, qPrintable(err));
    QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             QStringList({folder + QStringLiteral("/d.jpg"), folder + QStringLiteral("/c.jpg"),
                          folder + QStringLiteral("/a.jpg")}));
    QVERIFY2(err.contains(QStringLiteral("0 neue, 0 fehlende, 1 entfernte")), qPrintable(err));

    // The conversion numbers its outputs in that order too: only the copies, byte for byte.
    const QString settings = m_dir.filePath(QStringLiteral("convert.ini"));
    TestFiles::write(settings, "[KONVERTDLG]\r\n");
    const QString target = m_dir.filePath(QStringLiteral("web"));
    QProcess convert;
    convert.setProcessEnvironment(environment);
    convert.setWorkingDirectory(m_dir.path());
    QStringList arguments {"convert", "--order", "saved", "--subfolders"};
    arguments << "--settings" << settings << "--target" << target << "--set"
              << "CHECK_ORG=1";
    for (const char *kind : {"GROSS", "MITTEL", "KLEIN", "QUAD", "ZIP"})
        arguments << QStringLiteral("--set") << QStringLiteral("CHECK_%1=0").arg(kind);
    convert.start(TestFiles::pixwandBinary(), arguments << given);
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
    const QStringList kept {"d.jpg", "c.jpg", "a.jpg"};
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(TestFiles::read(QStringLiteral("%1/orgpic%2.jpg").arg(target).arg(i)),
                 TestFiles::read(QDir(folder).filePath(kept.at(i))));
    QVERIFY(!QFile::exists(target + QStringLiteral("/orgpic3.jpg")));
}

// The window has nothing to confirm: Enter after typing a folder or a prefix reads, and the
// program goes on.
void TestMainWindow::enterInAFieldReadsThePictures_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the folder field") << "folderEdit" << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad in the folder field") << "folderEdit" << int(Qt::Key_Enter);
    QTest::newRow("Return in the prefix field") << "prefixEdit" << int(Qt::Key_Return);
}

void TestMainWindow::enterInAFieldReadsThePictures()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"bild2.jpg", "bild1.jpg", "anderes.jpg"});
    createDialog();
    child<QLineEdit>("folderEdit")->setText(folder);
    child<QLineEdit>("prefixEdit")->setText(QStringLiteral("bild"));
    QLineEdit *edit = child<QLineEdit>(qPrintable(field));
    edit->setFocus();
    QSignalSpy read(m_dlg.data(), &MainWindow::picturesRead);

    QTest::keyClick(edit, Qt::Key(key));

    QVERIFY(read.wait(20000));
    QVERIFY(!m_dlg.isNull());
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(pane(1), QStringLiteral("2 Bilder"));
    QCOMPARE(m_settingsFile.readString(section, "BILDVERZ"), folder);
    QCOMPARE(m_settingsFile.readString(section, "PREFIX"), QStringLiteral("bild"));
}

// A reading of a big tree shows its progress while the window stays usable, and the user can
// call it off; the pictures read until then are kept.
void TestMainWindow::readingCanBeCalledOff_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Einlesen abbrechen") << "button";
    QTest::newRow("close box: stops, then closes") << "close";
}

void TestMainWindow::readingCanBeCalledOff()
{
    QFETCH(QString, way);
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("f%1.jpg").arg(i);
    const QStringList paths = TestPictures::writeJpegs(folder, names);
    createDialog();
    child<QLineEdit>("folderEdit")->setText(folder);
    m_dlg->readingJob().setBeforeEachFile([this](int index) {
        if (index == 3) {
            m_reached.release();
            m_proceed.acquire();
        }
    });
    QSignalSpy read(m_dlg.data(), &MainWindow::picturesRead);
    QPushButton *readButton = child<QPushButton>("readButton");
    QTest::mouseClick(readButton, Qt::LeftButton);
    QVERIFY(m_reached.tryAcquire(1, 20000));

    QCOMPARE(readButton->text(), QStringLiteral("Einlesen abbrechen"));
    QVERIFY(readButton->isEnabled());
    QVERIFY(!child<QPushButton>("convertButton")->isEnabled());
    QVERIFY(!m_dlg->rawPairsBox()->isEnabled()); // its change would read again
    // The window paints and takes input meanwhile: the progress arrives in the status bar.
    // (Which of the first three files it names depends on the machine's speed.)
    QTRY_VERIFY(QRegularExpression(QStringLiteral("^%1/f[012]\\.jpg \\([123] von 10\\)$")
                                           .arg(QRegularExpression::escape(folder)))
                        .match(pane(0))
                        .hasMatch());

    if (way == QLatin1String("escape"))
        QTest::keyClick(readButton, Qt::Key_Escape);
    else if (way == QLatin1String("button"))
        QTest::mouseClick(readButton, Qt::LeftButton);
    else
        QVERIFY(!m_dlg->close()); // not at once: the reading ends first
    m_proceed.release();

    if (way == QLatin1String("close")) {
        QTRY_VERIFY_WITH_TIMEOUT(m_dlg.isNull(), 20000);
        QCOMPARE(m_settingsFile.readString(section, "BILDVERZ"), folder);
        QVERIFY(m_prompt.messages().isEmpty());
        return;
    }
    QVERIFY(read.wait(20000));
    QVERIFY(!m_dlg.isNull()); // Escape called off the reading, not the window
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(pane(0), QStringLiteral("Einlesen abgebrochen nach 3 von 10 Dateien"));
    QCOMPARE(pane(1), QStringLiteral("3 Bilder"));
    QCOMPARE(readButton->text(), QStringLiteral("Bilder Einlesen"));
    QVERIFY(child<QPushButton>("convertButton")->isEnabled());
    QVERIFY(m_dlg->rawPairsBox()->isEnabled());
    QCOMPARE(m_dlg->pictures().at(2)->m_path, paths.at(2));
    QVERIFY(m_prompt.messages().isEmpty());
}

// The first start reads "/" if the user lets it: one box a file would make that endless.
void TestMainWindow::unreadableFilesMakeOneMessage()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg"});
    for (int i = 0; i < 25; ++i)
        TestFiles::write(folder + QStringLiteral("/x%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                         "kein Bild");
    createDialog();
    readFolder(folder);
    QCOMPARE(m_prompt.messages().size(), 1);
    const QStringList lines = m_prompt.messages().first().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("Kann 25 von 26 Dateien nicht öffnen:"));
    QCOMPARE(lines.at(1), folder + QStringLiteral("/x00.txt"));
    QCOMPARE(lines.last(), QStringLiteral("... und 5 weitere."));
    QCOMPARE(pane(1), QStringLiteral("1 Bild")); // no picture at all: named, and left out
}

void TestMainWindow::rightClickOnCanvasOpensOnlyItsMenu()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
    createDialog();
    readFolder(folder);
    Canvas *canvas = m_dlg->canvas();
    QWidget *viewport = canvas->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, canvas->cellRect(0).center());
    QCOMPARE(canvas->markedIndex(), 0);

    rightClick(viewport, canvas->cellRect(1).center());
    QTRY_VERIFY(canvas->contextMenu()->isVisible());
    QVERIFY(!m_dlg->systemMenu()->isVisible());
    canvas->contextMenu()->hide();

    // Nor on a spot of the canvas without a picture.
    rightClick(viewport, QPoint(400, 50));
    QVERIFY(!m_dlg->systemMenu()->isVisible());
    QVERIFY(!canvas->contextMenu()->isVisible());

    // A free spot of the window still has the window's menu.
    const QPoint freeSpot(4, canvas->y() - 4);
    QCOMPARE(m_dlg->childAt(freeSpot), nullptr);
    rightClick(m_dlg, freeSpot);
    QTRY_VERIFY(m_dlg->systemMenu()->isVisible());
    m_dlg->systemMenu()->hide();
}

void TestMainWindow::rightClick(QWidget *widget, QPoint point)
{
    // As the window system does it: the press, then the context-menu event, which goes up
    // to the parents until one takes it.
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &menu);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, point);
}

void TestMainWindow::droppedFolderIsRead_data()
{
    QTest::addColumn<QString>("dropped"); // relative to the test folder, or a URL
    QTest::addColumn<bool>("read");
    QTest::newRow("a folder") << "fotos" << true;
    QTest::newRow("a picture stands for its folder") << "fotos/b.jpg" << true;
    QTest::newRow("a web address") << "https://example.org/fotos/" << false;
    QTest::newRow("a file that is not there") << "fotos/fehlt.jpg" << false;
}

void TestMainWindow::droppedFolderIsRead()
{
    QFETCH(QString, dropped);
    QFETCH(bool, read);
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg"});
    createDialog();
    QMimeData data;
    data.setUrls({dropped.contains(u':') ? QUrl(dropped)
                                         : QUrl::fromLocalFile(m_dir.filePath(dropped))});
    data.setText(data.urls().first().toString()); // as file managers offer it too
    const QPoint point = m_dlg->canvas()->geometry().center();

    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dlg, &enter);
    QCOMPARE(enter.isAccepted(), read);
    if (!read) {
        QCOMPARE(child<QLineEdit>("folderEdit")->text(), QString());
        return;
    }
    QSignalSpy picturesRead(m_dlg.data(), &MainWindow::picturesRead);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dlg, &drop);
    QVERIFY(picturesRead.wait(20000));
    QCOMPARE(child<QLineEdit>("folderEdit")->text(), folder);
    QCOMPARE(pane(1), QStringLiteral("2 Bilder"));
}

void TestMainWindow::fullViewStepsInListOrderAndReturns_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("opened"); // the picture the way opens
    QTest::newRow("double click") << QStringLiteral("double click") << 1;
    QTest::newRow("space, first in view") << QStringLiteral("space") << 0;
    QTest::newRow("far down the list") << QStringLiteral("signal") << 36;
}

void TestMainWindow::fullViewStepsInListOrderAndReturns()
{
    QFETCH(QString, way);
    QFETCH(int, opened);
    QStringList names;
    for (int i = 0; i < 38; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    TestPictures::writeJpegs(m_dir.filePath(QStringLiteral("fotos")), names);
    createDialog();
    readFolder(m_dir.filePath(QStringLiteral("fotos")));
    PictureList &pictures = m_dlg->pictures();
    QCOMPARE(pictures.size(), 38);
    // The view follows the order the user gave, not the names.
    QVERIFY(pictures.moveTo(37, 0));
    Canvas *canvas = m_dlg->canvas();
    PictureView *view = m_dlg->pictureView();
    QVERIFY(view->isHidden());
    auto nameAt = [&](int index) { return QFileInfo(pictures.at(index)->m_path).fileName(); };

    if (way == QLatin1String("double click"))
        QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {},
                           canvas->cellRect(opened).center());
    else if (way == QLatin1String("space")) {
        // Space is a shortcut of the grid: it needs the focus in an active window.
        m_dlg->activateWindow();
        canvas->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg));
        QTest::keyClick(canvas, Qt::Key_Space);
    } else
        Q_EMIT canvas->activated(opened);
    QVERIFY(view->isVisible());
    QCOMPARE(view->geometry(), m_dlg->rect());
    QCOMPARE(view->index(), opened);
    QCOMPARE(view->caption(),
             QStringLiteral("%1   Nr. %2 · %3 von 38   %4 × %5")
                     .arg(nameAt(opened))
                     .arg(opened)
                     .arg(opened + 1)
                     .arg(pictures.at(opened)->size().width())
                     .arg(pictures.at(opened)->size().height()));
    QCOMPARE(canvas->markedIndex(), -1); // a double click marks nothing

    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->index(), opened + 1);
    QVERIFY(view->caption().startsWith(nameAt(opened + 1)));
    QVERIFY(view->caption().contains(
            QStringLiteral("   Nr. %1 · %2 von 38   ").arg(opened + 1).arg(opened + 2)));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->index(), qMax(0, opened - 1));
    // The ends stop the stepping.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->index(), 37);
    QVERIFY(view->caption().contains(QStringLiteral("   Nr. 37 · 38 von 38   ")));
    QVERIFY(view->caption().startsWith(nameAt(37)));
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->index(), 0);
    QVERIFY(view->caption().startsWith(QStringLiteral("p37.jpg")));
    // The wheel steps too, down to the next.
    QWheelEvent down(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &down);
    QCOMPARE(view->index(), 1);
    for (int i = 1; i < opened; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    const int last = qMax(1, opened);

    // Escape goes back to the grid with that picture in view; the window stays.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(view->isHidden());
    QVERIFY(!m_dlg.isNull() && m_dlg->isVisible());
    QVERIFY(canvas->viewport()->rect().contains(canvas->cellRect(last)));
    // The grid has Escape again: it closes the window as before.
    QTest::keyClick(canvas, Qt::Key_Escape);
    QTRY_VERIFY(m_dlg.isNull());
}

void TestMainWindow::fullViewShowsTheDecodedPicture()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    QDir().mkpath(folder);
    // Stored on its side with EXIF 6: the view shows it upright, landscape as it was taken.
    TestPictures::writeJpeg(folder + QStringLiteral("/a.jpg"), QSize(1600, 1200), 6);
    createDialog();
    readFolder(folder);
    PictureView *view = m_dlg->pictureView();
    QSignalSpy decoded(view, &PictureView::pictureDecoded);
    Q_EMIT m_dlg->canvas()->activated(0);
    QVERIFY(decoded.wait(10000));
    QVERIFY(view->showsDecodedPicture());
    const QImage shown = view->shownImage();
    const QSize screen = view->screen()->size() * view->devicePixelRatio();
    QVERIFY(shown.width() <= screen.width() && shown.height() <= screen.height());
    QVERIFY(shown.width() > shown.height());
    QVERIFY(view->caption().endsWith(QStringLiteral("1600 × 1200")));
    using namespace TestPictures;
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(shown, q), quadrantColor(q), 40));
    // Ctrl+R turns the picture shown a quarter to the right at once, a step of the order that
    // the undo takes back.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(view->caption().endsWith(QStringLiteral("1200 × 1600")));
    const QImage turned = view->grab().toImage();
    const QRect middle(turned.rect().center() - QPoint(40, 40), QSize(80, 80));
    const QImage centre = turned.copy(middle);
    QVERIFY(isNear(sample(centre, Quadrant::TopLeft), quadrantColor(Quadrant::BottomLeft), 40));
    QVERIFY(isNear(sample(centre, Quadrant::TopRight), quadrantColor(Quadrant::TopLeft), 40));
    QVERIFY(m_dlg->orderHistory().undo());
    QVERIFY(view->caption().endsWith(QStringLiteral("1600 × 1200")));
    // A second double click goes back.
    QTest::mouseDClick(view, Qt::LeftButton, {}, view->rect().center());
    QVERIFY(view->isHidden());
}

void TestMainWindow::restoresWindowPlaceOnlyWhereItFits_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int percent = qRound(QGuiApplication::primaryScreen()->devicePixelRatio() * 100);
    const QString scale = QString::number(percent);
    const QString otherScale = QString::number(percent + 100);
    const QString frame = QStringLiteral("1,20,1,5");
    const QRect fits(screen.topLeft() + QPoint(20, 30), QSize(700, 500));
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QString>("savedScale"); // empty: kept before the scale was kept
    QTest::addColumn<QString>("savedFrame");
    QTest::addColumn<bool>("savedMaximized");
    QTest::addColumn<bool>("restored");
    QTest::newRow("fits") << fits << QString() << QString() << false << true;
    QTest::newRow("fits at this scale") << fits << scale << frame << false << true;
    QTest::newRow("fits, maximised") << fits << scale << frame << true << true;
    QTest::newRow("kept at another scale") << fits << otherScale << frame << false << false;
    QTest::newRow("title bar above the screen")
            << QRect(screen.topLeft() + QPoint(20, 5), QSize(700, 500)) << scale << frame << false
            << false;
    QTest::newRow("off every screen")
            << QRect(screen.bottomRight() + QPoint(100, 100), QSize(700, 500)) << QString()
            << QString() << false << false;
    QTest::newRow("partly off") << QRect(screen.right() - 300, 10, 700, 500) << QString()
                                << QString() << false << false;
    QTest::newRow("too big") << QRect(screen.topLeft(), screen.size() + QSize(200, 100))
                             << QString() << QString() << false << false;
}

void TestMainWindow::restoresWindowPlaceOnlyWhereItFits()
{
    QFETCH(QRect, saved);
    QFETCH(QString, savedScale);
    QFETCH(QString, savedFrame);
    QFETCH(bool, savedMaximized);
    QFETCH(bool, restored);
    m_settingsFile.writeInt(section, QStringLiteral("FENSTER_X"), saved.x());
    m_settingsFile.writeInt(section, QStringLiteral("FENSTER_Y"), saved.y());
    m_settingsFile.writeInt(section, QStringLiteral("FENSTER_BREITE"), saved.width());
    m_settingsFile.writeInt(section, QStringLiteral("FENSTER_HOEHE"), saved.height());
    if (!savedScale.isEmpty())
        m_settingsFile.writeString(section, QStringLiteral("FENSTER_SKALA"), savedScale);
    if (!savedFrame.isEmpty())
        m_settingsFile.writeString(section, QStringLiteral("FENSTER_RAHMEN"), savedFrame);
    if (savedMaximized)
        m_settingsFile.writeInt(section, QStringLiteral("FENSTER_MAXIMIERT"), 1);
    createDialog();
    const QRect screen = m_dlg->screen()->availableGeometry();
    if (restored) {
        QCOMPARE(m_dlg->isMaximized(), savedMaximized);
        QCOMPARE(savedMaximized ? m_dlg->normalGeometry() : m_dlg->geometry(), saved);
    } else {
        QVERIFY(!m_dlg->isMaximized());
        QCOMPARE(m_dlg->size(), QSize(690, 495).boundedTo(screen.size()));
        QVERIFY(screen.contains(m_dlg->geometry()));
    }
}

// What is kept on closing is what the next start takes: the normal place of a maximised window
// and that it was maximised, the screen's scale and the frame.
void TestMainWindow::placeKeptOnClosingComesBack_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

void TestMainWindow::placeKeptOnClosingComesBack()
{
    QFETCH(bool, maximized);
    createDialog();
    const QRect screen = m_dlg->screen()->availableGeometry();
    const QRect normal(screen.topLeft() + QPoint(40, 50), QSize(640, 420));
    m_dlg->setGeometry(normal);
    if (maximized)
        m_dlg->showMaximized();
    QTRY_COMPARE(m_dlg->isMaximized(), maximized);
    const QMargins frame(m_dlg->geometry().left() - m_dlg->frameGeometry().left(),
                         m_dlg->geometry().top() - m_dlg->frameGeometry().top(),
                         m_dlg->frameGeometry().right() - m_dlg->geometry().right(),
                         m_dlg->frameGeometry().bottom() - m_dlg->geometry().bottom());
    const int percent = qRound(m_dlg->screen()->devicePixelRatio() * 100);
    m_dlg->close();
    QTRY_VERIFY(m_dlg.isNull());
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_SKALA", -1), percent);
    QCOMPARE(m_settingsFile.readInt(section, "FENSTER_MAXIMIERT", -1), maximized ? 1 : 0);
    QCOMPARE(m_settingsFile.readString(section, "FENSTER_RAHMEN", QString()),
             QStringLiteral("%1,%2,%3,%4")
                     .arg(frame.left())
                     .arg(frame.top())
                     .arg(frame.right())
                     .arg(frame.bottom()));

    createDialog();
    QCOMPARE(m_dlg->isMaximized(), maximized);
    QCOMPARE(maximized ? m_dlg->normalGeometry() : m_dlg->geometry(), normal);
}

// The outputs of a run into a folder below the photos are no photos: the window leaves them
// out, says so in the status bar, and asks the settings afresh for each reading.
void TestMainWindow::ownOutputsAreLeftOutAndNamedOnce()
{
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    TestPictures::writeJpegs(folder,
                             {"a.jpg", "b.jpg", "web/big0.jpg", "web/big1.jpg", "web/klein0.jpg",
                              "web/eigenes.jpg"});
    OwnOutputs outputs;
    outputs.targetFolder = folder + QStringLiteral("/web");
    outputs.pictureStems = {QStringLiteral("big"), QStringLiteral("klein")};
    int asked = 0;
    createDialog();
    m_dlg->setOwnOutputsSource([&] {
        ++asked;
        return outputs;
    });

    readFolder(folder);
    QCOMPARE(m_dlg->pictures().size(), 3);
    QCOMPARE(pane(1), QStringLiteral("3 Bilder"));
    QCOMPARE(pane(0), QStringLiteral("3 Ausgaben in „web“ werden nicht eingelesen."));

    // Settings changed meanwhile: only one name is ours now.
    outputs.pictureStems = {QStringLiteral("klein")};
    QVERIFY(clickReadAndWait());
    QCOMPARE(asked, 2);
    QCOMPARE(pane(1), QStringLiteral("5 Bilder"));
    QCOMPARE(pane(0), QStringLiteral("1 Ausgabe in „web“ wird nicht eingelesen."));
}

// A RAW+JPEG pair is one picture in the grid and its count, whichever file stands for it; the
// other file is told in the status bar, not in a message box. Another choice reads the folder
// again, and the picture keeps the place the user gave it.
void TestMainWindow::rawPairIsOnePictureAcrossChoices()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    const QString folder = m_dir.filePath(QStringLiteral("fotos"));
    // Widths tell the files apart; the raw's bytes are a JPEG's, which reads by its signature.
    int width = 40;
    for (const char *name : {"a.jpg", "c.jpg", "IMG_1.JPG", "IMG_1.CR2"})
        TestFiles::write(QDir(folder).filePath(QLatin1String(name)),
                         TestPictures::jpegBytes(QSize(width++, 30)));
    createDialog();
    const auto order = [this] {
        QStringList names;
        for (int i = 0; i < m_dlg->pictures().size(); ++i)
            names << QFileInfo(m_dlg->pictures().at(i)->m_path).fileName();
        return names;
    };
    QComboBox *choice = m_dlg->rawPairsBox();
    QCOMPARE(choice->currentText(), QStringLiteral("JPEG"));
    readFolder(folder);
    QCOMPARE(order(), QStringList({"a.jpg", "c.jpg", "IMG_1.JPG"}));
    QCOMPARE(pane(1), QStringLiteral("3 Bilder"));
    QCOMPARE(pane(0), QStringLiteral("1 RAW-Datei neben ihrem JPEG wird nicht eingelesen."));
    QVERIFY(m_dlg->orderHistory().swap(0, 2));
    QVERIFY(m_dlg->orderHistory().remove(1));
    QCOMPARE(order(), QStringList({"IMG_1.JPG", "a.jpg"}));

    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QList<std::tuple<QString, QStringList, QString, QString>> switches = {
            {"RAW",
             {"IMG_1.CR2", "a.jpg"},
             "2 von 3 Bildern, 1 entfernt",
             " 1 JPEG neben seiner RAW-Datei wird nicht eingelesen."},
            // Both: the JPEG keeps its place, the raw is new and goes where its name puts it.
            {"beide",
             {"IMG_1.CR2", "IMG_1.JPG", "a.jpg"},
             "3 von 4 Bildern, 1 entfernt",
             ", 1 neues Bild eingefügt"},
    };
    for (const auto &[text, expected, count, note] : switches) {
        QSignalSpy read(m_dlg.data(), &MainWindow::picturesRead);
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), text);
        QVERIFY(read.wait(20000));
        QCOMPARE(order(), expected);
        QCOMPARE(pane(1), count);
        QCOMPARE(pane(0), QStringLiteral("Reihenfolge vom %1 wiederhergestellt").arg(today) + note);
    }
    QVERIFY(m_prompt.messages().isEmpty());
}

void TestMainWindow::rawPairsChoiceReadsAndWritesItsKey_data()
{
    QTest::addColumn<QString>("stored"); // RAW_PAARE in the settings file, or none
    QTest::addColumn<QString>("shown");
    QTest::newRow("no key") << QString() << "JPEG";
    QTest::newRow("JPEG") << "JPEG"
                          << "JPEG";
    QTest::newRow("RAW") << "RAW"
                         << "RAW";
    QTest::newRow("BEIDE") << "BEIDE"
                           << "beide";
    QTest::newRow("unknown value") << "alle"
                                   << "JPEG";
}

// The choice shows the stored key, explains itself in its tooltip and writes what the user
// chose, where the conversion's --set finds it.
void TestMainWindow::rawPairsChoiceReadsAndWritesItsKey()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    if (!stored.isEmpty())
        m_settingsFile.writeString("KONVERTDLG", "RAW_PAARE", stored);
    createDialog();
    QComboBox *choice = m_dlg->rawPairsBox();
    QCOMPARE(choice->objectName(), QStringLiteral("rawPairsBox"));
    QCOMPARE(choice->currentText(), shown);
    QCOMPARE(choice->count(), 3);
    for (const char *word : {"JPEG:", "RAW:", "beide:", "demselben Namen"})
        QVERIFY2(choice->toolTip().contains(QLatin1String(word)), word);
    const QLabel *label = nullptr;
    for (const QLabel *candidate : m_dlg->findChildren<QLabel *>())
        if (candidate->text() == QStringLiteral("Bei RAW+JPEG verwenden:"))
            label = candidate;
    QVERIFY(label && label->isVisible());

    const QStringList written {"JPEG", "RAW", "BEIDE"};
    const int next = (choice->currentIndex() + 1) % 3;
    choice->setCurrentIndex(next);
    m_dlg->saveSettings();
    QCOMPARE(m_settingsFile.readString("KONVERTDLG", "RAW_PAARE"), written.at(next));
    // Nothing was read yet: the choice alone reads nothing.
    QCOMPARE(m_dlg->pictures().size(), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
