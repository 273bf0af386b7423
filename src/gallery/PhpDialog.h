#pragma once

#include "convert/ConversionSettings.h"

#include <QDialog>

class Prompt;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The modal dialog that fills in the gallery page for one target folder, lets the user edit
// heading and page, and writes the page there as often as wanted. The heading starts as the
// one of the page already in the folder, where there is one, else as the template's. Nothing of it
// is saved in the settings; only the written page outlives it. Each writing is told in the dialog,
// with the page's path; a failed one through the prompt. "HTML-Galerie schreiben" writes the
// static gallery of the folder's outputs (GalleryWriter) with the dialog's heading.
class PhpDialog : public QDialog
{
    Q_OBJECT

public:
    // folder ends with '/'. zipName is the archive name of the conversion dialog; the
    // page names it only when it lies in folder. originalName is the stem of the copied
    // originals, which are counted here. prompt shows the write errors and must outlive the
    // dialog.
    PhpDialog(QString folder, QString zipName, QString originalName, Prompt *prompt,
              QWidget *parent = nullptr);

    // What the "PHP-Datei" button of the conversion dialog does once it has saved its
    // settings: checks and creates the target folder named by targetFolderText (messages
    // through prompt), then runs the dialog modally on the stack. Without a folder text the
    // dialog does not open. names: the output names of the conversion dialog, for the HTML
    // gallery; the archive's name and the ORG stem are taken from the arguments before it.
    static void openForTarget(const QString &targetFolderText, const QString &zipName,
                              const QString &originalName, Prompt *prompt, QWidget *parent,
                              const ConversionSettings &names = ConversionSettings());

    // The output names the HTML gallery looks for; without a call the defaults with the
    // archive's name and the ORG stem given to the constructor.
    void setOutputNames(const ConversionSettings &names) { m_names = names; }

private Q_SLOTS:
    void restoreDefaults();
    void writePage();
    void writeHtmlGallery();
    void captionEdited();

private:
    void createControls();
    void coverOpener();
    void setUpDialog();
    // The two directions of exchanging the fields with the controls.
    void saveFromControls();
    void showInControls();
    QString pageTextOfControl() const;

    Prompt *m_prompt;
    QString m_folder;
    QString m_zipName;
    QString m_originalName;
    int m_imageCount = 0;
    QString m_fileName;
    QString m_phpText;
    QString m_folderDisplay;
    QString m_caption;
    ConversionSettings m_names;

    QLineEdit *m_folderField = nullptr;
    QLineEdit *m_fileNameEdit = nullptr;
    QLineEdit *m_captionEdit = nullptr;
    QPlainTextEdit *m_pageText = nullptr;
    QLabel *m_writtenNote = nullptr; // where the page was last written
};
