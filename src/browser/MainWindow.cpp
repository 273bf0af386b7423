#include "MainWindow.h"

#include "browser/AboutDialog.h"
#include "browser/PictureReading.h"
#include "browser/PictureView.h"
#include "canvas/Canvas.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"
#include "framework/DialogUnits.h"
#include "framework/Prompt.h"
#include "framework/StatusBar.h"
#include "framework/WindowPlace.h"
#include "imaging/PictureArrangement.h"
#include "imaging/PictureEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QUrl>

using DialogUnits::toPixels;

namespace {

const QString section = QStringLiteral("PIXWANDDLG");
const QString cellSizeKey = QStringLiteral("ZELLGROESSE");
const quint32 statusIndicators[] = {0, 105};

const char hintText[] = "1. Bild markieren. 2. Bild anklicken, so beide Bilder vertauschen. "
                        "(siehe auch rechte Maustaste)\n"
                        "Wenn Shift-Taste gedrückt, so 1. Bild vor dem 2. Bild verschieben.\n"
                        "Wenn Strg-Taste gedrückt, so 1. Bild nach dem 2. Bild verschieben.";

const char readText[] = "Bilder Einlesen";
const char stopReadingText[] = "Einlesen abbrechen";

QLabel *createStatic(QWidget *parent, const char *text, const QRect &rect)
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

QPushButton *createButton(QWidget *parent, const char *name, const char *text, const QRect &rect)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    button->setAutoDefault(false); // the dialog has no default button
    return button;
}

} // namespace

MainWindow::MainWindow(SettingsFile &profile, Prompt *prompt, QWidget *parent)
    : ModelessDialog(parent)
    , m_profile(profile)
    , m_prompt(prompt)
    , m_appIcon(QStringLiteral(":/pixwand/pixwand.png"))
{
    setWindowTitle(QStringLiteral("Pixwand"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setStatusIndicators(statusIndicators, 2);
    resize(toPixels(0, 0, 455, 260).size());
    createControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::setConvertDialogFactory(ConvertDialogFactory factory)
{
    m_createConvertDialog = std::move(factory);
}

void MainWindow::createControls()
{
    QLabel *folderLabel = createStatic(this, "Verzeichnis der Bilder", toPixels(7, 9, 68, 8));
    m_editFolder = new BrowseEdit(this);
    m_editFolder->setObjectName(QStringLiteral("editFolder"));
    m_editFolder->setGeometry(toPixels(89, 4, 295, 14));

    m_checkSubFolders = createCheckBox(this, "checkSubFolders", "Mit Unterverzeichnis",
                                       toPixels(7, 25, 81, 10));
    QLabel *prefixLabel
            = createStatic(this,
                           "Nur Bilder einlesen, die mit dieser Zeichenkette beginnen.\n"
                           "Wenn nicht leer, so werden die Bilder logisch sortiert.",
                           toPixels(124, 24, 189, 19));
    m_editPrefix = new QLineEdit(this);
    m_editPrefix->setObjectName(QStringLiteral("editPrefix"));
    m_editPrefix->setGeometry(toPixels(318, 24, 66, 14));

    m_checkAllowSort
            = createCheckBox(this, "checkAllowSort", "Sortieren erlauben", toPixels(7, 56, 75, 10));
    m_staticHint = createStatic(this, "", toPixels(89, 49, 352, 27));
    m_staticHint->setObjectName(QStringLiteral("staticHint"));
    m_checkShowFileName
            = createCheckBox(this, "checkShowFileName", "Mit Dateiname am unteren Bildrand",
                             toPixels(7, 82, 127, 10));

    m_btnRead = createButton(this, "btnRead", readText, toPixels(163, 80, 72, 14));
    m_btnConvert
            = createButton(this, "btnConvert", "Fotoumwandlung ...", toPixels(249, 80, 83, 14));
    m_btnClose = createButton(this, "btnClose", "Fenster schließen", toPixels(371, 80, 70, 14));

    widenTextsToRow(folderLabel, prefixLabel);

    m_canvas = new Canvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(toPixels(7, 104, 154, 69));
    m_canvas->setPictures(&m_pictures);
    m_canvas->setOrderHistory(&m_history);
    m_view = new PictureView(this);
    m_view->setPictures(&m_pictures);
    m_view->hide();
    m_controlRows = {{folderLabel, m_editFolder},
                     {m_checkSubFolders, prefixLabel, m_editPrefix},
                     {m_checkAllowSort, m_staticHint},
                     {m_checkShowFileName, m_btnRead, m_btnConvert, m_btnClose}};
    m_shrinkingControls = {m_editFolder, m_staticHint};
    // Kept at once: the zoom is no part of the fields that "Bilder Einlesen" checks first.
    connect(m_canvas, &Canvas::cellSizeChanged, this,
            [this](int size) { m_profile.writeInt(section, cellSizeKey, size); });

    connect(m_btnRead, &QPushButton::clicked, this, &MainWindow::readFolder);
    connect(m_btnConvert, &QPushButton::clicked, this, &MainWindow::openConversion);
    connect(m_btnClose, &QPushButton::clicked, this, &MainWindow::cancel);
    connect(m_checkAllowSort, &QCheckBox::clicked, this, &MainWindow::applySortAllowed);
    connect(m_canvas, &Canvas::activated, this, &MainWindow::openPictureView);
    connect(m_view, &PictureView::closeRequested, this, &MainWindow::closePictureView);
    connect(&m_pictures, &PictureList::removed, this, &MainWindow::showPictureCount);
    connect(&m_pictures, &PictureList::inserted, this, &MainWindow::showPictureCount);
    connect(&m_history, &OrderHistory::changed, this, &MainWindow::saveOrder);
    connect(m_canvas, &Canvas::statusTextChanged, this, [this](const QString &text) {
        if (m_statusBar && !m_readingNow) // the reading's progress has the pane meanwhile
            m_statusBar->setPaneText(0, text);
    });
    connect(&m_reading, &PictureReadingJob::listing, this, &MainWindow::showListing);
    connect(&m_reading, &PictureReadingJob::progress, this, &MainWindow::showProgress);
    connect(&m_reading, &PictureReadingJob::finished, this, &MainWindow::takeReadPictures);

    // A folder dropped on a field is meant for the window, not typed into the field as a URL.
    setAcceptDrops(true);
    m_editFolder->setAcceptDrops(false);
    m_editPrefix->setAcceptDrops(false);
}

void MainWindow::widenTextsToRow(QLabel *folderLabel, QLabel *prefixLabel)
{
    using DialogUnits::widenToText;
    const int gap = 4;
    widenToText(folderLabel, m_editFolder->x() - gap);
    widenToText(m_checkSubFolders, prefixLabel->x() - gap);
    widenToText(prefixLabel, m_editPrefix->x() - gap);
    widenToText(m_checkAllowSort, m_staticHint->x() - gap);
    widenToText(m_checkShowFileName, m_btnRead->x() - gap);
    // The button keeps its size when it turns into the longer "Einlesen abbrechen".
    m_btnRead->setText(QString::fromUtf8(stopReadingText));
    widenToText(m_btnRead, m_btnConvert->x() - gap);
    m_btnRead->setText(QString::fromUtf8(readText));
}

bool MainWindow::setUpDialog()
{
    ModelessDialog::setUpDialog();
    createSystemMenu();
    m_staticHint->setText(QString::fromUtf8(hintText));
    DialogUnits::widenToText(m_staticHint, m_startWidth - 4);
    for (const QList<QWidget *> &row : std::as_const(m_controlRows)) {
        for (QWidget *control : row)
            m_templatePlaces.insert(control, control->geometry());
    }
    setMinimumSize(m_minWidth, m_minHeight);
    placeWindow();
    m_editFolder->enableFolderBrowseButton();
    loadSettings();
    setWindowIcon(m_appIcon);
    registerTooltips();
    setUpStatusBar();
    m_btnConvert->setEnabled(false);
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
    m_tooltip.setTip(m_editPrefix,
                     QStringLiteral("Wenn nicht leer, so werden die Dateien logisch sortiert\n"
                                    "D.h. Die Zahlen im Dateinamen werden in der richtigen "
                                    "Reihenfolge einsortiert"));
    m_tooltip.setTip(m_editFolder, QStringLiteral("Hier stehen die Bilder"));
    m_tooltip.setTip(m_checkAllowSort,
                     QStringLiteral("Die angezeigten Bilder im unteren Teil können mit der "
                                    "Maus sortiert werden."));
    m_tooltip.setTip(m_btnConvert,
                     QStringLiteral("Es wird ein Dialog zur Erzeugung der verschiedenen "
                                    "Bildformate angezeigt."));
    m_tooltip.setTip(m_checkShowFileName,
                     QStringLiteral("Der Dateiname ohne Verzeichnis wird am unteren Bildrand "
                                    "angezeigt."));
}

void MainWindow::setUpStatusBar()
{
    if (!m_statusBar)
        return;
    m_statusBar->setPaneInfo(0, m_statusBar->itemId(0), StatusBar::PaneStyle::Stretch, 400);
    m_statusBar->setPaneInfo(1, m_statusBar->itemId(1), StatusBar::PaneStyle::Normal, 70);
    m_statusBar->setPaneText(0, QString());
    m_statusBar->setPaneText(1, QString());
}

bool MainWindow::exchangeData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_subFolders = m_checkSubFolders->isChecked();
        m_allowSort = m_checkAllowSort->isChecked();
        m_prefix = m_editPrefix->text();
        m_showFileName = m_checkShowFileName->isChecked();
    } else {
        m_checkSubFolders->setChecked(m_subFolders);
        m_checkAllowSort->setChecked(m_allowSort);
        m_editPrefix->setText(m_prefix);
        m_checkShowFileName->setChecked(m_showFileName);
    }
    return true;
}

void MainWindow::loadSettings()
{
    m_editFolder->setText(m_profile.readString(section, QStringLiteral("BILDVERZ")));
    m_subFolders = m_profile.readInt(section, QStringLiteral("SUBVERZ"), 1) != 0;
    m_allowSort = m_profile.readInt(section, QStringLiteral("CHECKSORT"), 1) != 0;
    m_prefix = m_profile.readString(section, QStringLiteral("PREFIX"));
    m_showFileName = m_profile.readInt(section, QStringLiteral("SHOW_DATEINAME"), 1) != 0;
    m_canvas->setCellSize(m_profile.readInt(section, cellSizeKey, Canvas::defaultCellSize));
    updateData(false);
}

void MainWindow::saveSettings()
{
    if (!updateData(true))
        return;
    m_profile.writeString(section, QStringLiteral("BILDVERZ"), m_editFolder->text());
    m_profile.writeInt(section, QStringLiteral("SUBVERZ"), m_subFolders ? 1 : 0);
    m_profile.writeInt(section, QStringLiteral("CHECKSORT"), m_allowSort ? 1 : 0);
    m_profile.writeString(section, QStringLiteral("PREFIX"), m_prefix);
    m_profile.writeInt(section, QStringLiteral("SHOW_DATEINAME"), m_showFileName ? 1 : 0);
}

void MainWindow::layoutCanvas()
{
    if (!m_canvas || !m_view)
        return;
    m_canvas->setGeometry(
            QRect(QPoint(10, 170), QPoint(width() - 10, height() - 20)).adjusted(0, 0, -1, -1));
    m_view->setGeometry(rect());
    layoutControls();
}

// At the start size and wider every control stands where the template puts it. Narrower, as
// on a small screen at a large scale, each row's right end comes in by what the window lacks:
// a field or the hint gets narrower, buttons move left and push their neighbours only when
// they would touch, and the first control of a row, a label or check box, gives up width last.
void MainWindow::layoutControls()
{
    if (m_templatePlaces.isEmpty())
        return;
    const int squeeze = qMax(0, m_startWidth - width());
    const int gap = 4;
    for (const QList<QWidget *> &row : std::as_const(m_controlRows)) {
        int right = m_templatePlaces.value(row.last()).right() - squeeze;
        for (qsizetype i = row.size() - 1; i >= 0; --i) {
            QWidget *control = row.at(i);
            QRect place = m_templatePlaces.value(control);
            if (i == 0 || m_shrinkingControls.contains(control))
                place.setRight(qMax(place.left() + 20, qMin(place.right(), right)));
            else
                place.moveRight(qMin(place.right(), right));
            control->setGeometry(place);
            right = place.left() - gap;
        }
    }
}

// The place of the last session where it still fits the screens connected now; else the start
// size, no bigger than the screen, and the dialog's own place, moved onto the screen.
void MainWindow::placeWindow()
{
    const QRect saved(m_profile.readInt(section, QStringLiteral("FENSTER_X"), 0),
                      m_profile.readInt(section, QStringLiteral("FENSTER_Y"), 0),
                      m_profile.readInt(section, QStringLiteral("FENSTER_BREITE"), 0),
                      m_profile.readInt(section, QStringLiteral("FENSTER_HOEHE"), 0));
    const QList<QRect> areas = WindowPlace::availableAreas();
    if (saved.width() >= m_minWidth && saved.height() >= m_minHeight
        && WindowPlace::fits(saved, areas)) {
        setGeometry(saved);
        return;
    }
    resize(WindowPlace::boundedToScreen(QSize(m_startWidth, m_startHeight), this));
    if (WindowPlace::fits(geometry(), areas) || areas.isEmpty())
        return;
    QRect place = geometry();
    const QRect area = screen() ? screen()->availableGeometry() : areas.first();
    place.moveCenter(area.center());
    move(qMax(place.left(), area.left()), qMax(place.top(), area.top()));
}

void MainWindow::saveWindowPlace()
{
    // The normal place also of a maximised window, so that it opens maximised no more.
    const QRect place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    m_profile.writeInt(section, QStringLiteral("FENSTER_X"), place.x());
    m_profile.writeInt(section, QStringLiteral("FENSTER_Y"), place.y());
    m_profile.writeInt(section, QStringLiteral("FENSTER_BREITE"), place.width());
    m_profile.writeInt(section, QStringLiteral("FENSTER_HOEHE"), place.height());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    ModelessDialog::resizeEvent(event);
    layoutCanvas();
}

void MainWindow::showPictureCount()
{
    if (m_statusBar)
        m_statusBar->setPaneText(1, QStringLiteral("%1 Bilder").arg(m_pictures.size()));
}

void MainWindow::readFolder()
{
    // While reading, the button is "Einlesen abbrechen".
    if (m_readingNow) {
        stopReading();
        return;
    }
    if (!updateData(true))
        return;
    saveSettings();
    // Nothing is emptied for a folder that gives no pictures: the user sees why instead.
    if (const Outcome<void> usable = checkPictureFolder(m_editFolder->text()); !usable) {
        m_prompt->show(usable.problem().text(), Prompt::Icon::Warning);
        return;
    }
    startReading();
}

void MainWindow::startReading()
{
    m_readingNow = true;
    m_closeAfterReading = false;
    m_btnRead->setText(QString::fromUtf8(stopReadingText));
    m_btnConvert->setEnabled(false);
    m_readFolder = QFileInfo(m_editFolder->text()).absoluteFilePath();
    m_reading.start(m_editFolder->text(), m_subFolders, m_prefix);
}

void MainWindow::stopReading()
{
    if (m_readingNow)
        m_reading.stop();
}

void MainWindow::takeReadPictures()
{
    m_readingNow = false;
    m_btnRead->setText(QString::fromUtf8(readText));
    m_canvas->setDrawFileNames(m_showFileName);
    m_pictures.deleteAll();
    m_reading.takeRecords(m_pictures);
    restoreOrder(m_reading.result());
    m_canvas->updateScrollRange();
    m_canvas->viewport()->update();
    m_btnConvert->setEnabled(m_pictures.size() > 0);
    showPictureCount();
    showReadingEnd(m_reading.result());
    showPrefixMatchingNothing();
    Q_EMIT picturesRead();
    if (m_closeAfterReading)
        cancel();
}

void MainWindow::showReadingEnd(const PicturesRead &read)
{
    if (m_statusBar && read.stopped)
        m_statusBar->setPaneText(
                0,
                read.listingComplete ? QStringLiteral("Einlesen abgebrochen nach %1 von %2 Dateien")
                                               .arg(read.filesRead)
                                               .arg(read.listed)
                                     : QStringLiteral("Einlesen abgebrochen"));
    // One message for all of them: one box a file makes a big folder impossible to read.
    if (const QString message = unreadableFilesMessage(read);
        !message.isEmpty() && !m_closeAfterReading)
        m_prompt->show(message, Prompt::Icon::Warning);
}

void MainWindow::restoreOrder(const PicturesRead &read)
{
    m_history.startOver(m_readFolder);
    m_keys.clear();
    m_orderStore.reset();
    if (read.stopped)
        return;
    QStringList paths;
    for (int i = 0; i < m_pictures.size(); ++i) {
        const PictureEntry *entry = m_pictures.at(i);
        paths.append(entry ? entry->m_listedPath : QString());
        if (entry)
            m_keys.insert(entry->id(), PictureKey::of(m_readFolder, entry->m_listedPath));
    }
    m_orderStore.emplace(m_readFolder, m_subFolders, m_prefix);
    QString note;
    const std::optional<SavedOrder> saved = m_orderStore->load(&note);
    if (!saved) {
        if (m_statusBar && !note.isEmpty())
            m_statusBar->setPaneText(0, note);
        return;
    }
    // Not a step of the user's: the steps to undo begin with the order as it was left.
    const OrderRestore restored = PictureArrangement::restore(*saved, m_readFolder, paths);
    PictureArrangement::apply(m_pictures, restored.order);
    m_history.setRule(saved->rule);
    if (!m_statusBar)
        return;
    QString text = QStringLiteral("Reihenfolge vom %1 wiederhergestellt")
                           .arg(saved->saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    if (restored.added == 1)
        text += QStringLiteral(", 1 neues Bild eingefügt");
    else if (restored.added > 1)
        text += QStringLiteral(", %1 neue Bilder eingefügt").arg(restored.added);
    m_statusBar->setPaneText(0, text);
}

void MainWindow::saveOrder()
{
    if (!m_orderStore)
        return;
    SavedOrder order;
    order.rule = m_history.rule();
    order.saved = QDateTime::currentDateTimeUtc();
    QSet<quint64> shown;
    for (int i = 0; i < m_pictures.size(); ++i) {
        const PictureEntry *entry = m_pictures.at(i);
        if (!entry || !m_keys.contains(entry->id()))
            continue;
        shown.insert(entry->id());
        order.pictures.append(m_keys.value(entry->id()));
    }
    // Every picture of the reading that is not shown was removed by the user, now or in an
    // earlier run, and stays removed.
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (!shown.contains(it.key()))
            order.removed.append(it.value());
    }
    QString problem;
    if (!m_orderStore->save(order, &problem) && m_statusBar)
        m_statusBar->setPaneText(0, problem);
}

void MainWindow::showPrefixMatchingNothing()
{
    QStringList paths;
    for (int i = 0; i < m_pictures.size(); ++i)
        paths << m_pictures.at(i)->m_listedPath;
    if (m_statusBar && !m_prefix.isEmpty() && !paths.isEmpty()
        && !anyNameBeginsWith(paths, m_prefix))
        m_statusBar->setPaneText(0, noNameBeginsWithText(m_prefix));
}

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

void MainWindow::openConversion()
{
    // The dialog holds this window disabled for as long as it is open.
    if (m_createConvertDialog)
        m_createConvertDialog(m_editFolder->text(), this, &m_pictures);
}

void MainWindow::applySortAllowed()
{
    if (!updateData(true))
        return;
    m_staticHint->setVisible(m_allowSort);
    m_canvas->setSortEnabled(m_allowSort); // switched off, the canvas drops its mark
}

void MainWindow::openPictureView(int index)
{
    m_view->setGeometry(rect());
    m_view->show();
    m_view->raise();
    m_view->setFocus(Qt::OtherFocusReason);
    m_view->showPicture(index);
}

void MainWindow::closePictureView(int index)
{
    if (m_view->isHidden())
        return;
    m_view->hide();
    if (index >= 0)
        m_canvas->showPicture(index);
    m_canvas->setFocus(Qt::OtherFocusReason);
    m_canvas->viewport()->update();
}

void MainWindow::showAbout()
{
    AboutDialog about(m_profile.path(), this);
    about.setWindowIcon(m_appIcon);
    about.exec();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Only what no child takes arrives here: a free spot of the window.
    m_systemMenu->popup(event->globalPos());
}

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
    if (!m_readingNow && (focus == m_editFolder || focus == m_editPrefix))
        readFolder();
}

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
    saveWindowPlace();
    destroyWindow();
}

QString MainWindow::droppedFolder(const QMimeData *data) const
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // A dropped picture stands for the folder it lies in.
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    return QString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_readingNow && isEnabled() && !droppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString folder = droppedFolder(event->mimeData());
    if (m_readingNow || folder.isEmpty())
        return;
    event->acceptProposedAction();
    m_editFolder->setText(folder);
    readFolder();
}
