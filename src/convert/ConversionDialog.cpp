#include "ConversionDialog.h"

#include "convert/ConversionRun.h"
#include "convert/KindRow.h"
#include "convert/PromptedStart.h"
#include "convert/SmallScreenLayout.h"
#include "files/NumberText.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"
#include "framework/DataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/MessageBoxPrompt.h"
#include "framework/PlaceOverOpener.h"
#include "framework/StatusBar.h"
#include "framework/WindowPlace.h"
#include "imaging/PictureList.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <optional>

namespace {

const quint32 kStatusIndicators[] = {0, 105};

const char *const kCallOffQuestion = "Umwandlung abbrechen?";
const char *const kCallingOffText = "Wird abgebrochen, bitte warten ...";

// What the status line adds after the run's last word when kinds failed, in the dialog's order.
QString failedKindsText(const PerKind<bool> &failed)
{
    QStringList titles;
    for (Kind kind : kindsInDialogOrder()) {
        if (failed[kind])
            titles << QString::fromUtf8(kindDescription(kind).title);
    }
    if (titles.isEmpty())
        return QString();
    return QStringLiteral(" – Fehler bei: ") + titles.join(QStringLiteral(", "));
}

// The template is 491 x 282 dialog units: two path rows, the rows of the six kinds, buttons.
constexpr int kButtonTop = 250;

template<typename Widget>
Widget *place(Widget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(DialogUnits::toPixels(x, y, width, height));
    return widget;
}

} // namespace

ConversionDialog::ConversionDialog(SettingsFile &settingsFile, Prompt *prompt)
    : m_settingsFile(settingsFile)
    , m_prompt(prompt)
{
    if (!m_prompt) {
        m_ownPrompt = std::make_unique<MessageBoxPrompt>(this);
        m_prompt = m_ownPrompt.get();
    }
    setStatusIndicators(kStatusIndicators, 2);
    createControls();
}

// Deleted while a run goes on (its opener went first): the run is called off rather than
// waited for to its last picture.
ConversionDialog::~ConversionDialog()
{
    if (m_run)
        m_run->callOff();
}

void ConversionDialog::setOpener(QWidget *parent, const QString &sourceFolder,
                                 const PictureList *pictures)
{
    m_sourceFolder = sourceFolder;
    m_pictures = pictures;
    // A window of the opener's: the window manager keeps it above the opener and gives it no
    // task-bar entry of its own.
    if (parent)
        setParent(parent, windowFlags());
    m_openerLock.lock(parent);
    // Disabling the opener disables its child windows too; this one is to take input.
    setEnabled(true);
}

ConversionDialog *ConversionDialog::openFor(QWidget *parent, const QString &sourceFolder,
                                            const PictureList *pictures, SettingsFile &settingsFile,
                                            PageOpener openPage)
{
    auto *dlg = new ConversionDialog(settingsFile);
    dlg->setOpener(parent, sourceFolder, pictures);
    dlg->setPageOpener(std::move(openPage));
    if (!dlg->createWindow()) {
        delete dlg;
        return nullptr;
    }
    dlg->show();
    return dlg;
}

// ---- The template -------------------------------------------------------------------

void ConversionDialog::createControls()
{
    setWindowTitle(QStringLiteral("Dialog zur Herstellung der gewünschten Bilder"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    resize(DialogUnits::toPixels(0, 0, 491, 282).size());
    createPathRows();
    for (Kind kind : kindsInDialogOrder()) {
        m_rows[kind] = new KindRow(kind, this);
        if (QLineEdit *percent = m_rows[kind]->numberEdit(KindNumber::Percent)) {
            // Only the user's typing counts: the exchange writing the field must not run the
            // rule.
            connect(percent, &QLineEdit::textEdited, this,
                    &ConversionDialog::applyPercentRuleToFields);
        }
    }
    m_sourceAsTargetButton = new QPushButton(
            QStringLiteral("Quellverzeichnis als Zielverzeichnis übernehmen"), this);
    m_rows[Kind::Original]->addWidget(m_sourceAsTargetButton, 116, 11, 232, 15);
    connect(m_sourceAsTargetButton, &QPushButton::clicked, this,
            &ConversionDialog::useSourceAsTarget);
    createButtonRow();
}

void ConversionDialog::createPathRows()
{
    place(new QLabel(QStringLiteral("Zielverzeichnis aller konvertierten Dateien"), this), 7, 10,
          156, 8);
    m_targetFolderEdit = place(new BrowseEdit(this), 164, 7, 320, 14);
    place(new QLabel(QStringLiteral("Pfad und Name des ZIP-Programms 7z.exe"), this), 7, 28, 156,
          8);
    m_zipProgramEdit = place(new BrowseEdit(this), 164, 25, 320, 14);
}

void ConversionDialog::createButtonRow()
{
    m_startButton = place(new QPushButton(QStringLiteral("Start"), this), 7, kButtonTop, 60, 16);
    m_defaultsButton
            = place(new QPushButton(QStringLiteral("Standardwerte"), this), 72, kButtonTop, 60, 16);
    m_phpButton
            = place(new QPushButton(QStringLiteral("PHP-Datei"), this), 137, kButtonTop, 60, 16);
    m_cancelButton
            = place(new QPushButton(QStringLiteral("Abbrechen"), this), 424, kButtonTop, 60, 16);
    m_progressiveBox = place(new QCheckBox(QStringLiteral("Progressive JPEGs"), this), 210,
                             kButtonTop + 3, 100, 10);
    m_htmlGalleryBox = place(new QCheckBox(QStringLiteral("HTML-Galerie schreiben"), this), 315,
                             kButtonTop + 3, 100, 10);
    // Below the rows, in the gap above the buttons: it concerns every JPEG kind at once.
    m_authorshipBox = place(new QCheckBox(QStringLiteral("Urheberangaben übernehmen"), this), 14,
                            kButtonTop - 14, 160, 10);
    // No default button: Enter is the dialog's OK command, not a press of "Start".
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    connect(m_startButton, &QPushButton::clicked, this, &ConversionDialog::startConversion);
    connect(m_defaultsButton, &QPushButton::clicked, this, &ConversionDialog::restoreDefaults);
    connect(m_phpButton, &QPushButton::clicked, this, &ConversionDialog::openPhpDialog);
    connect(m_cancelButton, &QPushButton::clicked, this, &ConversionDialog::cancel);
}

// ---- Initialisation and exchange ------------------------------------------------------

bool ConversionDialog::setUpDialog()
{
    updateData(false);
    if (!ModelessDialog::setUpDialog())
        return false;
    // A fixed frame, fixed only now that the base has grown the dialog by its status bar, and
    // no bigger than the screen, the window manager's frame included.
    // A little short of the room: the opener may fill it, and a window mapped at exactly its
    // opener's place stayed black under X until it was moved.
    SmallScreenLayout::apply(*this, WindowPlace::clientRoom(this) - QSize(2, 2));
    setFixedSize(size());
    WindowPlace::keepFrameOnScreen(this);
    // Over the opener rather than in the middle of the screen.
    if (parentWidget())
        placeOverOpener(this, parentWidget());
    m_targetFolderEdit->enableFolderBrowseButton();
    enableFileBrowseButton(m_zipProgramEdit);
    loadSettings();
    for (Kind kind : kindsInDialogOrder())
        m_rows[kind]->counter()->clear();
    m_canClose = true;
    addTooltips();
    if (updateData(true))
        applyPercentRule();
    return true;
}

// The 7-Zip field chooses a file, with neither a default extension nor a filter: the
// program may be called anything.
void ConversionDialog::enableFileBrowseButton(QLineEdit *edit)
{
    QAction *browse = edit->addAction(style()->standardIcon(QStyle::SP_FileIcon),
                                      QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Datei auswählen"));
    connect(browse, &QAction::triggered, edit, [edit] {
        const QString file = QFileDialog::getOpenFileName(edit->window(), QString(), edit->text());
        if (!file.isEmpty())
            edit->setText(QDir::toNativeSeparators(file));
    });
}

void ConversionDialog::addTooltips()
{
    for (Kind kind : kindsInDialogOrder()) {
        m_toolTip.setTip(m_rows[kind]->nameEdit(),
                         QString::fromUtf8(kindDescription(kind).nameTooltip));
        if (QCheckBox *option = m_rows[kind]->optionBox())
            m_toolTip.setTip(option, QString::fromUtf8(kindDescription(kind).optionTooltip));
    }
    m_toolTip.setTip(m_phpButton,
                     QStringLiteral("Bilden der benötigten PHP-Datei für das Bilder-Verzeichnis"));
    m_toolTip.setTip(m_startButton,
                     QStringLiteral("Start der Dateibildung der angekreuzten Dateien"));
    m_toolTip.setTip(m_rows[Kind::Big]->numberEdit(KindNumber::Percent),
                     QStringLiteral("Wenn das Feld Prozent den Wert 0 hat,\nso werden die Werte "
                                    "aus Breite und Höhe genommen."));
    m_toolTip.setTip(m_progressiveBox,
                     QStringLiteral("Die JPEG-Dateien bauen sich im Browser beim Laden "
                                    "schrittweise auf;\nnicht angekreuzt werden sie von oben "
                                    "nach unten gezeichnet."));
    m_toolTip.setTip(m_authorshipBox,
                     QStringLiteral("Fotograf, Copyright und Aufnahmezeit des Originalbildes in "
                                    "die JPEG-Dateien übernehmen;\nGPS-Ort, Kameradaten und "
                                    "Vorschaubild bleiben weg.\nNicht angekreuzt tragen sie keine "
                                    "Metadaten."));
    m_toolTip.setTip(m_htmlGalleryBox,
                     QStringLiteral("Am Ende jeder Umwandlung index.html mit Stylesheet und "
                                    "Skript ins Zielverzeichnis schreiben:\neine Galerie, die "
                                    "ohne PHP aus jedem Ordner und von jedem Webserver läuft."));
    m_toolTip.setTip(m_sourceAsTargetButton,
                     QStringLiteral("Das Verzeichnis der Originalbilder ( %1 )\nals "
                                    "Zielverzeichnis setzen.")
                             .arg(m_sourceFolder));
}

// The rows top to bottom, each its check box, name and numbers: the first faulty field on
// screen is the one the user is told about.
bool ConversionDialog::exchangeData(bool saveAndValidate)
{
    DataExchange dx(saveAndValidate, *m_prompt);
    for (Kind kind : kindsInDialogOrder())
        m_rows[kind]->exchange(dx, m_fields);
    return !dx.failed();
}

// ---- Settings -------------------------------------------------------------------------

void ConversionDialog::loadSettings()
{
    m_fields = ConversionSettings::load(m_settingsFile);
    m_zipProgramEdit->setText(m_fields.m_zipProgram);
    m_targetFolderEdit->setText(m_fields.m_targetFolder);
    m_progressiveBox->setChecked(m_fields.progressive);
    m_authorshipBox->setChecked(m_fields.authorship);
    m_htmlGalleryBox->setChecked(m_fields.htmlGallery);
    updateData(false);
}

void ConversionDialog::saveSettings()
{
    if (!updateData(true))
        return;
    currentSettings().save(m_settingsFile);
}

ConversionSettings ConversionDialog::currentSettings() const
{
    ConversionSettings settings = m_fields;
    settings.m_zipProgram = m_zipProgramEdit->text();
    settings.m_targetFolder = m_targetFolderEdit->text();
    settings.progressive = m_progressiveBox->isChecked();
    settings.authorship = m_authorshipBox->isChecked();
    settings.htmlGallery = m_htmlGalleryBox->isChecked();
    return settings;
}

// ---- Buttons and fields ---------------------------------------------------------------

// A kind with a percent other than 0 is scaled by it; its width and height do not count.
void ConversionDialog::applyPercentRule()
{
    for (Kind kind : kindsInDialogOrder()) {
        if (!kindDescription(kind).has(KindNumber::Percent))
            continue;
        enableBoxFields(kind, m_fields[kind].number(KindNumber::Percent) == 0);
    }
}

void ConversionDialog::enableBoxFields(Kind kind, bool enable)
{
    m_rows[kind]->numberEdit(KindNumber::Width)->setEnabled(enable);
    m_rows[kind]->numberEdit(KindNumber::Height)->setEnabled(enable);
}

void ConversionDialog::restoreDefaults()
{
    m_fields.kinds = ConversionSettings().kinds;
    updateData(false);
    applyPercentRule();
}

// A field emptied to type a new value is no mistake yet, so nothing is checked here.
void ConversionDialog::applyPercentRuleToFields()
{
    for (Kind kind : kindsInDialogOrder()) {
        QLineEdit *percent = m_rows[kind]->numberEdit(KindNumber::Percent);
        if (!percent)
            continue;
        if (const std::optional<quint32> value = parseNumberText(percent->text()))
            enableBoxFields(kind, *value == 0);
    }
}

void ConversionDialog::useSourceAsTarget()
{
    m_targetFolderEdit->setText(m_sourceFolder);
}

void ConversionDialog::showStatusText(const QString &text)
{
    if (m_statusBar)
        m_statusBar->setPaneText(0, text);
}

// ---- Closing --------------------------------------------------------------------------

void ConversionDialog::confirm()
{
    if (m_canClose && updateData(true))
        destroyWindow();
}

void ConversionDialog::cancel()
{
    if (runGoesOn())
        askToCallOff();
    else if (m_canClose)
        destroyWindow();
}

// "Nein" leaves the run as it was. Once called off, the run only winds down; it is not asked
// about again, and its end (with "Abgebrochen nach ...") lets the dialog close. A run that ends
// while the question is open takes the question back (endRun).
void ConversionDialog::askToCallOff()
{
    if (m_askingToCallOff || m_run->isCalledOff())
        return;
    m_askingToCallOff = true;
    const Prompt::Button answer
            = m_prompt->ask(QString::fromUtf8(kCallOffQuestion),
                            Prompt::Button::Yes | Prompt::Button::No, Prompt::Button::No);
    m_askingToCallOff = false;
    // The run may have ended while the question was open; then there is nothing to call off.
    if (answer != Prompt::Button::Yes || !runGoesOn())
        return;
    m_run->callOff();
    if (m_run->isCalledOff())
        showStatusText(QString::fromUtf8(kCallingOffText));
}

// The close box is Cancel, which asks while a run goes on. The window is closed right here: a
// close() called from inside this event would be ignored by Qt, since the window is already
// closing.
void ConversionDialog::closeEvent(QCloseEvent *event)
{
    if (!isDestroyed() && isEnabled())
        cancel();
    if (!isDestroyed()) {
        event->ignore();
        return;
    }
    event->accept();
    m_openerLock.release();
}

// ---- The run ------------------------------------------------------------------------

void ConversionDialog::startConversion()
{
    if (!updateData(true))
        return;
    if (!m_run) {
        m_run = std::make_unique<ConversionRun>();
        m_run->setEndStep(m_endStep);
        connectRun();
    }
    static const PictureList noPictures;
    ConversionSettings settings = currentSettings();
    const std::optional<ClearedFiles> started = PromptedStart::start(
            *m_run, settings, m_pictures ? *m_pictures : noPictures, m_sourceFolder, *m_prompt,
            [this](const ConversionSettings &checked) { checked.save(m_settingsFile); });
    // ZIP unticked because ORG is off: shown, but not saved.
    if (settings[Kind::Archive].enabled != m_fields[Kind::Archive].enabled) {
        m_fields[Kind::Archive].enabled = settings[Kind::Archive].enabled;
        updateData(false);
    }
    if (!started)
        return;
    m_trashedText = started->trashedText();
    m_failedKinds = {};
    m_canClose = false;
    m_startButton->setEnabled(false);
    m_phpButton->setEnabled(false);
}

// The run belongs to this dialog's thread and reports there, in order.
void ConversionDialog::connectRun()
{
    connect(m_run.get(), &ConversionRun::statusText, this, &ConversionDialog::showStatusText);
    connect(m_run.get(), &ConversionRun::kindStarted, this, &ConversionDialog::showKindStarted);
    connect(m_run.get(), &ConversionRun::kindProgress, this, &ConversionDialog::showKindProgress);
    connect(m_run.get(), &ConversionRun::kindFailed, this, &ConversionDialog::showKindFailed);
    connect(m_run.get(), &ConversionRun::kindFinished, this, &ConversionDialog::showKindFinished);
    connect(m_run.get(), &ConversionRun::endStepFailed, this,
            &ConversionDialog::showEndStepFailure);
    connect(m_run.get(), &ConversionRun::finished, this, &ConversionDialog::endRun);
}

void ConversionDialog::showKindStarted(Kind kind, int minimum, int maximum)
{
    m_rows[kind]->startProgress(minimum, maximum);
}

void ConversionDialog::showKindProgress(Kind kind, int position, const QString &label)
{
    m_rows[kind]->showProgress(position, label);
}

void ConversionDialog::showKindFailed(Kind kind, int position, const QString &message)
{
    m_rows[kind]->showFailure(position);
    m_failedKinds[kind] = true;
    // Only the archiver has something to say; a failed picture shows as the red bar alone.
    if (!kindDescription(kind).isPerPicture() && !message.isEmpty())
        m_prompt->show(message, Prompt::Icon::Warning);
}

// Not done and not failed: the kind was called off.
void ConversionDialog::showKindFinished(Kind kind, bool ok)
{
    if (ok)
        m_rows[kind]->showFinished();
    else if (!m_failedKinds[kind])
        m_rows[kind]->showCalledOff();
}

void ConversionDialog::showEndStepFailure(const QString &message)
{
    m_prompt->show(message, Prompt::Icon::Warning);
}

void ConversionDialog::endRun()
{
    // A question whether to call the run off asks about nothing any more; left open, its "Ja"
    // would seem to call off a run that has written everything.
    if (m_askingToCallOff)
        m_prompt->withdraw(QString::fromUtf8(kCallOffQuestion));
    // The run's last word came just before; the kinds that failed are named after it, then
    // where the files that stood in the target went.
    if (m_statusBar) {
        QString status = m_statusBar->paneText(0) + failedKindsText(m_failedKinds);
        if (!m_trashedText.isEmpty())
            status += QStringLiteral(" – ") + m_trashedText;
        showStatusText(status);
    }
    m_startButton->setEnabled(true);
    m_phpButton->setEnabled(true);
    m_canClose = true;
    Q_EMIT runFinished();
}

void ConversionDialog::openPhpDialog()
{
    // A failed check has shown its message; the page is made all the same.
    saveSettings();
    if (m_openPage)
        m_openPage(m_targetFolderEdit->text(), m_fields[Kind::Archive].name,
                   m_fields[Kind::Original].name, m_prompt, this, currentSettings());
}
