#pragma once

#include "browser/ControlRows.h"
#include "browser/PictureReadingJob.h"
#include "browser/StoredWindowPlace.h"
#include "framework/ModelessDialog.h"
#include "framework/Tooltips.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureList.h"

#include <functional>
#include <memory>

class Canvas;
class OrderKeeper;
class PictureView;
class BrowseEdit;
class SettingsFile;
class Prompt;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The main window: the user chooses a picture folder, whether subfolders count and which
// prefix the file names must have, reads the pictures into the thumbnail canvas, reorders
// them there while "Sortieren erlauben" is on, and opens the conversion dialog for them.
//
// Its five choices live in section "PIXWANDDLG" of the settingsFile, the sixth (which file of
// a RAW+JPEG pair is read, "Bei RAW+JPEG verwenden:") as RAW_PAARE in the conversion's section,
// where the command line and its --set find it too; they are written when pictures are read
// and when the window is closed (Escape, the close box, "Fenster schließen"). Another choice
// for the pairs reads a folder already read again. Enter in the folder or the prefix field reads
// the pictures; a folder dropped on the window (or a file, for its folder) goes into the folder
// field and is read.
//
// The reading runs on a thread of its own: the status bar shows how far it got, "Bilder
// Einlesen" becomes "Einlesen abbrechen", and that button or Escape calls it off; closing the
// window calls it off and closes when it has ended. The pictures read, up to a stop, replace
// the list when the reading ends; the files that could not be read are named in one message.
// Message boxes go through the prompt. Profile and prompt must outlive the dialog.
//
// The order the user gives the pictures is the user's work: every change goes through the
// order history (undo with Ctrl+Z, redo with Ctrl+Shift+Z or Ctrl+Y) and is saved at once by
// the order keeper for the folder, subfolder setting and prefix; a complete reading of the same
// folder restores it and says so in the status bar. A reading that was stopped restores and
// saves nothing: it does not know every picture of the folder. The folder is taken in its
// canonical form when the reading starts (canonicalFolder), and that form is what the reading,
// the saved order and the conversion get, whatever the field says later.
class MainWindow : public ModelessDialog
{
    Q_OBJECT

public:
    // Creates the conversion dialog for the folder the pictures were read from (its canonical
    // path, not the field's text, which the user may have changed since) and the window's
    // picture list and shows it; returns its window, or null when it could not be created. The
    // dialog keeps this window disabled while it is open (it holds a ParentWindowLock on it).
    using ConvertDialogFactory = std::function<QWidget *(
            const QString &sourceFolder, MainWindow *parent, PictureList *pictures)>;

    MainWindow(SettingsFile &settingsFile, Prompt *prompt, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setConvertDialogFactory(ConvertDialogFactory factory);
    // The outputs that the conversion of the current settings writes, asked afresh for each
    // reading, which leaves them out when their target folder lies inside the picture folder.
    // Without a source every file is read.
    using OwnOutputsSource = std::function<OwnOutputs()>;
    void setOwnOutputsSource(OwnOutputsSource source) { m_ownOutputs = std::move(source); }

    void loadSettings();
    void saveSettings();
    void layoutCanvas();
    void showPictureCount();

    Canvas *canvas() const { return m_canvas; }
    // The full view of one picture over the grid; hidden while the grid is shown.
    PictureView *pictureView() const { return m_view; }
    // The pictures read, in the order the user gave them; the canvas shows them, the
    // conversion dialog reads them.
    PictureList &pictures() { return m_pictures; }
    OrderHistory &orderHistory() { return m_history; }
    QMenu *systemMenu() const { return m_systemMenu; }
    PictureReadingJob &readingJob() { return m_reading; }

    // The choice for RAW+JPEG pairs, for a test to reach.
    QComboBox *rawPairsBox() const { return m_rawPairsBox; }

public Q_SLOTS:
    void readFolder();
    virtual void openConversion();
    void applySortAllowed();
    // Shows the picture at index large over the grid, and back to the grid with it in view.
    void openPictureView(int index);
    void closePictureView(int index);
    void showAbout();
    void confirm() override;
    void cancel() override;

Q_SIGNALS:
    // A reading ended, to its end or stopped, and the list shows what it read.
    void picturesRead();

protected:
    bool setUpDialog() override;
    bool exchangeData(bool saveAndValidate) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canClose() const override { return !m_readingNow; }

private:
    void createControls();
    void widenTextsToRow(QLabel *folderLabel, QLabel *prefixLabel);
    void createSystemMenu();
    void registerTooltips();
    void setUpStatusBar();
    void startReading();
    void rereadForRawPairs();
    void stopReading();
    void takeReadPictures();
    void showProgress(const QString &path, int index, int count);
    void showListing(const QString &folder);
    void showPrefixMatchingNothing();
    void showReadingEnd(const PicturesRead &read);
    // Restores the saved order; the status text it gives, or nothing.
    QString restoreOrder(const PicturesRead &read);
    void saveOrder();
    void showStatus(const QString &text);
    void createUndoActions();

    // The size a first start opens with, where the screen has room for it.
    const int m_startWidth = 690;
    const int m_startHeight = 495;
    // The least the controls need: their rows close up to the right, the grid keeps a row.
    const int m_minWidth = 620;
    const int m_minHeight = 340;

    SettingsFile &m_settingsFile;
    Prompt *m_prompt;
    StoredWindowPlace m_place; // where the window stood when it was last closed
    ConvertDialogFactory m_createConvertDialog;
    OwnOutputsSource m_ownOutputs;

    PictureList m_pictures;
    OrderHistory m_history {m_pictures};
    // The choices of the last reading started: its folder in canonical form, subfolder setting
    // and prefix, as the fields may say otherwise by now.
    QString m_readFolder;
    bool m_readSubfolders = false;
    QString m_readPrefix;
    RawPairs m_readRawPairs = RawPairs::Jpeg;
    // Keeps the order of the pictures shown; none after a stopped reading.
    std::unique_ptr<OrderKeeper> m_keeper;
    Tooltips m_tooltips;
    QIcon m_appIcon;
    BrowseEdit *m_folderEdit = nullptr;
    Canvas *m_canvas = nullptr;
    PictureView *m_view = nullptr;
    ControlRows m_controlRows; // above the grid
    QPushButton *m_readButton = nullptr;
    QPushButton *m_convertButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QCheckBox *m_subfoldersBox = nullptr;
    QCheckBox *m_allowSortBox = nullptr;
    QLabel *m_hintLabel = nullptr;
    QLineEdit *m_prefixEdit = nullptr;
    QCheckBox *m_showFileNameBox = nullptr;
    QLabel *m_rawPairsLabel = nullptr;
    QComboBox *m_rawPairsBox = nullptr; // items in the order of RawPairs
    QMenu *m_systemMenu = nullptr;

    bool m_subfolders = false;
    bool m_allowSort = false;
    QString m_prefix;
    RawPairs m_rawPairs = RawPairs::Jpeg;
    bool m_showFileName = true;
    bool m_readingNow = false;
    bool m_closeAfterReading = false;
    PictureReadingJob m_reading;
};
