#pragma once

#include "convert/ConversionRun.h"
#include "convert/ConversionSettings.h"
#include "framework/ModelessDialog.h"
#include "framework/ParentWindowLock.h"
#include "framework/Tooltips.h"

#include <QString>

#include <functional>

#include <array>
#include <atomic>
#include <memory>

class PictureList;
class BrowseEdit;
class ConversionRun;
class SettingsFile;
class Prompt;
class KindRow;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The dialog that makes the web outputs of the main dialog's pictures: which kinds, under
// which names, sizes and qualities, into which folder, and the 7-Zip program for the archive.
// One KindRow per kind; the values they exchange with are one ConversionSettings.
//
// Modeless; it deletes itself when its window closes. It is a window of the main dialog's,
// centred over it and kept above it, and while it exists the main dialog takes no input: the
// dialog holds it locked and gives it back enabled and in front when it closes. The settings
// of section "KONVERTDLG" are read once on opening and written only by "Start" and
// "PHP-Datei"; the fields are checked there (and by OK), never while the user types. "Start"
// goes through startConversionRun, as the `convert` mode does. While a run goes on, "Abbrechen",
// Escape and the close box ask whether to call it off; a run that ends meanwhile takes the
// question back. The dialog closes only once the run has ended. The status pane then says how
// the run ended and how many files that stood in the target went into the trash.
//
// The settingsFile, the prompt and the image list belong to the opener and must outlive the
// dialog. Everything here runs on the user-interface thread; the run's progress arrives
// through queued signals.
class ConversionDialog : public ModelessDialog
{
    Q_OBJECT

public:
    // prompt null: the dialog asks with message boxes of its own.
    explicit ConversionDialog(SettingsFile &settingsFile, Prompt *prompt = nullptr);
    ~ConversionDialog() override;

    // What the opener gives before createWindow(): the main dialog's folder text, unchanged, the
    // main dialog, which stays locked while this dialog is open, and its image list.
    void setOpener(QWidget *parent, const QString &sourceFolder, const PictureList *pictures);

    // Opens the page dialog for "PHP-Datei": the target folder's text as typed, the archive's
    // name, the ORG stem and all output names (for the HTML gallery). The page dialog lives
    // above the conversion, so the program hands it in.
    using PageOpener = std::function<void(const QString &targetFolderText, const QString &zipName,
                                          const QString &originalName, Prompt *prompt,
                                          QWidget *parent, const ConversionSettings &names)>;
    void setPageOpener(PageOpener openPage) { m_openPage = std::move(openPage); }
    // What a run does at its end with HTML_GALERIE (the gallery, which lives above the
    // conversion; see ConversionRun::setEndStep). Before the first "Start".
    void setEndStep(ConversionRun::EndStep endStep) { m_endStep = std::move(endStep); }

    // Opens the dialog from the main dialog: creates it, shows it and locks the main dialog
    // until it closes. Returns the dialog (it deletes itself), or null on failure.
    static ConversionDialog *openFor(QWidget *parent, const QString &sourceFolder,
                                     const PictureList *pictures, SettingsFile &settingsFile,
                                     PageOpener openPage);

    void loadSettings();
    void saveSettings();
    // Width and height of a kind count only while its percent is 0: switched by the percent of
    // the last exchange.
    void applyPercentRule();
    // False while a run goes on: then nothing closes the dialog.
    bool canClose() const override { return m_canClose.load(); }

    // The values of the fields as the last exchange left them.
    const ConversionSettings &fields() const { return m_fields; }

    // The controls, for the tests and the screenshot tool.
    KindRow *row(Kind kind) const { return m_rows[kind]; }
    BrowseEdit *targetFolderEdit() const { return m_targetFolderEdit; }
    BrowseEdit *zipProgramEdit() const { return m_zipProgramEdit; }
    QCheckBox *progressiveBox() const { return m_progressiveBox; }
    QCheckBox *authorshipBox() const { return m_authorshipBox; }
    QCheckBox *htmlGalleryBox() const { return m_htmlGalleryBox; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *defaultsButton() const { return m_defaultsButton; }
    QPushButton *phpButton() const { return m_phpButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *sourceAsTargetButton() const { return m_sourceAsTargetButton; }

    // The run's end, for those who wait for it (tests, the screenshot tool).
    Q_SIGNAL void runFinished();

public Q_SLOTS:
    void startConversion();
    void restoreDefaults();
    void openPhpDialog();
    void useSourceAsTarget();
    // Switches width and height by the percent fields as they are typed; a text that is no
    // number leaves them as they are, and nothing is shown: Start or OK says what is wrong.
    void applyPercentRuleToFields();
    void showStatusText(const QString &text);
    void showKindStarted(Kind kind, int minimum, int maximum);
    void showKindProgress(Kind kind, int position, const QString &label);
    void showKindFailed(Kind kind, int position, const QString &message);
    void showKindFinished(Kind kind, bool ok);
    void showEndStepFailure(const QString &message);
    void endRun();
    void confirm() override;
    void cancel() override;

protected:
    bool setUpDialog() override;
    bool exchangeData(bool saveAndValidate) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createPathRows();
    void createButtonRow();
    void addTooltips();
    void enableFileBrowseButton(QLineEdit *edit);
    ConversionSettings currentSettings() const;
    void enableBoxFields(Kind kind, bool enable);
    void connectRun();
    // From the dialog's side: started and its end not yet arrived here.
    bool runGoesOn() const { return m_run && !m_canClose; }
    void askToCallOff();

    QString m_sourceFolder;
    const PictureList *m_pictures = nullptr;
    ParentWindowLock m_openerLock;

    SettingsFile &m_settingsFile;
    Prompt *m_prompt;
    PageOpener m_openPage;
    ConversionRun::EndStep m_endStep;
    std::unique_ptr<Prompt> m_ownPrompt;
    Tooltips m_toolTip;
    std::atomic<bool> m_canClose {false};
    ConversionSettings m_fields;

    BrowseEdit *m_targetFolderEdit = nullptr;
    BrowseEdit *m_zipProgramEdit = nullptr;
    QCheckBox *m_progressiveBox = nullptr;
    QCheckBox *m_authorshipBox = nullptr;
    QCheckBox *m_htmlGalleryBox = nullptr;
    PerKind<KindRow *> m_rows {};
    QPushButton *m_sourceAsTargetButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_defaultsButton = nullptr;
    QPushButton *m_phpButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    // Made by the first "Start"; its destructor waits for a run still going on.
    std::unique_ptr<ConversionRun> m_run;
    PerKind<bool> m_failedKinds {}; // in the last run
    QString m_trashedText; // how many files the last start moved into the trash, or nothing
    bool m_askingToCallOff = false;
};
