#pragma once

#include "browser/PictureReadingJob.h"
#include "framework/CModelessMain.h"
#include "framework/CMyTooltipCtrl.h"

#include <functional>

class CBildArray;
class CCanvas;
class CEditBrowseCtrl;
class CProfile;
class IPrompt;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;

// The main window: the user chooses a picture folder, whether subfolders count and which
// prefix the file names must have, reads the pictures into the thumbnail canvas, reorders
// them there while "Sortieren erlauben" is on, and opens the conversion dialog for them.
//
// Its five choices live in section "PIXWANDDLG" of the profile; they are written when
// pictures are read and when the window is closed (Escape, the close box, "Fenster
// schließen"). Enter in the folder or the prefix field reads the pictures; a folder dropped on
// the window (or a file, for its folder) goes into the folder field and is read.
//
// The reading runs on a thread of its own: the status bar shows how far it got, "Bilder
// Einlesen" becomes "Einlesen abbrechen", and that button or Escape calls it off; closing the
// window calls it off and closes when it has ended. The pictures read, up to a stop, replace
// the list when the reading ends; the files that could not be read are named in one message.
// Message boxes go through the prompt. Profile and prompt must outlive the dialog.
class CPixwandDlg : public CModelessMain
{
    Q_OBJECT

public:
    // Creates the conversion dialog for the folder text and the shared image list and
    // shows it; returns its window, or null when it could not be created. The dialog keeps
    // this window disabled while it is open (it holds a ParentWindowLock on it).
    using ConvertDialogFactory = std::function<QWidget *(
            const QString &strSourceDir, CPixwandDlg *pParentDlg, CBildArray *pImageList)>;

    CPixwandDlg(CProfile &profile, IPrompt *prompt, QWidget *parent = nullptr);
    ~CPixwandDlg() override;

    void SetConvertDialogFactory(ConvertDialogFactory factory);

    void LoadSettings();
    void SaveSettings();
    void LayoutCanvas();
    void ShowPictureCount();

    CCanvas *canvas() const { return m_canvas; }
    QMenu *systemMenu() const { return m_pSystemMenu; }
    PictureReadingJob &readingJob() { return m_reading; }
    bool isReading() const { return m_bReading; }

public Q_SLOTS:
    void OnBnClickedReadPictures();
    virtual void OnBnClickedConvert();
    void OnBnClickedAllowSort();
    void OnAbout();
    void OnOK() override;
    void OnCancel() override;

Q_SIGNALS:
    // A reading ended, to its end or stopped, and the list shows what it read.
    void picturesRead();

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool bSaveAndValidate) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool CanClose() const override { return !m_bReading; }

private:
    void CreateControls();
    void WidenTextsToRow(QLabel *folderLabel, QLabel *prefixLabel);
    void CreateSystemMenu();
    void RegisterTooltips();
    void SetUpStatusBar();
    void StartReading();
    void StopReading();
    void OnReadingFinished();
    void ShowProgress(const QString &path, int index, int count);
    void ShowListing(const QString &folder);
    void ShowReadingEnd(const PicturesRead &read);
    QString DroppedFolder(const QMimeData *data) const;

    const int m_nMinWidth = 690;
    const int m_nMinHeight = 495;

    CProfile &m_profile;
    IPrompt *m_pPrompt;
    ConvertDialogFactory m_createConvertDialog;

    CMyTooltipCtrl m_tooltip;
    QIcon m_hAppIcon;
    CEditBrowseCtrl *m_editFolder = nullptr;
    CCanvas *m_canvas = nullptr;
    QPushButton *m_btnRead = nullptr;
    QPushButton *m_btnConvert = nullptr;
    QPushButton *m_btnClose = nullptr;
    QCheckBox *m_checkSubFolders = nullptr;
    QCheckBox *m_checkAllowSort = nullptr;
    QLabel *m_staticHint = nullptr;
    QLineEdit *m_editPrefix = nullptr;
    QCheckBox *m_checkShowFileName = nullptr;
    QMenu *m_pSystemMenu = nullptr;

    bool m_bSubFolders = false;
    bool m_bAllowSort = false;
    QString m_strPrefix;
    bool m_bShowFileName = true;
    bool m_bReading = false;
    bool m_bCloseAfterReading = false;
    PictureReadingJob m_reading;
};
