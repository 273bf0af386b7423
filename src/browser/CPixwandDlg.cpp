/*
 * Runs the picture window: settings go from the profile into members and controls, a reading fills
 * the canvas, and the canvas's list is handed to the conversion dialog. The constructor builds and
 * connects the controls, OnInitDialog fills them. m_bReading decides what the read button, Escape,
 * Enter, a drop and closing do; StartReading sets it and OnReadingFinished alone clears it. So a
 * stop is only a request, and the list, the button and a pending close are dealt with when the job
 * reports its end.
 */
#include "CPixwandDlg.h"

#include "app/CAboutDlg.h"
#include "browser/PictureReading.h"
#include "canvas/CCanvas.h"
#include "files/CProfile.h"
#include "files/RawPath.h"
#include "framework/CDlgStatusBar.h"
#include "framework/CEditBrowseCtrl.h"
#include "framework/DialogUnits.h"
#include "framework/IPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using DialogUnits::ToPixels;

namespace {

const QString section = QStringLiteral("PIXWANDDLG");
// Two entries, two panes: pane 0 takes progress and hints, pane 1 the picture count. The
// constructor passes the length as a plain 2, which has to change along with this array.
const quint32 statusIndicators[] = {0, 105};

const char hintText[] = "1. Bild markieren. 2. Bild anklicken, so beide Bilder vertauschen. "
                        "(siehe auch rechte Maustaste)\n"
                        "Wenn Shift-Taste gedrückt, so 1. Bild vor dem 2. Bild verschieben.\n"
                        "Wenn Strg-Taste gedrückt, so 1. Bild nach dem 2. Bild verschieben.";

// Both texts belong to the same button; which one shows follows m_bReading.
const char readText[] = "Bilder Einlesen";
const char stopReadingText[] = "Einlesen abbrechen";

// rect is in pixels, so callers convert with ToPixels first. The parent owns the label and deletes
// it.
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

// Only builds the window; stored settings, minimum size and the canvas's real place come with
// OnInitDialog.
CPixwandDlg::CPixwandDlg(CProfile &profile, IPrompt *prompt, QWidget *parent)
    : CModelessMain(parent)
    , m_profile(profile)
    , m_pPrompt(prompt)
    , m_hAppIcon(QStringLiteral(":/pixwand/pixwand.png"))
{
    setWindowTitle(QStringLiteral("Pixwand"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setStatusIndicators(statusIndicators, 2);
    resize(ToPixels(0, 0, 455, 260).size());
    CreateControls();
}

CPixwandDlg::~CPixwandDlg() = default;

void CPixwandDlg::SetConvertDialogFactory(ConvertDialogFactory factory)
{
    m_createConvertDialog = std::move(factory);
}

// Qt's Tab key follows the order in which the children are created unless told otherwise, so
// moving a block here also changes the way through the window by keyboard.
void CPixwandDlg::CreateControls()
{
    QLabel *folderLabel = createStatic(this, "Verzeichnis der Bilder", ToPixels(7, 9, 68, 8));
    m_editFolder = new CEditBrowseCtrl(this);
    m_editFolder->setObjectName(QStringLiteral("editFolder"));
    m_editFolder->setGeometry(ToPixels(89, 4, 295, 14));

    m_checkSubFolders = createCheckBox(this, "checkSubFolders", "Mit Unterverzeichnis",
                                       ToPixels(7, 25, 81, 10));
    QLabel *prefixLabel
            = createStatic(this,
                           "Nur Bilder einlesen, die mit dieser Zeichenkette beginnen.\n"
                           "Wenn nicht leer, so werden die Bilder logisch sortiert.",
                           ToPixels(124, 24, 189, 19));
    m_editPrefix = new QLineEdit(this);
    m_editPrefix->setObjectName(QStringLiteral("editPrefix"));
    m_editPrefix->setGeometry(ToPixels(318, 24, 66, 14));

    m_checkAllowSort
            = createCheckBox(this, "checkAllowSort", "Sortieren erlauben", ToPixels(7, 56, 75, 10));
    m_staticHint = createStatic(this, "", ToPixels(89, 49, 352, 27));
    m_staticHint->setObjectName(QStringLiteral("staticHint"));
    m_checkShowFileName
            = createCheckBox(this, "checkShowFileName", "Mit Dateiname am unteren Bildrand",
                             ToPixels(7, 82, 127, 10));

    m_btnRead = createButton(this, "btnRead", readText, ToPixels(163, 80, 72, 14));
    m_btnConvert
            = createButton(this, "btnConvert", "Fotoumwandlung ...", ToPixels(249, 80, 83, 14));
    m_btnClose = createButton(this, "btnClose", "Fenster schließen", ToPixels(371, 80, 70, 14));

    // Comes after the controls of the upper rows have their places, since it measures from their
    // left edges.
    WidenTextsToRow(folderLabel, prefixLabel);

    m_canvas = new CCanvas(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    // Holds only until LayoutCanvas fits the canvas to the window.
    m_canvas->setGeometry(ToPixels(7, 104, 154, 69));

    connect(m_btnRead, &QPushButton::clicked, this, &CPixwandDlg::OnBnClickedReadPictures);
    connect(m_btnConvert, &QPushButton::clicked, this, &CPixwandDlg::OnBnClickedConvert);
    connect(m_btnClose, &QPushButton::clicked, this, &CPixwandDlg::OnCancel);
    // clicked, unlike toggled, is not emitted by setChecked. Filling the controls from the members
    // therefore does not run the handler, and OnInitDialog has to call it itself.
    connect(m_checkAllowSort, &QCheckBox::clicked, this, &CPixwandDlg::OnBnClickedAllowSort);
    connect(m_canvas, &CCanvas::PictureRemoved, this, &CPixwandDlg::ShowPictureCount);
    connect(m_canvas, &CCanvas::statusTextChanged, this, [this](const QString &text) {
        if (m_pStatusBar && !m_bReading) // the reading's progress has the pane meanwhile
            m_pStatusBar->SetPaneText(0, text);
    });
    connect(&m_reading, &PictureReadingJob::listing, this, &CPixwandDlg::ShowListing);
    connect(&m_reading, &PictureReadingJob::progress, this, &CPixwandDlg::ShowProgress);
    connect(&m_reading, &PictureReadingJob::finished, this, &CPixwandDlg::OnReadingFinished);

    // A folder dropped on a field is meant for the window, not typed into the field as a URL.
    setAcceptDrops(true);
    // Qt offers a drag that a child does not take to the nearest parent that accepts drops, here
    // the window, where dragEnterEvent and dropEvent handle it.
    m_editFolder->setAcceptDrops(false);
    m_editPrefix->setAcceptDrops(false);
}

// Gives each text room up to 4 pixels before its right neighbour, so that a wider font does not
// cut it off or run it into the next control. A neighbour at x = 200 gives the limit 196.
void CPixwandDlg::WidenTextsToRow(QLabel *folderLabel, QLabel *prefixLabel)
{
    using DialogUnits::WidenToText;
    const int gap = 4;
    WidenToText(folderLabel, m_editFolder->x() - gap);
    WidenToText(m_checkSubFolders, prefixLabel->x() - gap);
    WidenToText(prefixLabel, m_editPrefix->x() - gap);
    WidenToText(m_checkAllowSort, m_staticHint->x() - gap);
    WidenToText(m_checkShowFileName, m_btnRead->x() - gap);
    // The button keeps its size when it turns into the longer "Einlesen abbrechen".
    m_btnRead->setText(QString::fromUtf8(stopReadingText));
    // Measured while the longer text is set; the short one is put back afterwards.
    WidenToText(m_btnRead, m_btnConvert->x() - gap);
    m_btnRead->setText(QString::fromUtf8(readText));
}

// The order matters: LoadSettings has to fill the check boxes before OnBnClickedAllowSort reads
// them back, otherwise the canvas and the hint would follow the boxes' unset state instead of the
// profile.
bool CPixwandDlg::OnInitDialog()
{
    CModelessMain::OnInitDialog();
    CreateSystemMenu();
    resize(m_nMinWidth, m_nMinHeight);
    setMinimumSize(m_nMinWidth, m_nMinHeight);
    m_staticHint->setText(QString::fromUtf8(hintText));
    DialogUnits::WidenToText(m_staticHint, m_nMinWidth - 4);
    m_editFolder->EnableFolderBrowseButton();
    LoadSettings();
    setWindowIcon(m_hAppIcon);
    RegisterTooltips();
    SetUpStatusBar();
    // There is nothing to convert until a reading has brought pictures; OnReadingFinished switches
    // the button on.
    m_btnConvert->setEnabled(false);
    LayoutCanvas();
    UpdateData(false);
    OnBnClickedAllowSort();
    return true;
}

void CPixwandDlg::CreateSystemMenu()
{
    // The window manager's system menu cannot take entries of the program, so the entry
    // lives in the window's own context menu and on F1.
    m_pSystemMenu = new QMenu(this);
    m_pSystemMenu->addSeparator();
    QAction *about = m_pSystemMenu->addAction(QStringLiteral("&Info über Pixwand..."));
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    // An action that sits only in a popup menu does not react to its shortcut. Adding it to the
    // window as well makes F1 work while the menu is closed.
    addAction(about);
    connect(about, &QAction::triggered, this, &CPixwandDlg::OnAbout);
    ConnectMenuPrompts(m_pSystemMenu);
}

void CPixwandDlg::RegisterTooltips()
{
    m_tooltip.AddTool(m_editPrefix,
                      QStringLiteral("Wenn nicht leer, so werden die Dateien logisch sortiert\n"
                                     "D.h. Die Zahlen im Dateinamen werden in der richtigen "
                                     "Reihenfolge einsortiert"));
    m_tooltip.AddTool(m_editFolder, QStringLiteral("Hier stehen die Bilder"));
    m_tooltip.AddTool(m_checkAllowSort,
                      QStringLiteral("Die angezeigten Bilder im unteren Teil können mit der "
                                     "Maus sortiert werden."));
    m_tooltip.AddTool(m_btnConvert,
                      QStringLiteral("Es wird ein Dialog zur Erzeugung der verschiedenen "
                                     "Bildformate angezeigt."));
    m_tooltip.AddTool(m_checkShowFileName,
                      QStringLiteral("Der Dateiname ohne Verzeichnis wird am unteren Bildrand "
                                     "angezeigt."));
}

// Pane 0 takes the free width and pane 1 keeps its own. The ids are read back and passed on
// unchanged, so only style and width are set here.
void CPixwandDlg::SetUpStatusBar()
{
    if (!m_pStatusBar)
        return;
    m_pStatusBar->SetPaneInfo(0, m_pStatusBar->GetItemID(0), CDlgStatusBar::Stretch, 400);
    m_pStatusBar->SetPaneInfo(1, m_pStatusBar->GetItemID(1), CDlgStatusBar::Normal, 70);
    m_pStatusBar->SetPaneText(0, QString());
    m_pStatusBar->SetPaneText(1, QString());
}

// Copies from the controls to the members when bSaveAndValidate is true, and the other way when
// false. The folder is not part of it: its text lives in m_editFolder alone and is read there each
// time it is needed.
bool CPixwandDlg::DoDataExchange(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_bSubFolders = m_checkSubFolders->isChecked();
        m_bAllowSort = m_checkAllowSort->isChecked();
        m_strPrefix = m_editPrefix->text();
        m_bShowFileName = m_checkShowFileName->isChecked();
    } else {
        m_checkSubFolders->setChecked(m_bSubFolders);
        m_checkAllowSort->setChecked(m_bAllowSort);
        m_editPrefix->setText(m_strPrefix);
        m_checkShowFileName->setChecked(m_bShowFileName);
    }
    return true;
}

// Switches are stored as numbers: 0 is off, any other value is on, and a missing key counts as on
// through the default 1. A stored 2 thus loads as on and is written back as 1.
void CPixwandDlg::LoadSettings()
{
    m_editFolder->setText(m_profile.GetProfileString(section, QStringLiteral("BILDVERZ")));
    m_bSubFolders = m_profile.GetProfileInt(section, QStringLiteral("SUBVERZ"), 1) != 0;
    m_bAllowSort = m_profile.GetProfileInt(section, QStringLiteral("CHECKSORT"), 1) != 0;
    m_strPrefix = m_profile.GetProfileString(section, QStringLiteral("PREFIX"));
    m_bShowFileName = m_profile.GetProfileInt(section, QStringLiteral("SHOW_DATEINAME"), 1) != 0;
    UpdateData(false);
}

// Takes over the controls first, so that what is written is what the user sees, not what the
// members held since the last exchange.
void CPixwandDlg::SaveSettings()
{
    if (!UpdateData(true))
        return;
    m_profile.WriteProfileString(section, QStringLiteral("BILDVERZ"), m_editFolder->text());
    m_profile.WriteProfileInt(section, QStringLiteral("SUBVERZ"), m_bSubFolders ? 1 : 0);
    m_profile.WriteProfileInt(section, QStringLiteral("CHECKSORT"), m_bAllowSort ? 1 : 0);
    m_profile.WriteProfileString(section, QStringLiteral("PREFIX"), m_strPrefix);
    m_profile.WriteProfileInt(section, QStringLiteral("SHOW_DATEINAME"), m_bShowFileName ? 1 : 0);
}

// Leaves 10 pixels at the sides, 170 above for the controls and 20 below for the status bar. QRect
// counts its bottom right corner as inside, hence the -1: at 690 x 495 the corner (680, 475)
// becomes (679, 474), a canvas of 670 x 305. A resize may come before the canvas exists, so null
// is let through.
void CPixwandDlg::LayoutCanvas()
{
    if (!m_canvas)
        return;
    m_canvas->setGeometry(
            QRect(QPoint(10, 170), QPoint(width() - 10, height() - 20)).adjusted(0, 0, -1, -1));
}

void CPixwandDlg::resizeEvent(QResizeEvent *event)
{
    CModelessMain::resizeEvent(event);
    LayoutCanvas();
}

// Also the slot for PictureRemoved, so the number follows when a picture is taken out of the
// canvas.
void CPixwandDlg::ShowPictureCount()
{
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(1, QStringLiteral("%1 Bilder").arg(m_canvas->images().size()));
}

void CPixwandDlg::OnBnClickedReadPictures()
{
    // While reading, the button is "Einlesen abbrechen".
    if (m_bReading) {
        StopReading();
        return;
    }
    if (!UpdateData(true))
        return;
    // Written before the folder is checked, so a folder that has a problem is remembered too.
    SaveSettings();
    // Nothing is emptied for a folder that gives no pictures: the user sees why instead.
    if (const QString problem = pictureFolderProblem(m_editFolder->text()); !problem.isEmpty()) {
        m_pPrompt->show(problem, IPrompt::Warning);
        return;
    }
    StartReading();
}

// The flag and the texts are set before the job starts, so that whatever it signals already meets
// the reading state. The old pictures stay in the canvas until the end. A close wish left from an
// earlier reading is cleared, or this one would close the window when done.
void CPixwandDlg::StartReading()
{
    m_bReading = true;
    m_bCloseAfterReading = false;
    m_btnRead->setText(QString::fromUtf8(stopReadingText));
    m_btnConvert->setEnabled(false);
    m_reading.start(m_editFolder->text(), m_bSubFolders, m_strPrefix);
}

// Only asks the job to stop. Flag and button text stay as they are until OnReadingFinished, so no
// second reading can start in between.
void CPixwandDlg::StopReading()
{
    if (m_bReading)
        m_reading.stop();
}

// Runs for a complete and for a stopped reading alike. The flag falls first: the canvas may write
// to pane 0 again, and OnCancel below closes instead of asking for another stop.
void CPixwandDlg::OnReadingFinished()
{
    m_bReading = false;
    m_btnRead->setText(QString::fromUtf8(readText));
    // The box has no handler of its own, so ticking it shows in the canvas only after the next
    // reading.
    m_canvas->setDrawFileNames(m_bShowFileName);
    // Emptied before the new records are taken over, so that they replace the old pictures instead
    // of joining them.
    m_canvas->DeleteAllImages();
    m_reading.takeRecords(m_canvas->images());
    // The scroll range depends on the number of pictures, so it follows the change of the list and
    // precedes the repaint.
    m_canvas->UpdateScrollRange();
    m_canvas->viewport()->update();
    m_btnConvert->setEnabled(m_canvas->images().size() > 0);
    ShowPictureCount();
    ShowReadingEnd(m_reading.result());
    Q_EMIT picturesRead();
    // Comes last, because OnCancel destroys the window; by then the settings can be saved and
    // picturesRead has been sent.
    if (m_bCloseAfterReading)
        OnCancel();
}

// The total is known only once the listing is complete. A stop after 12 of 40 files reads
// "Einlesen abgebrochen nach 12 von 40 Dateien", a stop during the listing names no numbers. While
// the window is about to close, no message box holds it up.
void CPixwandDlg::ShowReadingEnd(const PicturesRead &read)
{
    if (m_pStatusBar && read.stopped)
        m_pStatusBar->SetPaneText(
                0,
                read.listingComplete ? QStringLiteral("Einlesen abgebrochen nach %1 von %2 Dateien")
                                               .arg(read.filesRead)
                                               .arg(read.listed)
                                     : QStringLiteral("Einlesen abgebrochen"));
    // One message for all of them: one box a file makes a big folder impossible to read.
    if (const QString message = unreadableFilesMessage(read);
        !message.isEmpty() && !m_bCloseAfterReading)
        m_pPrompt->show(message, IPrompt::Warning);
}

// All three values go into one arg call, which replaces the markers in a single pass. With chained
// calls, a path containing "%2" would have its own text replaced by the index.
void CPixwandDlg::ShowProgress(const QString &path, int index, int count)
{
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(
                0,
                QStringLiteral("%1 (%2 von %3)")
                        .arg(displayPath(path), QString::number(index), QString::number(count)),
                false);
}

void CPixwandDlg::ShowListing(const QString &folder)
{
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(0, QStringLiteral("Durchsuche %1").arg(displayPath(folder)),
                                  false);
}

// Hands over the address of the canvas's own list, not a copy, so the dialog works on the pictures
// and the order shown here. Without a factory the click does nothing.
void CPixwandDlg::OnBnClickedConvert()
{
    // The dialog holds this window disabled for as long as it is open.
    if (m_createConvertDialog)
        m_createConvertDialog(m_editFolder->text(), this, &m_canvas->images());
}

// Called by a click and once by OnInitDialog. Switching sorting off also drops the marks: -1 is no
// picture's index, so a first picture chosen for a swap does not stay marked.
void CPixwandDlg::OnBnClickedAllowSort()
{
    if (!UpdateData(true))
        return;
    m_staticHint->setVisible(m_bAllowSort);
    m_canvas->setSortEnabled(m_bAllowSort);
    if (!m_bAllowSort) {
        m_canvas->images().MarkOnly(-1);
        m_canvas->viewport()->repaint();
    }
}

void CPixwandDlg::OnAbout()
{
    CAboutDlg about(m_profile.path(), this);
    about.setWindowIcon(m_hAppIcon);
    // exec returns when the dialog is closed, so it can live on the stack.
    about.exec();
}

void CPixwandDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // Only what no child takes arrives here: a free spot of the window.
    m_pSystemMenu->popup(event->globalPos());
}

void CPixwandDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape during a reading calls the reading off, not the window.
    if (m_bReading && event->key() == Qt::Key_Escape) {
        // The close wish is left alone: Escape by itself keeps the window open, but after a click
        // on the close button the window still closes when the reading ends.
        StopReading();
        return;
    }
    CModelessMain::keyPressEvent(event);
}

void CPixwandDlg::OnOK()
{
    // The window has nothing to confirm. Enter in a field of the folder is what the user does
    // after typing it, so it reads; ending the program there would lose what was typed.
    const QWidget *focus = focusWidget();
    // While reading, Enter must do nothing, because OnBnClickedReadPictures would then stop the
    // reading.
    if (!m_bReading && (focus == m_editFolder || focus == m_editPrefix))
        OnBnClickedReadPictures();
}

// Closes in two passes if a reading runs: the first notes the wish and asks for the stop, the
// second comes from OnReadingFinished, saves and destroys the window.
void CPixwandDlg::OnCancel()
{
    // The conversion dialog keeps this window disabled and uses its picture list, so the window
    // must not go away beneath it.
    if (!isEnabled())
        return;
    if (m_bReading) {
        m_bCloseAfterReading = true;
        StopReading();
        return;
    }
    SaveSettings();
    DestroyWindow();
}

// The first local URL that exists decides, and the rest are ignored. Dropping /bilder/a.png gives
// /bilder; entries that are missing or not local are passed over.
QString CPixwandDlg::DroppedFolder(const QMimeData *data) const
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

// Qt delivers a drop only if the drag was accepted here, so the pointer already shows that a web
// address or a drop during a reading is refused.
void CPixwandDlg::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_bReading && isEnabled() && !DroppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CPixwandDlg::dropEvent(QDropEvent *event)
{
    const QString folder = DroppedFolder(event->mimeData());
    // Asked again, since a reading may have begun after the drag entered. It also keeps the call
    // below from acting as "Einlesen abbrechen".
    if (m_bReading || folder.isEmpty())
        return;
    event->acceptProposedAction();
    // Has to precede the reading, which takes its folder from this field.
    m_editFolder->setText(folder);
    OnBnClickedReadPictures();
}
