#pragma once

#include "convert/CKonvertSettings.h"
#include "framework/CModelessMain.h"
#include "framework/CMyTooltipCtrl.h"
#include "framework/ParentWindowLock.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>

class CBildArray;
class CEditBrowseCtrl;
class CKonvertRun;
class CProfile;
class IPrompt;
class KonvertKindRow;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The dialog that makes the web outputs of the main dialog's pictures: which kinds, under
// which names, sizes and qualities, into which folder, and the 7-Zip program for the archive.
// One KonvertKindRow per kind; the values they exchange with are one CKonvertSettings.
//
// Modeless; it deletes itself when its window closes. It is a window of the main dialog's,
// centred over it and kept above it, and while it exists the main dialog takes no input: the
// dialog holds it locked and gives it back enabled and in front when it closes. The settings
// of section "KONVERTDLG" are read once on opening and written only by "Start" and
// "PHP-Datei"; the fields are checked there (and by OK), never while the user types. "Start"
// goes through startKonvertRun, as the `convert` mode does. While a run goes on, "Abbrechen",
// Escape and the close box ask whether to call it off; the dialog closes only once the run
// has ended.
//
// The profile, the prompt and the image list belong to the opener and must outlive the
// dialog. Everything here runs on the user-interface thread; the run's progress arrives
// through queued signals.
class CKonvertDlg : public CModelessMain
{
    Q_OBJECT

public:
    // pPrompt null: the dialog asks with message boxes of its own.
    explicit CKonvertDlg(CProfile &profile, IPrompt *pPrompt = nullptr);
    ~CKonvertDlg() override;

    // What the opener gives before Create(): the main dialog's folder text, unchanged, the
    // main dialog, which stays locked while this dialog is open, and its image list.
    void SetOpener(QWidget *pParentDlg, const QString &strSourceDir, const CBildArray *pImageList);

    // Opens the dialog from the main dialog: creates it, shows it and locks the main dialog
    // until it closes. Returns the dialog (it deletes itself), or null on failure.
    static CKonvertDlg *Open(QWidget *pParentDlg, const QString &strSourceDir,
                             const CBildArray *pImageList, CProfile &profile);

    void LoadSettings();
    void SaveSettings();
    // Width and height of a kind count only while its percent is 0: switched by the percent of
    // the last exchange.
    void ApplyPercentRule();
    // False while a run goes on: then nothing closes the dialog.
    bool CanClose() const override { return m_bCanClose.load(); }

    // The values of the fields as the last exchange left them.
    const CKonvertSettings &fields() const { return m_fields; }

    // The controls, for the tests and the screenshot tool.
    KonvertKindRow *row(int kind) const { return m_rows[kind]; }
    CEditBrowseCtrl *targetDirEdit() const { return m_editTargetDir; }
    CEditBrowseCtrl *zipProgramEdit() const { return m_editZipProgram; }
    QCheckBox *progressiveBox() const { return m_progressiveBox; }
    QPushButton *startButton() const { return m_btnStart; }
    QPushButton *defaultsButton() const { return m_btnDefaults; }
    QPushButton *phpButton() const { return m_btnPhp; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *sourceAsTargetButton() const { return m_btnSourceAsTarget; }

    // The run's end, for those who wait for it (tests, the screenshot tool).
    Q_SIGNAL void RunFinished();

public Q_SLOTS:
    void OnBnClickedStart();
    void OnBnClickedDefaults();
    void OnBnClickedPhp();
    void OnBnClickedSourceAsTarget();
    // Switches width and height by the percent fields as they are typed; a text that is no
    // number leaves them as they are, and nothing is shown: Start or OK says what is wrong.
    void OnEnChangePercent();
    void OnStatusText(const QString &text);
    void OnKindStarted(int nKind, int nMinimum, int nMaximum);
    void OnKindProgress(int nKind, int nPosition, const QString &strLabel);
    void OnKindFailed(int nKind, int nPosition, const QString &strMessage);
    void OnKindFinished(int nKind, bool bOk);
    void OnRunFinished();
    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool bSaveAndValidate) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreatePathRows();
    void CreateButtonRow();
    void AddTooltips();
    void EnableFileBrowseButton(QLineEdit *edit);
    CKonvertSettings CurrentSettings() const;
    void EnableBoxFields(KonvertKind kind, bool bEnable);
    void ConnectRun();
    // From the dialog's side: started and its end not yet arrived here.
    bool RunGoesOn() const { return m_pRun && !m_bCanClose; }
    void AskToCallOff();

    QString m_strSourceDir;
    const CBildArray *m_pImageList = nullptr;
    ParentWindowLock m_openerLock;

    CProfile &m_profile;
    IPrompt *m_pPrompt;
    std::unique_ptr<IPrompt> m_pOwnPrompt;
    CMyTooltipCtrl m_toolTip;
    std::atomic<bool> m_bCanClose {false};
    CKonvertSettings m_fields;

    CEditBrowseCtrl *m_editTargetDir = nullptr;
    CEditBrowseCtrl *m_editZipProgram = nullptr;
    QCheckBox *m_progressiveBox = nullptr;
    std::array<KonvertKindRow *, KIND_COUNT> m_rows {};
    QPushButton *m_btnSourceAsTarget = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnDefaults = nullptr;
    QPushButton *m_btnPhp = nullptr;
    QPushButton *m_btnCancel = nullptr;

    // Made by the first "Start"; its destructor waits for a run still going on.
    std::unique_ptr<CKonvertRun> m_pRun;
    std::array<bool, KIND_COUNT> m_failedKinds {}; // in the last run
    bool m_bAskingToCallOff = false;
};
