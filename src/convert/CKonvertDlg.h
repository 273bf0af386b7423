#pragma once

#include "framework/CModelessMain.h"
#include "framework/CMyTooltipCtrl.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class CBildArray;
class CDataExchange;
class CEditBrowseCtrl;
class CKonvertRun;
class CProfile;
class CProtectedFiles;
struct CKonvertSettings;
class CProgressCtrl;
class IPrompt;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog that makes the web outputs of the main dialog's pictures: which kinds, under
// which names, sizes and qualities, into which folder, and the 7-Zip program for the archive.
//
// Modeless; it deletes itself when its window closes. While it exists the main dialog takes
// no input (the opener disables it); closing enables the main dialog again and brings it to
// the front. The settings of section "KONVERTDLG" are read once on opening and written only
// by "Start" and "PHP-Datei". Nothing closes the dialog while a run goes on.
//
// The profile, the prompt and the image list belong to the opener and must outlive the
// dialog. Everything here runs on the user-interface thread; the run's progress arrives
// through queued signals.
class CKonvertDlg : public CModelessMain
{
    Q_OBJECT

public:
    friend class TestKonvertDlg; // reads the status bar, which the base keeps protected
    // pPrompt null: the dialog asks with message boxes of its own.
    explicit CKonvertDlg(CProfile &profile, IPrompt *pPrompt = nullptr);
    ~CKonvertDlg() override;

    // What the opener fills in before Create(): the main dialog's folder text, unchanged,
    // the main dialog itself and its image list.
    QString m_strSourceDir;
    QPointer<QWidget> m_pParentDlg;
    const CBildArray *m_pImageList = nullptr;

    // Opens the dialog from the main dialog: creates it, shows it and disables the main
    // dialog until it closes. Returns the dialog (it deletes itself), or null on failure.
    static CKonvertDlg *Open(QWidget *pParentDlg, const QString &strSourceDir,
                             const CBildArray *pImageList, CProfile &profile);

    void LoadSettings();
    void SaveSettings();
    void ApplyPercentRule();
    // False while a run goes on: then nothing closes the dialog.
    bool CanClose() const override { return m_bCanClose.load(); }

    // The run's end, for those who wait for it (tests, the screenshot tool).
    Q_SIGNAL void RunFinished();

public Q_SLOTS:
    void OnBnClickedStart();
    void OnBnClickedDefaults();
    void OnBnClickedPhp();
    void OnBnClickedSourceAsTarget();
    void OnEnChangePercent();
    void OnStatusText(const QString &text);
    void OnKindStarted(int nKind, int nMinimum, int nMaximum);
    void OnKindProgress(int nKind, int nPosition, const QString &strLabel);
    void OnKindFailed(int nKind, int nPosition, const QString &strMessage);
    void OnKindFinished(int nKind, bool bOk);
    void OnRunFinished();
    void OnOK() override;
    void OnCancel() override;

public:
    // The controls of the dialog, in the order of its rows.
    CEditBrowseCtrl *m_editTargetDir = nullptr;
    CEditBrowseCtrl *m_editZipProgram = nullptr;

    QCheckBox *m_checkOrg = nullptr;
    QLineEdit *m_editOrgName = nullptr;
    QPushButton *m_btnSourceAsTarget = nullptr;
    CProgressCtrl *m_progressOrg = nullptr;
    QLabel *m_staticOrgCount = nullptr;

    QCheckBox *m_checkGross = nullptr;
    QLineEdit *m_editGrossName = nullptr;
    QLineEdit *m_editGrossPercent = nullptr;
    QLineEdit *m_editGrossWidth = nullptr;
    QLineEdit *m_editGrossHeight = nullptr;
    QLineEdit *m_editGrossQuality = nullptr;
    CProgressCtrl *m_progressGross = nullptr;
    QLabel *m_staticGrossCount = nullptr;

    QCheckBox *m_checkMittel = nullptr;
    QLineEdit *m_editMittelName = nullptr;
    QLineEdit *m_editMittelWidth = nullptr;
    QLineEdit *m_editMittelHeight = nullptr;
    QLineEdit *m_editMittelQuality = nullptr;
    CProgressCtrl *m_progressMittel = nullptr;
    QLabel *m_staticMittelCount = nullptr;

    QCheckBox *m_checkKlein = nullptr;
    QLineEdit *m_editKleinName = nullptr;
    QLineEdit *m_editKleinWidth = nullptr;
    QLineEdit *m_editKleinHeight = nullptr;
    QLineEdit *m_editKleinQuality = nullptr;
    CProgressCtrl *m_progressKlein = nullptr;
    QLabel *m_staticKleinCount = nullptr;

    QCheckBox *m_checkQuad = nullptr;
    QLineEdit *m_editQuadName = nullptr;
    QLineEdit *m_editQuadWidth = nullptr;
    QLineEdit *m_editQuadHeight = nullptr;
    QLineEdit *m_editQuadQuality = nullptr;
    CProgressCtrl *m_progressQuad = nullptr;
    QLabel *m_staticQuadCount = nullptr;

    QCheckBox *m_checkZip = nullptr;
    QLineEdit *m_editZipName = nullptr;
    CProgressCtrl *m_progressZip = nullptr;
    QLabel *m_staticZipCount = nullptr;

    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnDefaults = nullptr;
    QPushButton *m_btnPhp = nullptr;
    QPushButton *m_btnCancel = nullptr;

    // The fields the controls exchange with.
    QString m_strOrgName;
    QString m_strMittelName;
    quint32 m_nMittelWidth = 0;
    quint32 m_nMittelHeight = 0;
    quint32 m_nMittelQuality = 0;
    QString m_strKleinName;
    quint32 m_nKleinWidth = 0;
    quint32 m_nKleinHeight = 0;
    quint32 m_nKleinQuality = 0;
    QString m_strQuadName;
    quint32 m_nQuadWidth = 0;
    quint32 m_nQuadHeight = 0;
    quint32 m_nQuadQuality = 0;
    quint32 m_bOrg = 0;
    quint32 m_bMittel = 0;
    quint32 m_bKlein = 0;
    quint32 m_bQuad = 0;
    quint32 m_bZip = 0;
    QString m_strZipName;
    quint32 m_bGross = 0;
    QString m_strGrossName;
    quint32 m_nGrossWidth = 0;
    quint32 m_nGrossHeight = 0;
    quint32 m_nGrossQuality = 0;
    quint32 m_nGrossPercent = 0;

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool bSaveAndValidate) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreatePathRows();
    void CreateOrgRow();
    void CreateGrossRow();
    void CreateSizeRow(int nTop, const QString &strGroup, QCheckBox *&check, QLineEdit *&name,
                       QLineEdit *&width, QLineEdit *&height, QLineEdit *&quality,
                       CProgressCtrl *&progress, QLabel *&counter);
    void CreateZipRow();
    void CreateButtonRow();
    void AddTooltips();
    void EnableFileBrowseButton(QLineEdit *edit);
    void ExchangeSizeRow(CDataExchange &dx, QLineEdit *name, QString &strName, QLineEdit *width,
                         quint32 &nWidth, QLineEdit *height, quint32 &nHeight, QLineEdit *quality,
                         quint32 &nQuality);
    CKonvertSettings CurrentSettings() const;
    void SetKinds(const CKonvertSettings &settings);
    void EndModalStateOfParent();
    CProtectedFiles SourcePictures() const;
    void StartRun();
    void ConnectRun();
    CProgressCtrl *ProgressOf(int nKind) const;
    QLabel *CounterOf(int nKind) const;

    CProfile &m_profile;
    IPrompt *m_pPrompt;
    std::unique_ptr<IPrompt> m_pOwnPrompt;
    CMyTooltipCtrl m_toolTip;
    std::atomic<bool> m_bCanClose {false};
    // Made by the first "Start"; its destructor waits for a run still going on.
    std::unique_ptr<CKonvertRun> m_pRun;
};
