#pragma once

#include <QDialog>

class IPrompt;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The modal dialog that fills in the gallery page for one target folder, lets the user edit
// heading and page, and writes the page there as often as wanted. Nothing of it is saved in
// the settings; only the written page outlives it. Each writing is told in the dialog, with the
// page's path; a failed one through the prompt.
class CDlgPHP : public QDialog
{
    Q_OBJECT

public:
    // strFolder ends with '/'. strZipName is the archive name of the conversion dialog; the
    // page names it only when it lies in strFolder. strOrgName is the stem of the copied
    // originals, which are counted here. pPrompt shows the write errors and must outlive the
    // dialog.
    CDlgPHP(QString strFolder, QString strZipName, QString strOrgName, IPrompt *pPrompt,
            QWidget *parent = nullptr);

    // What the "PHP-Datei" button of the conversion dialog does once it has saved its
    // settings: checks and creates the target folder named by targetFolderText (messages
    // through pPrompt), then runs the dialog modally on the stack. Without a folder text the
    // dialog does not open.
    static void OpenForTarget(const QString &targetFolderText, const QString &zipName,
                              const QString &orgName, IPrompt *pPrompt, QWidget *parent);

private Q_SLOTS:
    void OnBnClickedDefaults();
    void OnBnClickedWritePhp();
    void OnEnChangeCaption();

private:
    void CreateControls();
    void CoverOpener();
    void OnInitDialog();
    // The two directions of exchanging the fields with the controls.
    void SaveFromControls();
    void ShowInControls();
    QString PageTextOfControl() const;

    IPrompt *m_pPrompt;
    QString m_strFolder;
    QString m_strZipName;
    QString m_strOrgName;
    int m_nImageCount = 0;
    QString m_strFileName;
    QString m_strPhpText;
    QString m_strFolderDisplay;
    QString m_strCaption;

    QLineEdit *m_editFolderDisplay = nullptr;
    QLineEdit *m_editFileName = nullptr;
    QLineEdit *m_editCaption = nullptr;
    QPlainTextEdit *m_editPhpText = nullptr;
    QLabel *m_labelWritten = nullptr; // where the page was last written
};
