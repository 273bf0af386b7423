#include "CKonvertDlg.h"

#include "convert/CKonvertRun.h"
#include "convert/KonvertKindRow.h"
#include "convert/KonvertStart.h"
#include "files/CProfile.h"
#include "files/NumberText.h"
#include "framework/CDataExchange.h"
#include "framework/CDlgStatusBar.h"
#include "framework/CEditBrowseCtrl.h"
#include "framework/CMessageBoxPrompt.h"
#include "framework/DialogUnits.h"
#include "framework/PlaceOverOpener.h"
#include "gallery/CDlgPHP.h"
#include "imaging/CBildArray.h"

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
QString failedKindsText(const std::array<bool, KIND_COUNT> &failed)
{
    QStringList titles;
    for (KonvertKind kind : kindsInDialogOrder()) {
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
Widget *Place(Widget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(DialogUnits::ToPixels(x, y, width, height));
    return widget;
}

} // namespace

CKonvertDlg::CKonvertDlg(CProfile &profile, IPrompt *pPrompt)
    : m_profile(profile)
    , m_pPrompt(pPrompt)
{
    if (!m_pPrompt) {
        m_pOwnPrompt = std::make_unique<CMessageBoxPrompt>(this);
        m_pPrompt = m_pOwnPrompt.get();
    }
    setStatusIndicators(kStatusIndicators, 2);
    CreateControls();
}

// Deleted while a run goes on (its opener went first): the run is called off rather than
// waited for to its last picture.
CKonvertDlg::~CKonvertDlg()
{
    if (m_pRun)
        m_pRun->CallOff();
}

void CKonvertDlg::SetOpener(QWidget *pParentDlg, const QString &strSourceDir,
                            const CBildArray *pImageList)
{
    m_strSourceDir = strSourceDir;
    m_pImageList = pImageList;
    // A window of the opener's: the window manager keeps it above the opener and gives it no
    // task-bar entry of its own.
    if (pParentDlg)
        setParent(pParentDlg, windowFlags());
    m_openerLock.lock(pParentDlg);
    // Disabling the opener disables its child windows too; this one is to take input.
    setEnabled(true);
}

CKonvertDlg *CKonvertDlg::Open(QWidget *pParentDlg, const QString &strSourceDir,
                               const CBildArray *pImageList, CProfile &profile)
{
    auto *dlg = new CKonvertDlg(profile);
    dlg->SetOpener(pParentDlg, strSourceDir, pImageList);
    if (!dlg->Create()) {
        delete dlg;
        return nullptr;
    }
    dlg->show();
    return dlg;
}

// ---- The template -------------------------------------------------------------------

void CKonvertDlg::CreateControls()
{
    setWindowTitle(QStringLiteral("Dialog zur Herstellung der gewünschten Bilder"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    resize(DialogUnits::ToPixels(0, 0, 491, 282).size());
    CreatePathRows();
    for (KonvertKind kind : kindsInDialogOrder()) {
        m_rows[kind] = new KonvertKindRow(kind, this);
        if (QLineEdit *percent = m_rows[kind]->numberEdit(KindNumber::Percent)) {
            // Only the user's typing counts: the exchange writing the field must not run the
            // rule.
            connect(percent, &QLineEdit::textEdited, this, &CKonvertDlg::OnEnChangePercent);
        }
    }
    m_btnSourceAsTarget = new QPushButton(
            QStringLiteral("Quellverzeichnis als Zielverzeichnis übernehmen"), this);
    m_rows[KIND_ORG]->addWidget(m_btnSourceAsTarget, 116, 11, 232, 15);
    connect(m_btnSourceAsTarget, &QPushButton::clicked, this,
            &CKonvertDlg::OnBnClickedSourceAsTarget);
    CreateButtonRow();
}

void CKonvertDlg::CreatePathRows()
{
    Place(new QLabel(QStringLiteral("Zielverzeichnis aller konvertierten Dateien"), this), 7, 10,
          156, 8);
    m_editTargetDir = Place(new CEditBrowseCtrl(this), 164, 7, 320, 14);
    Place(new QLabel(QStringLiteral("Pfad und Name des ZIP-Programms 7z.exe"), this), 7, 28, 156,
          8);
    m_editZipProgram = Place(new CEditBrowseCtrl(this), 164, 25, 320, 14);
}

void CKonvertDlg::CreateButtonRow()
{
    m_btnStart = Place(new QPushButton(QStringLiteral("Start"), this), 7, kButtonTop, 60, 16);
    m_btnDefaults
            = Place(new QPushButton(QStringLiteral("Standardwerte"), this), 72, kButtonTop, 60, 16);
    m_btnPhp = Place(new QPushButton(QStringLiteral("PHP-Datei"), this), 137, kButtonTop, 60, 16);
    m_btnCancel
            = Place(new QPushButton(QStringLiteral("Abbrechen"), this), 424, kButtonTop, 60, 16);
    m_progressiveBox = Place(new QCheckBox(QStringLiteral("Progressive JPEGs"), this), 210,
                             kButtonTop + 3, 100, 10);
    // No default button: Enter is the dialog's OK command, not a press of "Start".
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    connect(m_btnStart, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedStart);
    connect(m_btnDefaults, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedDefaults);
    connect(m_btnPhp, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedPhp);
    connect(m_btnCancel, &QPushButton::clicked, this, &CKonvertDlg::OnCancel);
}

// ---- Initialisation and exchange ------------------------------------------------------

bool CKonvertDlg::OnInitDialog()
{
    UpdateData(false);
    if (!CModelessMain::OnInitDialog())
        return false;
    // A fixed frame, fixed only now that the base has grown the dialog by its status bar.
    setFixedSize(size());
    // Over the opener rather than in the middle of the screen.
    if (parentWidget())
        placeOverOpener(this, parentWidget());
    m_editTargetDir->EnableFolderBrowseButton();
    EnableFileBrowseButton(m_editZipProgram);
    LoadSettings();
    for (KonvertKind kind : kindsInDialogOrder())
        m_rows[kind]->counter()->clear();
    m_bCanClose = true;
    AddTooltips();
    if (UpdateData(true))
        ApplyPercentRule();
    return true;
}

// The 7-Zip field chooses a file, with neither a default extension nor a filter: the
// program may be called anything.
void CKonvertDlg::EnableFileBrowseButton(QLineEdit *edit)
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

void CKonvertDlg::AddTooltips()
{
    for (KonvertKind kind : kindsInDialogOrder())
        m_toolTip.AddTool(m_rows[kind]->nameEdit(),
                          QString::fromUtf8(kindDescription(kind).nameTooltip));
    m_toolTip.AddTool(m_btnPhp,
                      QStringLiteral("Bilden der benötigten PHP-Datei für das Bilder-Verzeichnis"));
    m_toolTip.AddTool(m_btnStart,
                      QStringLiteral("Start der Dateibildung der angekreuzten Dateien"));
    m_toolTip.AddTool(m_rows[KIND_GROSS]->numberEdit(KindNumber::Percent),
                      QStringLiteral("Wenn das Feld Prozent den Wert 0 hat,\nso werden die Werte "
                                     "aus Breite und Höhe genommen."));
    m_toolTip.AddTool(m_progressiveBox,
                      QStringLiteral("Die JPEG-Dateien bauen sich im Browser beim Laden "
                                     "schrittweise auf;\nnicht angekreuzt werden sie von oben "
                                     "nach unten gezeichnet."));
    m_toolTip.AddTool(m_btnSourceAsTarget,
                      QStringLiteral("Das Verzeichnis der Originalbilder ( %1 )\nals "
                                     "Zielverzeichnis setzen.")
                              .arg(m_strSourceDir));
}

// The rows top to bottom, each its check box, name and numbers: the first faulty field on
// screen is the one the user is told about.
bool CKonvertDlg::DoDataExchange(bool bSaveAndValidate)
{
    CDataExchange dx(bSaveAndValidate, *m_pPrompt);
    for (KonvertKind kind : kindsInDialogOrder())
        m_rows[kind]->exchange(dx, m_fields);
    return !dx.Failed();
}

// ---- Settings -------------------------------------------------------------------------

void CKonvertDlg::LoadSettings()
{
    m_fields = CKonvertSettings::Load(m_profile);
    m_editZipProgram->setText(m_fields.m_strZipProgram);
    m_editTargetDir->setText(m_fields.m_strTargetDir);
    m_progressiveBox->setChecked(m_fields.progressive);
    UpdateData(false);
}

void CKonvertDlg::SaveSettings()
{
    if (!UpdateData(true))
        return;
    CurrentSettings().Save(m_profile);
}

CKonvertSettings CKonvertDlg::CurrentSettings() const
{
    CKonvertSettings settings = m_fields;
    settings.m_strZipProgram = m_editZipProgram->text();
    settings.m_strTargetDir = m_editTargetDir->text();
    settings.progressive = m_progressiveBox->isChecked();
    return settings;
}

// ---- Buttons and fields ---------------------------------------------------------------

// A kind with a percent other than 0 is scaled by it; its width and height do not count.
void CKonvertDlg::ApplyPercentRule()
{
    for (KonvertKind kind : kindsInDialogOrder()) {
        if (!kindDescription(kind).has(KindNumber::Percent))
            continue;
        EnableBoxFields(kind, m_fields[kind].number(KindNumber::Percent) == 0);
    }
}

void CKonvertDlg::EnableBoxFields(KonvertKind kind, bool bEnable)
{
    m_rows[kind]->numberEdit(KindNumber::Width)->setEnabled(bEnable);
    m_rows[kind]->numberEdit(KindNumber::Height)->setEnabled(bEnable);
}

void CKonvertDlg::OnBnClickedDefaults()
{
    m_fields.kinds = CKonvertSettings().kinds;
    UpdateData(false);
    ApplyPercentRule();
}

// A field emptied to type a new value is no mistake yet, so nothing is checked here.
void CKonvertDlg::OnEnChangePercent()
{
    for (KonvertKind kind : kindsInDialogOrder()) {
        QLineEdit *percent = m_rows[kind]->numberEdit(KindNumber::Percent);
        if (!percent)
            continue;
        if (const std::optional<quint32> value = parseNumberText(percent->text()))
            EnableBoxFields(kind, *value == 0);
    }
}

void CKonvertDlg::OnBnClickedSourceAsTarget()
{
    m_editTargetDir->setText(m_strSourceDir);
}

void CKonvertDlg::OnStatusText(const QString &text)
{
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(0, text);
}

// ---- Closing --------------------------------------------------------------------------

void CKonvertDlg::OnOK()
{
    if (m_bCanClose && UpdateData(true))
        DestroyWindow();
}

void CKonvertDlg::OnCancel()
{
    if (RunGoesOn())
        AskToCallOff();
    else if (m_bCanClose)
        DestroyWindow();
}

// "Nein" leaves the run as it was. Once called off, the run only winds down; it is not asked
// about again, and its end (with "Abgebrochen nach ...") lets the dialog close.
void CKonvertDlg::AskToCallOff()
{
    if (m_bAskingToCallOff || m_pRun->isCalledOff())
        return;
    m_bAskingToCallOff = true;
    const IPrompt::Button answer = m_pPrompt->ask(QString::fromUtf8(kCallOffQuestion),
                                                  IPrompt::Yes | IPrompt::No, IPrompt::No);
    m_bAskingToCallOff = false;
    // The run may have ended while the question was open; then there is nothing to call off.
    if (answer != IPrompt::Yes || !RunGoesOn())
        return;
    m_pRun->CallOff();
    if (m_pRun->isCalledOff())
        OnStatusText(QString::fromUtf8(kCallingOffText));
}

// The close box is Cancel, which asks while a run goes on. The window is closed right here: a
// close() called from inside this event would be ignored by Qt, since the window is already
// closing.
void CKonvertDlg::closeEvent(QCloseEvent *event)
{
    if (!IsDestroyed() && isEnabled())
        OnCancel();
    if (!IsDestroyed()) {
        event->ignore();
        return;
    }
    event->accept();
    m_openerLock.release();
}

// ---- The run ------------------------------------------------------------------------

void CKonvertDlg::OnBnClickedStart()
{
    if (!UpdateData(true))
        return;
    if (!m_pRun) {
        m_pRun = std::make_unique<CKonvertRun>();
        ConnectRun();
    }
    static const CBildArray noPictures;
    CKonvertSettings settings = CurrentSettings();
    const bool started = startKonvertRun(
            *m_pRun, settings, m_pImageList ? *m_pImageList : noPictures, m_strSourceDir,
            *m_pPrompt, [this](const CKonvertSettings &checked) { checked.Save(m_profile); });
    // ZIP unticked because ORG is off: shown, but not saved.
    if (settings[KIND_ZIP].enabled != m_fields[KIND_ZIP].enabled) {
        m_fields[KIND_ZIP].enabled = settings[KIND_ZIP].enabled;
        UpdateData(false);
    }
    if (!started)
        return;
    m_failedKinds = {};
    m_bCanClose = false;
    m_btnStart->setEnabled(false);
    m_btnPhp->setEnabled(false);
}

// Every signal is queued, also those emitted by Start itself, so the controls change only
// here on the user-interface thread and in the order the run reports.
void CKonvertDlg::ConnectRun()
{
    const auto queued = Qt::QueuedConnection;
    connect(m_pRun.get(), &CKonvertRun::statusText, this, &CKonvertDlg::OnStatusText, queued);
    connect(m_pRun.get(), &CKonvertRun::kindStarted, this, &CKonvertDlg::OnKindStarted, queued);
    connect(m_pRun.get(), &CKonvertRun::kindProgress, this, &CKonvertDlg::OnKindProgress, queued);
    connect(m_pRun.get(), &CKonvertRun::kindFailed, this, &CKonvertDlg::OnKindFailed, queued);
    connect(m_pRun.get(), &CKonvertRun::kindFinished, this, &CKonvertDlg::OnKindFinished, queued);
    connect(m_pRun.get(), &CKonvertRun::finished, this, &CKonvertDlg::OnRunFinished, queued);
}

void CKonvertDlg::OnKindStarted(int nKind, int nMinimum, int nMaximum)
{
    m_rows[nKind]->startProgress(nMinimum, nMaximum);
}

void CKonvertDlg::OnKindProgress(int nKind, int nPosition, const QString &strLabel)
{
    m_rows[nKind]->showProgress(nPosition, strLabel);
}

void CKonvertDlg::OnKindFailed(int nKind, int nPosition, const QString &strMessage)
{
    m_rows[nKind]->showFailure(nPosition);
    m_failedKinds[nKind] = true;
    // Only the archiver has something to say; a failed picture shows as the red bar alone.
    if (!kindDescription(nKind).isPerPicture() && !strMessage.isEmpty())
        m_pPrompt->show(strMessage, IPrompt::Warning);
}

// Not done and not failed: the kind was called off.
void CKonvertDlg::OnKindFinished(int nKind, bool bOk)
{
    if (bOk)
        m_rows[nKind]->showFinished();
    else if (!m_failedKinds[nKind])
        m_rows[nKind]->showCalledOff();
}

void CKonvertDlg::OnRunFinished()
{
    // The run's last word came just before; the kinds that failed are named after it.
    if (m_pStatusBar)
        OnStatusText(m_pStatusBar->GetPaneText(0) + failedKindsText(m_failedKinds));
    m_btnStart->setEnabled(true);
    m_btnPhp->setEnabled(true);
    m_bCanClose = true;
    Q_EMIT RunFinished();
}

void CKonvertDlg::OnBnClickedPhp()
{
    // A failed check has shown its message; the page is made all the same.
    SaveSettings();
    CDlgPHP::OpenForTarget(m_editTargetDir->text(), m_fields[KIND_ZIP].name,
                           m_fields[KIND_ORG].name, m_pPrompt, this);
}
