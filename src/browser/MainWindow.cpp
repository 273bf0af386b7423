/*
 * Builds the window's controls, carries their values between widgets, members and settings file,
 * and takes a reading of pictures from its start to its end. readFolder saves and checks the
 * fields, startReading copies the choices into the m_read... members and starts the job, and the
 * job's finished signal brings takeReadPictures, which refills the list, restores the order and
 * emits picturesRead. m_readingNow spans that whole stretch and decides what the read button,
 * Escape, closing, a drop and the RAW+JPEG box do meanwhile. The canvas, the full view and the
 * order history work on the one m_pictures, and a change in the history leads to saveOrder. The
 * constructor makes the controls; setUpDialog must follow it, as it creates the menu, loads the
 * settings and lays the window out.
 */
#include "MainWindow.h"

#include "browser/AboutDialog.h"
#include "browser/DroppedFolder.h"
#include "browser/PictureReading.h"
#include "browser/PictureView.h"
#include "canvas/Canvas.h"
#include "files/CanonicalFolder.h"
#include "files/FolderScan.h"
#include "files/NumberText.h"
#include "files/RawPath.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"
#include "framework/DialogUnits.h"
#include "framework/Prompt.h"
#include "framework/StatusBar.h"
#include "imaging/OrderKeeper.h"
#include "imaging/PictureEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using DialogUnits::toPixels;

namespace {

const QString section = QStringLiteral("PIXWANDDLG");
const QString cellSizeKey = QStringLiteral("ZELLGROESSE");
// Kept with the conversion's settings, where `convert` and `list` read it and --set sets it.
const QString rawPairsSection = QStringLiteral("KONVERTDLG");
// One entry for each pane: pane 0 takes messages and progress, pane 1 the picture count. The
// constructor passes the length as a plain 2, which has to follow a change here.
const quint32 statusIndicators[] = {0, 105};
const int countPaneWidth = 70; // the least; it widens for the removed pictures

// Has umlauts, so it must pass through QString::fromUtf8. The label starts empty and gets this
// text in setUpDialog.
const char hintText[] = "1. Bild markieren. 2. Bild anklicken, so beide Bilder vertauschen. "
                        "(siehe auch rechte Maustaste)\n"
                        "Wenn Shift-Taste gedrückt, so 1. Bild vor dem 2. Bild verschieben.\n"
                        "Wenn Strg-Taste gedrückt, so 1. Bild nach dem 2. Bild verschieben.";

const char readText[] = "Bilder Einlesen";
const char stopReadingText[] = "Einlesen abbrechen";

// The text is UTF-8 and the rectangle is in pixels, so callers convert their dialog units with
// toPixels first. The parent owns the label, as with the two helpers below.
QLabel *createLabel(QWidget *parent, const char *text, const QRect &rect)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QCheckBox *createCheckBox(QWidget *parent, const char *name, const char *text, const QRect &rect)
{
    auto *check = new QCheckBox(QString::fromUtf8(text), parent);
    check->setObjectName(QLatin1String(name));
    check->setGeometry(rect);
    return check;
}

// In a QDialog a push button starts out auto-default, so Enter in a text field could press it;
// with that switched off, Enter is left to confirm().
QPushButton *createButton(QWidget *parent, const char *name, const char *text, const QRect &rect)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    button->setAutoDefault(false); // the dialog has no default button
    return button;
}

} // namespace

MainWindow::MainWindow(SettingsFile &settingsFile, Prompt *prompt, QWidget *parent)
    : ModelessDialog(parent)
    , m_settingsFile(settingsFile)
    , m_prompt(prompt)
    , m_place(settingsFile, section)
    , m_appIcon(QStringLiteral(":/pixwand/pixwand.png"))
{
    setWindowTitle(QStringLiteral("Pixwand"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setStatusIndicators(statusIndicators, 2);
    resize(toPixels(0, 0, 455, 260).size());
    createControls();
}

// Defined here and not in the header, because destroying the unique_ptr m_keeper needs the
// complete OrderKeeper, which the header merely forward-declares.
MainWindow::~MainWindow() = default;

void MainWindow::setConvertDialogFactory(ConvertDialogFactory factory)
{
    m_createConvertDialog = std::move(factory);
}

// Places everything in dialog units first, then widens the texts, then hands the rows to
// m_controlRows, and connects the signals last. The positions given here hold for the start width;
// layoutCanvas moves the rows and sizes the grid for other widths.
void MainWindow::createControls()
{
    QLabel *folderLabel = createLabel(this, "Verzeichnis der Bilder", toPixels(7, 9, 68, 8));
    m_folderEdit = new BrowseEdit(this);
    m_folderEdit->setObjectName(QStringLiteral("folderEdit"));
    m_folderEdit->setGeometry(toPixels(89, 4, 261, 14));
    // Right of the two fields, the label above its box.
    m_rawPairsLabel = createLabel(this, "Bei RAW+JPEG verwenden:", toPixels(355, 7, 86, 8));
    m_rawPairsLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_rawPairsBox = new QComboBox(this);
    m_rawPairsBox->setObjectName(QStringLiteral("rawPairsBox"));
    // The index of an item is cast straight to RawPairs and back, in exchangeData and
    // rereadForRawPairs, so the order here and the order of the enum must change together.
    m_rawPairsBox->addItems(
            {QStringLiteral("JPEG"), QStringLiteral("RAW"), QStringLiteral("beide")});
    m_rawPairsBox->setGeometry(toPixels(391, 24, 50, 14));

    m_subfoldersBox = createCheckBox(this, "subfoldersBox", "Mit Unterverzeichnis",
                                     toPixels(7, 25, 81, 10));
    QLabel *prefixLabel = createLabel(this,
                                      "Nur Bilder einlesen, die mit dieser Zeichenkette beginnen.\n"
                                      "Wenn nicht leer, so werden die Bilder logisch sortiert.",
                                      toPixels(124, 24, 189, 19));
    m_prefixEdit = new QLineEdit(this);
    m_prefixEdit->setObjectName(QStringLiteral("prefixEdit"));
    m_prefixEdit->setGeometry(toPixels(318, 24, 66, 14));

    m_allowSortBox
            = createCheckBox(this, "allowSortBox", "Sortieren erlauben", toPixels(7, 56, 75, 10));
    m_hintLabel = createLabel(this, "", toPixels(89, 49, 352, 27));
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_showFileNameBox = createCheckBox(this, "showFileNameBox", "Mit Dateiname am unteren Bildrand",
                                       toPixels(7, 82, 127, 10));

    m_readButton = createButton(this, "readButton", readText, toPixels(163, 80, 72, 14));
    m_convertButton
            = createButton(this, "convertButton", "Fotoumwandlung ...", toPixels(249, 80, 83, 14));
    m_closeButton
            = createButton(this, "closeButton", "Fenster schließen", toPixels(371, 80, 70, 14));

    widenTextsToRow(folderLabel, prefixLabel);

    m_canvas = new Canvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(toPixels(7, 104, 154, 69));
    // The canvas and the full view keep a pointer to the window's own list, so a new reading
    // refills that list and needs no new setPictures.
    m_canvas->setPictures(&m_pictures);
    m_canvas->setOrderHistory(&m_history);
    m_view = new PictureView(this);
    m_view->setPictures(&m_pictures);
    m_view->hide();
    m_controlRows.setRows({{folderLabel, m_folderEdit, m_rawPairsLabel},
                           {m_subfoldersBox, prefixLabel, m_prefixEdit, m_rawPairsBox},
                           {m_allowSortBox, m_hintLabel},
                           {m_showFileNameBox, m_readButton, m_convertButton, m_closeButton}},
                          {m_folderEdit, m_hintLabel});
    // Kept at once: the zoom is no part of the fields that "Bilder Einlesen" checks first.
    connect(m_canvas, &Canvas::cellSizeChanged, this,
            [this](int size) { m_settingsFile.writeInt(section, cellSizeKey, size); });

    connect(m_readButton, &QPushButton::clicked, this, &MainWindow::readFolder);
    connect(m_convertButton, &QPushButton::clicked, this, &MainWindow::openConversion);
    connect(m_closeButton, &QPushButton::clicked, this, &MainWindow::cancel);
    // clicked and activated come from the user, not from setChecked or setCurrentIndex. Loading
    // the settings into the widgets therefore starts neither of these slots, and setUpDialog has
    // to call applySortAllowed itself.
    connect(m_allowSortBox, &QCheckBox::clicked, this, &MainWindow::applySortAllowed);
    connect(m_rawPairsBox, &QComboBox::activated, this, &MainWindow::rereadForRawPairs);
    connect(m_canvas, &Canvas::activated, this, &MainWindow::openPictureView);
    connect(m_view, &PictureView::closeRequested, this, &MainWindow::closePictureView);
    // A turn in the full view is a step like one in the grid, and as the grid only while the
    // order may change.
    connect(m_view, &PictureView::turnRequested, this, [this](int index, int quarters) {
        if (m_canvas->isSortEnabled())
            m_history.turn(index, quarters);
    });
    connect(&m_pictures, &PictureList::removed, this, &MainWindow::showPictureCount);
    connect(&m_pictures, &PictureList::inserted, this, &MainWindow::showPictureCount);
    connect(&m_history, &OrderHistory::changed, this, &MainWindow::saveOrder);
    // The removed count changes after the list's signal, when the step has held the picture.
    connect(&m_history, &OrderHistory::changed, this, &MainWindow::showPictureCount);
    connect(m_canvas, &Canvas::statusTextChanged, this, [this](const QString &text) {
        if (m_statusBar && !m_readingNow) // the reading's progress has the pane meanwhile
            m_statusBar->setPaneText(0, text);
    });
    connect(&m_reading, &PictureReadingJob::listing, this, &MainWindow::showListing);
    connect(&m_reading, &PictureReadingJob::progress, this, &MainWindow::showProgress);
    connect(&m_reading, &PictureReadingJob::finished, this, &MainWindow::takeReadPictures);

    // A folder dropped on a field is meant for the window, not typed into the field as a URL.
    setAcceptDrops(true);
    m_folderEdit->setAcceptDrops(false);
    m_prefixEdit->setAcceptDrops(false);
}

// Each text may grow to 4 pixels before its right-hand neighbour: with the neighbour at x = 200
// the limit passed is 196. All controls must have their geometry by now, since the limits are read
// from it.
void MainWindow::widenTextsToRow(QLabel *folderLabel, QLabel *prefixLabel)
{
    using DialogUnits::widenToText;
    const int gap = 4;
    widenToText(folderLabel, m_folderEdit->x() - gap);
    widenToText(m_subfoldersBox, prefixLabel->x() - gap);
    widenToText(prefixLabel, m_prefixEdit->x() - gap);
    widenToText(m_allowSortBox, m_hintLabel->x() - gap);
    widenToText(m_showFileNameBox, m_readButton->x() - gap);
    // The button keeps its size when it turns into the longer "Einlesen abbrechen".
    m_readButton->setText(QString::fromUtf8(stopReadingText));
    widenToText(m_readButton, m_convertButton->x() - gap);
    m_readButton->setText(QString::fromUtf8(readText));
}

// The order of the steps matters. The hint gets its text before it is measured, the minimum size
// is set before the stored place is restored, the canvas is laid out after the window has its
// size, and the fields are filled before applySortAllowed reads them back.
bool MainWindow::setUpDialog()
{
    ModelessDialog::setUpDialog();
    createSystemMenu();
    m_hintLabel->setText(QString::fromUtf8(hintText));
    DialogUnits::widenToText(m_hintLabel, m_startWidth - 4);
    // Comes after the last widening, so that the rows are taken with the final width of the hint.
    m_controlRows.keepTemplatePlaces();
    setMinimumSize(m_minWidth, m_minHeight);
    m_place.restore(*this, QSize(m_minWidth, m_minHeight), QSize(m_startWidth, m_startHeight));
    m_folderEdit->enableFolderBrowseButton();
    loadSettings();
    setWindowIcon(m_appIcon);
    registerTooltips();
    setUpStatusBar();
    // Nothing has been read yet, so there is nothing to convert; takeReadPictures enables the
    // button once the list has a picture.
    m_convertButton->setEnabled(false);
    layoutCanvas();
    updateData(false);
    applySortAllowed();
    return true;
}

void MainWindow::createSystemMenu()
{
    // The window manager's system menu cannot take entries of the program, so the entry
    // lives in the window's own context menu and on F1.
    m_systemMenu = new QMenu(this);
    m_systemMenu->addSeparator();
    QAction *about = m_systemMenu->addAction(QStringLiteral("&Info über Pixwand..."));
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works through the widgets its action belongs to. The popup menu is closed most of
    // the time, so the window must hold the action too for F1 to work.
    addAction(about);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    connectMenuPrompts(m_systemMenu);
    createUndoActions();
}

void MainWindow::createUndoActions()
{
    // On the window, so that the keys work wherever the focus is but in a text field, which
    // undoes its own typing.
    auto *undo = new QAction(this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setShortcutContext(Qt::WindowShortcut);
    connect(undo, &QAction::triggered, &m_history, &OrderHistory::undo);
    addAction(undo);
    auto *redo = new QAction(this);
    redo->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setShortcutContext(Qt::WindowShortcut);
    connect(redo, &QAction::triggered, &m_history, &OrderHistory::redo);
    addAction(redo);
}

void MainWindow::registerTooltips()
{
    m_tooltips.setTip(m_prefixEdit,
                      QStringLiteral("Wenn nicht leer, so werden die Dateien logisch sortiert\n"
                                     "D.h. Die Zahlen im Dateinamen werden in der richtigen "
                                     "Reihenfolge einsortiert"));
    m_tooltips.setTip(m_folderEdit, QStringLiteral("Hier stehen die Bilder"));
    m_tooltips.setTip(m_rawPairsBox,
                      QStringLiteral("Eine RAW-Datei und ein JPEG (oder HEIC) mit demselben "
                                     "Namen im selben Verzeichnis sind ein Bild.\n"
                                     "JPEG: das Bild der Kamera wird eingelesen, die RAW-Datei "
                                     "nicht.\n"
                                     "RAW: die RAW-Datei wird eingelesen, das JPEG nicht.\n"
                                     "beide: beide Dateien sind je ein eigenes Bild."));
    m_tooltips.setTip(m_allowSortBox,
                      QStringLiteral("Die angezeigten Bilder im unteren Teil können mit der "
                                     "Maus sortiert werden.\n"
                                     "Entf entfernt das markierte Bild (sonst das mit dem "
                                     "Fokus); „Entfernte Bilder wieder aufnehmen“ (rechte "
                                     "Maustaste auf eine freie Stelle) holt sie zurück.\n"
                                     "Strg+Plus, Strg+Minus und Strg+0 ändern die Bildgröße.\n"

                                     "Strg+L und Strg+R drehen das markierte Bild, sonst das "
                                     "Bild unter dem Mauszeiger, nach links oder rechts."));
    m_tooltips.setTip(m_convertButton,
                      QStringLiteral("Es wird ein Dialog zur Erzeugung der verschiedenen "
                                     "Bildformate angezeigt."));
    m_tooltips.setTip(m_showFileNameBox,
                      QStringLiteral("Der Dateiname ohne Verzeichnis wird am unteren Bildrand "
                                     "angezeigt."));
}

// The first pane stretches with the window and the second has a width of its own, which
// showPictureCount adjusts to its text. Each pane is given its own id back, so the id stays as it
// was.
void MainWindow::setUpStatusBar()
{
    if (!m_statusBar)
        return;
    m_statusBar->setPaneInfo(0, m_statusBar->itemId(0), StatusBar::PaneStyle::Stretch, 400);
    m_statusBar->setPaneInfo(1, m_statusBar->itemId(1), StatusBar::PaneStyle::Normal,
                             countPaneWidth);
    m_statusBar->setPaneText(0, QString());
    m_statusBar->setPaneText(1, QString());
}

// True copies the widgets into the members, false the members into the widgets. The folder has no
// member here: loadSettings, saveSettings and the reading use the field itself. It refuses nothing
// and returns true both ways.
bool MainWindow::exchangeData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_subfolders = m_subfoldersBox->isChecked();
        m_allowSort = m_allowSortBox->isChecked();
        m_prefix = m_prefixEdit->text();
        m_showFileName = m_showFileNameBox->isChecked();
        m_rawPairs = RawPairs(m_rawPairsBox->currentIndex());
    } else {
        m_subfoldersBox->setChecked(m_subfolders);
        m_allowSortBox->setChecked(m_allowSort);
        m_prefixEdit->setText(m_prefix);
        m_showFileNameBox->setChecked(m_showFileName);
        m_rawPairsBox->setCurrentIndex(int(m_rawPairs));
    }
    return true;
}

// Fills the members first and shows them with updateData(false) at the end; the folder goes
// straight into its field. The three switches fall back to 1, so they are on when the file has no
// value, and any number but 0 counts as on.
void MainWindow::loadSettings()
{
    m_folderEdit->setText(m_settingsFile.readString(section, QStringLiteral("BILDVERZ")));
    m_subfolders = m_settingsFile.readInt(section, QStringLiteral("SUBVERZ"), 1) != 0;
    m_allowSort = m_settingsFile.readInt(section, QStringLiteral("CHECKSORT"), 1) != 0;
    m_prefix = m_settingsFile.readString(section, QStringLiteral("PREFIX"));
    m_showFileName = m_settingsFile.readInt(section, QStringLiteral("SHOW_DATEINAME"), 1) != 0;
    // A text that rawPairsOf gives no value for ends up as JPEG, so the box has a valid item to
    // show.
    m_rawPairs = rawPairsOf(m_settingsFile.readString(rawPairsSection,
                                                      QString::fromUtf16(kRawPairsKey)))
                         .value_or(RawPairs::Jpeg);
    m_canvas->setCellSize(m_settingsFile.readInt(section, cellSizeKey, Canvas::defaultCellSize));
    updateData(false);
}

// Takes the fields into the members first, so what is written is what the window shows now. The
// folder is stored as typed, not in the canonical form of m_readFolder. The zoom is not written
// here, as it is saved whenever it changes.
void MainWindow::saveSettings()
{
    if (!updateData(true))
        return;
    m_settingsFile.writeString(section, QStringLiteral("BILDVERZ"), m_folderEdit->text());
    m_settingsFile.writeInt(section, QStringLiteral("SUBVERZ"), m_subfolders ? 1 : 0);
    m_settingsFile.writeInt(section, QStringLiteral("CHECKSORT"), m_allowSort ? 1 : 0);
    m_settingsFile.writeString(section, QStringLiteral("PREFIX"), m_prefix);
    m_settingsFile.writeInt(section, QStringLiteral("SHOW_DATEINAME"), m_showFileName ? 1 : 0);
    m_settingsFile.writeString(rawPairsSection, QString::fromUtf16(kRawPairsKey),
                               rawPairsText(m_rawPairs));
}

// Returns early while the canvas or the view does not exist, as a resize may come before
// createControls has made them.
void MainWindow::layoutCanvas()
{
    if (!m_canvas || !m_view)
        return;
    // Leaves 170 pixels above the grid for the controls, 20 below and 10 at each side. QRect
    // counts both corners as inside, so one is taken off right and bottom: a window of 690 x 495
    // gives corners (10, 170) and (679, 474), a grid of 670 x 305.
    m_canvas->setGeometry(
            QRect(QPoint(10, 170), QPoint(width() - 10, height() - 20)).adjusted(0, 0, -1, -1));
    m_view->setGeometry(rect());
    // The difference to the start width is 0 at 690, 70 at the minimum of 620, and negative in a
    // wider window, for example -110 at 800.
    m_controlRows.layOut(m_startWidth - width());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    ModelessDialog::resizeEvent(event);
    layoutCanvas();
}

// The total is not kept anywhere but added up from the pictures shown and those the history holds
// as removed: 29 shown and 1 removed give "29 von 30 Bildern, 1 entfernt".
void MainWindow::showPictureCount()
{
    if (!m_statusBar)
        return;
    const int shown = m_pictures.size();
    const int removed = m_history.removedCount();
    // The removed pictures are named, so that a folder of 30 files showing 29 says why.
    const QString text = removed == 0
            ? countText(shown, QStringLiteral("Bild"), QStringLiteral("Bilder"))
            : QStringLiteral("%1 von %2, %3 entfernt")
                      .arg(QString::number(shown),
                           countText(shown + removed, QStringLiteral("Bild"),
                                     QStringLiteral("Bildern")),
                           QString::number(removed));
    // The text gets 12 pixels of room and the pane is never narrower than countPaneWidth: a text
    // of 90 pixels makes it 102 wide, one of 50 leaves it at 70.
    const int width = qMax(countPaneWidth, m_statusBar->fontMetrics().horizontalAdvance(text) + 12);
    m_statusBar->setPaneInfo(1, m_statusBar->itemId(1), StatusBar::PaneStyle::Normal, width);
    m_statusBar->setPaneText(1, text);
}

// Serves the button in both its meanings, Enter in a field, a dropped folder and a new RAW+JPEG
// choice. Called during a reading it stops that reading, so callers that mean to start one check
// m_readingNow first.
void MainWindow::readFolder()
{
    // While reading, the button is "Einlesen abbrechen".
    if (m_readingNow) {
        stopReading();
        return;
    }
    if (!updateData(true))
        return;
    // Written before the folder is checked, so a folder refused below is still in the field at the
    // next start.
    saveSettings();
    // Nothing is emptied for a folder that gives no pictures: the user sees why instead.
    if (const Outcome<void> usable = checkPictureFolder(m_folderEdit->text()); !usable) {
        m_prompt->show(usable.problem().text(), Prompt::Icon::Warning);
        return;
    }
    startReading();
}

// Expects the members to match the fields, which readFolder has seen to with updateData(true).
// From here on the m_read... copies describe the reading, so the user may edit the fields while it
// runs.
void MainWindow::startReading()
{
    m_readingNow = true;
    // Forgets a wish to close from an earlier reading, which would otherwise close the window at
    // the end of this one.
    m_closeAfterReading = false;
    m_readButton->setText(QString::fromUtf8(stopReadingText));
    // The conversion works on m_pictures, which the end of this reading empties and fills again.
    m_convertButton->setEnabled(false);
    // Its change reads again: during a reading, that would be a second one.
    m_rawPairsBox->setEnabled(false);
    m_readFolder = canonicalFolder(m_folderEdit->text());
    m_readSubfolders = m_subfolders;
    m_readPrefix = m_prefix;
    m_readRawPairs = m_rawPairs;
    m_reading.start(m_readFolder, m_readSubfolders, m_readPrefix,
                    m_ownOutputs ? m_ownOutputs() : OwnOutputs(), m_readRawPairs);
}

// The box also reports when the same item is picked again, which the comparison with
// m_readRawPairs filters out. An empty m_readFolder means that no reading has been started yet, so
// there is nothing to repeat.
void MainWindow::rereadForRawPairs()
{
    // The pictures shown stand for the pairs as the last reading chose; another choice reads
    // the same folder again, and the saved order keeps each pair's place.
    if (m_readingNow || m_readFolder.isEmpty()
        || RawPairs(m_rawPairsBox->currentIndex()) == m_readRawPairs)
        return;
    readFolder();
}

// Asks the job to stop and changes nothing else. m_readingNow stays true and the button keeps its
// stop text until finished arrives and takeReadPictures resets them.
void MainWindow::stopReading()
{
    if (m_readingNow)
        m_reading.stop();
}

// Runs for a complete and for a stopped reading alike. The keeper goes before the list is emptied,
// so saveOrder returns at once and no half-filled list can overwrite the saved order. The new
// entries must be in the list before restoreOrder can put them in their places.
void MainWindow::takeReadPictures()
{
    m_readingNow = false;
    m_readButton->setText(QString::fromUtf8(readText));
    m_rawPairsBox->setEnabled(true);
    m_canvas->setDrawFileNames(m_showFileName);
    m_keeper.reset(); // it keeps the pictures about to go
    m_pictures.deleteAll();
    m_reading.takeEntries(m_pictures);
    QString status = restoreOrder(m_reading.result());
    // Said once, beside what the order says: the user may wonder where the outputs and the
    // other files of the RAW+JPEG pairs went.
    if (const QString note = m_reading.result().leftOutNote(); !note.isEmpty())
        status = status.isEmpty() ? note : status + u' ' + note;
    // m_readingNow is already false here, so a status text of the canvas may use the pane again
    // too.
    if (!status.isEmpty())
        showStatus(status);
    m_canvas->updateScrollRange();
    m_convertButton->setEnabled(m_pictures.size() > 0);
    showPictureCount();
    // The message pane holds one text, so a later one replaces an earlier: the note of a stopped
    // reading wins over the status above, and that of a prefix without a match wins over both.
    showReadingEnd(m_reading.result());
    showPrefixMatchingNothing();
    Q_EMIT picturesRead();
    // cancel() gets past its own check now that m_readingNow is false. It stays the last step
    // because it destroys the window.
    if (m_closeAfterReading)
        cancel();
}

// The counts are given when the listing was complete, as in "Einlesen abgebrochen nach 12 von 40
// Dateien"; stopped during the listing, the total is not known and is left out. No message box
// appears when the window is about to close.
void MainWindow::showReadingEnd(const PicturesRead &read)
{
    if (read.stopped)
        showStatus(read.listingComplete
                           ? QStringLiteral("Einlesen abgebrochen nach %1 von %2")
                                     .arg(QString::number(read.filesRead),
                                          countText(read.listed, QStringLiteral("Datei"),
                                                    QStringLiteral("Dateien")))
                           : QStringLiteral("Einlesen abgebrochen"));
    // One message for all of them: one box a file makes a big folder impossible to read.
    if (const QString message = unreadableFilesMessage(read);
        !message.isEmpty() && !m_closeAfterReading)
        m_prompt->show(message, Prompt::Icon::Warning);
}

// The history starts over after each reading, since its old steps belong to pictures that are
// gone. After a stopped reading it returns before a keeper is made, and without one saveOrder
// writes nothing.
QString MainWindow::restoreOrder(const PicturesRead &read)
{
    m_history.startOver(m_readFolder);
    if (read.stopped)
        return QString();
    m_keeper = std::make_unique<OrderKeeper>(m_pictures, m_readFolder, m_readSubfolders,
                                             m_readPrefix);
    const Outcome<std::optional<OrderRestore>> restored = m_keeper->restore(m_history);
    // Two levels of answer: a failed outcome gives the text of its problem, while a successful one
    // without a value means there was no order to restore and gives no text.
    if (!restored)
        return restored.problem().text();
    if (!restored->has_value())
        return QString();
    // saveOrder writes the rule it finds in the history, so the restored rule must be put there or
    // the next change would save another one.
    m_history.setRule((*restored)->rule);
    return OrderKeeper::restoredText(**restored);
}

// Called for each change the history reports. A failure goes to the status bar and not into a
// message box, which would interrupt the user at every step of sorting.
void MainWindow::saveOrder()
{
    if (!m_keeper)
        return;
    if (const Outcome<void> saved = m_keeper->save(m_history.rule()); !saved)
        showStatus(saved.problem().text());
}

void MainWindow::showStatus(const QString &text)
{
    if (m_statusBar)
        m_statusBar->setPaneText(0, text);
}

// Goes by the prefix of the reading, not by the field, which may have changed. It speaks when
// pictures were read and none of their names begins with the prefix; an empty list or an empty
// prefix gives no message.
void MainWindow::showPrefixMatchingNothing()
{
    QStringList paths;
    for (int i = 0; i < m_pictures.size(); ++i)
        paths << m_pictures.at(i)->m_listedPath;
    if (!m_readPrefix.isEmpty() && !paths.isEmpty() && !anyNameBeginsWith(paths, m_readPrefix))
        showStatus(noNameBeginsWithText(m_readPrefix));
}

// The three values go into one arg call, which replaces all the places at once. In a chain of
// calls, a path containing "%2" would have its own characters replaced by the number.
void MainWindow::showProgress(const QString &path, int index, int count)
{
    if (m_statusBar)
        m_statusBar->setPaneText(
                0,
                QStringLiteral("%1 (%2 von %3)")
                        .arg(displayPath(path), QString::number(index), QString::number(count)),
                false);
}

void MainWindow::showListing(const QString &folder)
{
    if (m_statusBar)
        m_statusBar->setPaneText(0, QStringLiteral("Durchsuche %1").arg(displayPath(folder)),
                                 false);
}

// Without a factory this does nothing. The dialog is given the list itself and the folder of the
// last reading.
void MainWindow::openConversion()
{
    // The dialog holds this window disabled for as long as it is open.
    if (m_createConvertDialog)
        m_createConvertDialog(m_readFolder, this, &m_pictures);
}

// Takes over all fields, not just the check box, so the widgets must hold valid values before it
// is called. The canvas setting made here also decides whether turns from the full view are taken.
void MainWindow::applySortAllowed()
{
    if (!updateData(true))
        return;
    m_hintLabel->setVisible(m_allowSort);
    m_canvas->setSortEnabled(m_allowSort); // switched off, the canvas drops its mark
}

// The view is a sibling of the grid and the controls, so it has to be raised to cover them, and it
// needs the focus to get the keys.
void MainWindow::openPictureView(int index)
{
    m_view->setGeometry(rect());
    m_view->show();
    m_view->raise();
    m_view->setFocus(Qt::OtherFocusReason);
    m_view->showPicture(index);
}

// Both the view's own request and Escape in keyPressEvent lead here, and a call for a view already
// hidden does nothing. A negative index closes the view without moving the grid to a picture.
void MainWindow::closePictureView(int index)
{
    if (m_view->isHidden())
        return;
    m_view->hide();
    if (index >= 0)
        m_canvas->showPicture(index);
    m_canvas->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showAbout()
{
    AboutDialog about(m_settingsFile.path(), this);
    about.setWindowIcon(m_appIcon);
    about.exec();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Only what no child takes arrives here: a free spot of the window.
    m_systemMenu->popup(event->globalPos());
}

// The reading comes first: with the full view open during a reading, one Escape stops the reading
// and the view stays. Once the reading has ended, the next closes the view, and one after that
// goes to the base class.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape during a reading calls the reading off, not the window.
    if (m_readingNow && event->key() == Qt::Key_Escape) {
        stopReading();
        return;
    }
    // Over the grid, Escape only goes back to it; the view takes it itself where it has the
    // focus, this is for any other.
    if (m_view->isVisible() && event->key() == Qt::Key_Escape) {
        closePictureView(m_view->index());
        return;
    }
    ModelessDialog::keyPressEvent(event);
}

void MainWindow::confirm()
{
    // The window has nothing to confirm. Enter in a field of the folder is what the user does
    // after typing it, so it reads; ending the program there would lose what was typed.
    const QWidget *focus = focusWidget();
    // The check for a running reading is needed because readFolder would take the call as a wish
    // to stop.
    if (!m_readingNow && (focus == m_folderEdit || focus == m_prefixEdit))
        readFolder();
}

// A disabled window means that a dialog such as the conversion holds it, so it does not close.
// During a reading it just notes the wish and stops the job; takeReadPictures calls it again at
// the end, and that second call saves and closes.
void MainWindow::cancel()
{
    if (!isEnabled())
        return;
    if (m_readingNow) {
        m_closeAfterReading = true;
        stopReading();
        return;
    }
    saveSettings();
    // Must come before destroyWindow, while the window still has its place and size.
    m_place.save(*this);
    destroyWindow();
}

// Without the acceptance here, Qt sends no drop, so a drag that holds no usable folder, or one
// during a reading, is turned away while it is still over the window.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_readingNow && isEnabled() && !droppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Checks again, as the state may have changed since the drag came in. The folder goes through the
// field because readFolder takes it from there, which also saves it like a typed one.
void MainWindow::dropEvent(QDropEvent *event)
{
    const QString folder = droppedFolder(event->mimeData());
    if (m_readingNow || folder.isEmpty())
        return;
    event->acceptProposedAction();
    m_folderEdit->setText(folder);
    readFolder();
}
