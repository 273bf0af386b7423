#include "CKonvertDlg.h"

#include "framework/CDataExchange.h"
#include "framework/CProgressCtrl.h"
#include "files/CProfile.h"
#include "convert/CKonvertRun.h"
#include "convert/CKonvertSettings.h"
#include "convert/CTargetFolder.h"
#include "framework/CDlgStatusBar.h"
#include "framework/CEditBrowseCtrl.h"
#include "framework/CMessageBoxPrompt.h"
#include "framework/DialogUnits.h"
#include "gallery/CDlgPHP.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

const quint32 kStatusIndicators[] = {0, 105};

// The template is 491 x 282 dialog units; the groups of the six kinds are stacked below the
// two path rows, each 28 units high with 4 units between them.
constexpr int kGroupLeft = 7;
constexpr int kGroupWidth = 477;
constexpr int kGroupHeight = 28;
constexpr int kOrgTop = 44;
constexpr int kGrossTop = 76;
constexpr int kMittelTop = 108;
constexpr int kKleinTop = 140;
constexpr int kQuadTop = 172;
constexpr int kZipTop = 204;
constexpr int kButtonTop = 250;

// Columns of a kind's row, shared by all rows so the fields stand under one another.
constexpr int kCheckX = 14;
constexpr int kNameLabelX = 27;
constexpr int kNameX = 51;
constexpr int kWidthLabelX = 182;
constexpr int kWidthX = 208;
constexpr int kHeightLabelX = 242;
constexpr int kHeightX = 264;
constexpr int kQualityLabelX = 298;
constexpr int kQualityX = 330;
constexpr int kProgressX = 356;
constexpr int kCounterX = 438;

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
    m_pStatusIndicators = kStatusIndicators;
    m_nStatusIndicators = 2;
    CreateControls();
}

CKonvertDlg::~CKonvertDlg()
{
    EndModalStateOfParent();
}

CKonvertDlg *CKonvertDlg::Open(QWidget *pParentDlg, const QString &strSourceDir,
                               const CBildArray *pImageList, CProfile &profile)
{
    auto *dlg = new CKonvertDlg(profile);
    dlg->m_strSourceDir = strSourceDir;
    dlg->m_pParentDlg = pParentDlg;
    dlg->m_pImageList = pImageList;
    if (!dlg->Create()) {
        dlg->m_pParentDlg = nullptr;
        delete dlg;
        return nullptr;
    }
    dlg->show();
    if (pParentDlg)
        pParentDlg->setEnabled(false);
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
    CreateOrgRow();
    CreateGrossRow();
    CreateSizeRow(kMittelTop, QStringLiteral("Mittelgroße Bilder"), m_checkMittel, m_editMittelName,
                  m_editMittelWidth, m_editMittelHeight, m_editMittelQuality, m_progressMittel,
                  m_staticMittelCount);
    CreateSizeRow(kKleinTop, QStringLiteral("Kleine Bilder"), m_checkKlein, m_editKleinName,
                  m_editKleinWidth, m_editKleinHeight, m_editKleinQuality, m_progressKlein,
                  m_staticKleinCount);
    CreateSizeRow(kQuadTop, QStringLiteral("Quadrarische Bilder"), m_checkQuad, m_editQuadName,
                  m_editQuadWidth, m_editQuadHeight, m_editQuadQuality, m_progressQuad,
                  m_staticQuadCount);
    m_editQuadHeight->setReadOnly(true);
    CreateZipRow();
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

namespace {

QGroupBox *MakeGroup(QWidget *parent, const QString &title, int top)
{
    return Place(new QGroupBox(title, parent), kGroupLeft, top, kGroupWidth, kGroupHeight);
}

QLabel *MakeLabel(QWidget *parent, const QString &text, int x, int top, int width)
{
    return Place(new QLabel(text, parent), x, top + 15, width, 8);
}

QLineEdit *MakeEdit(QWidget *parent, int x, int top, int width)
{
    return Place(new QLineEdit(parent), x, top + 12, width, 13);
}

QCheckBox *MakeCheck(QWidget *parent, int top)
{
    return Place(new QCheckBox(parent), kCheckX, top + 13, 12, 10);
}

} // namespace

void CKonvertDlg::CreateOrgRow()
{
    MakeGroup(this, QStringLiteral("Original Bilder"), kOrgTop);
    m_checkOrg = MakeCheck(this, kOrgTop);
    MakeLabel(this, QStringLiteral("Name"), kNameLabelX, kOrgTop, 24);
    m_editOrgName = MakeEdit(this, kNameX, kOrgTop, 59);
    m_btnSourceAsTarget = Place(
            new QPushButton(QStringLiteral("Quellverzeichnis als Zielverzeichnis übernehmen"),
                            this),
            116, kOrgTop + 11, 232, 15);
    m_progressOrg = Place(new CProgressCtrl(this), kProgressX, kOrgTop + 13, 78, 10);
    m_staticOrgCount = Place(new QLabel(QStringLiteral("9999 / 10000"), this), kCounterX,
                             kOrgTop + 14, 46, 8);
}

void CKonvertDlg::CreateGrossRow()
{
    MakeGroup(this, QStringLiteral("Große Bilder"), kGrossTop);
    m_checkGross = MakeCheck(this, kGrossTop);
    MakeLabel(this, QStringLiteral("Name"), kNameLabelX, kGrossTop, 24);
    m_editGrossName = MakeEdit(this, kNameX, kGrossTop, 59);
    MakeLabel(this, QStringLiteral("Prozent"), 116, kGrossTop, 28);
    m_editGrossPercent = MakeEdit(this, 146, kGrossTop, 22);
    MakeLabel(this, QStringLiteral("%"), 170, kGrossTop, 8);
    MakeLabel(this, QStringLiteral("Breite"), kWidthLabelX, kGrossTop, 24);
    m_editGrossWidth = MakeEdit(this, kWidthX, kGrossTop, 30);
    MakeLabel(this, QStringLiteral("Höhe"), kHeightLabelX, kGrossTop, 20);
    m_editGrossHeight = MakeEdit(this, kHeightX, kGrossTop, 30);
    MakeLabel(this, QStringLiteral("Qualität"), kQualityLabelX, kGrossTop, 30);
    m_editGrossQuality = MakeEdit(this, kQualityX, kGrossTop, 20);
    m_progressGross = Place(new CProgressCtrl(this), kProgressX, kGrossTop + 13, 78, 10);
    m_staticGrossCount
            = Place(new QLabel(QStringLiteral("Statisch"), this), kCounterX, kGrossTop + 14, 46, 8);
}

void CKonvertDlg::CreateSizeRow(int nTop, const QString &strGroup, QCheckBox *&check,
                                QLineEdit *&name, QLineEdit *&width, QLineEdit *&height,
                                QLineEdit *&quality, CProgressCtrl *&progress, QLabel *&counter)
{
    MakeGroup(this, strGroup, nTop);
    check = MakeCheck(this, nTop);
    MakeLabel(this, QStringLiteral("Name"), kNameLabelX, nTop, 24);
    name = MakeEdit(this, kNameX, nTop, 59);
    MakeLabel(this, QStringLiteral("Breite"), kWidthLabelX, nTop, 24);
    width = MakeEdit(this, kWidthX, nTop, 30);
    MakeLabel(this, QStringLiteral("Höhe"), kHeightLabelX, nTop, 20);
    height = MakeEdit(this, kHeightX, nTop, 30);
    MakeLabel(this, QStringLiteral("Qualität"), kQualityLabelX, nTop, 30);
    quality = MakeEdit(this, kQualityX, nTop, 20);
    progress = Place(new CProgressCtrl(this), kProgressX, nTop + 13, 78, 10);
    counter = Place(new QLabel(QStringLiteral("Statisch"), this), kCounterX, nTop + 14, 46, 8);
}

void CKonvertDlg::CreateZipRow()
{
    MakeGroup(this, QStringLiteral("Zip Datei"), kZipTop);
    m_checkZip = MakeCheck(this, kZipTop);
    MakeLabel(this, QStringLiteral("Name"), kNameLabelX, kZipTop, 24);
    m_editZipName = MakeEdit(this, kNameX, kZipTop, 100);
    m_progressZip = Place(new CProgressCtrl(this), kProgressX, kZipTop + 13, 78, 10);
    m_staticZipCount
            = Place(new QLabel(QStringLiteral("Statisch"), this), kCounterX, kZipTop + 14, 46, 8);
}

void CKonvertDlg::CreateButtonRow()
{
    m_btnStart = Place(new QPushButton(QStringLiteral("Start"), this), 7, kButtonTop, 60, 16);
    m_btnDefaults
            = Place(new QPushButton(QStringLiteral("Standardwerte"), this), 72, kButtonTop, 60, 16);
    m_btnPhp = Place(new QPushButton(QStringLiteral("PHP-Datei"), this), 137, kButtonTop, 60, 16);
    m_btnCancel
            = Place(new QPushButton(QStringLiteral("Abbrechen"), this), 424, kButtonTop, 60, 16);
    // No default button: Enter is the dialog's OK command, not a press of "Start".
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    connect(m_btnStart, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedStart);
    connect(m_btnDefaults, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedDefaults);
    connect(m_btnPhp, &QPushButton::clicked, this, &CKonvertDlg::OnBnClickedPhp);
    connect(m_btnCancel, &QPushButton::clicked, this, &CKonvertDlg::OnCancel);
    connect(m_btnSourceAsTarget, &QPushButton::clicked, this,
            &CKonvertDlg::OnBnClickedSourceAsTarget);
    // Only the user's typing counts: the exchange writing the field must not run the rule.
    connect(m_editGrossPercent, &QLineEdit::textEdited, this, &CKonvertDlg::OnEnChangePercent);
}

// ---- Initialisation and exchange ------------------------------------------------------

bool CKonvertDlg::OnInitDialog()
{
    UpdateData(false);
    if (!CModelessMain::OnInitDialog())
        return false;
    // A fixed frame, fixed only now that the base has grown the dialog by its status bar.
    setFixedSize(size());
    m_editTargetDir->EnableFolderBrowseButton();
    EnableFileBrowseButton(m_editZipProgram);
    LoadSettings();
    for (QLabel *label : {m_staticOrgCount, m_staticGrossCount, m_staticMittelCount,
                          m_staticKleinCount, m_staticQuadCount, m_staticZipCount})
        label->clear();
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
    m_toolTip.AddTool(m_editOrgName, QStringLiteral("Name der kopierten Originaldatei"));
    m_toolTip.AddTool(m_editGrossName,
                      QStringLiteral("Name der großen Datei (für mobile); darf nicht zu groß sein, "
                                     "sonst dauert das Anzeigen im Handy zu lange"));
    m_toolTip.AddTool(m_editMittelName, QStringLiteral("Name der mittelgroßen Datei"));
    m_toolTip.AddTool(m_editKleinName, QStringLiteral("Name der kleinen thumbnails Datei"));
    m_toolTip.AddTool(m_editQuadName, QStringLiteral("Name der quadratischen Datei (für mobile)"));
    m_toolTip.AddTool(
            m_editZipName,
            QStringLiteral("Name der ZIP Datei (hier werden die Originaldateien gezippt)"));
    m_toolTip.AddTool(m_btnPhp,
                      QStringLiteral("Bilden der benötigten PHP-Datei für das Bilder-Verzeichnis"));
    m_toolTip.AddTool(m_btnStart,
                      QStringLiteral("Start der Dateibildung der angekreuzten Dateien"));
    m_toolTip.AddTool(m_editGrossPercent,
                      QStringLiteral("Wenn das Feld Prozent den Wert 0 hat,\nso werden die Werte "
                                     "aus Breite und Höhe genommen."));
    m_toolTip.AddTool(m_btnSourceAsTarget,
                      QStringLiteral("Das Verzeichnis der Originalbilder ( %1 )\nals "
                                     "Zielverzeichnis setzen.")
                              .arg(m_strSourceDir));
}

bool CKonvertDlg::DoDataExchange(bool bSaveAndValidate)
{
    CDataExchange dx(bSaveAndValidate, *m_pPrompt);
    dx.Text(m_editOrgName, m_strOrgName);
    ExchangeSizeRow(dx, m_editMittelName, m_strMittelName, m_editMittelWidth, m_nMittelWidth,
                    m_editMittelHeight, m_nMittelHeight, m_editMittelQuality, m_nMittelQuality);
    ExchangeSizeRow(dx, m_editKleinName, m_strKleinName, m_editKleinWidth, m_nKleinWidth,
                    m_editKleinHeight, m_nKleinHeight, m_editKleinQuality, m_nKleinQuality);
    ExchangeSizeRow(dx, m_editQuadName, m_strQuadName, m_editQuadWidth, m_nQuadWidth,
                    m_editQuadHeight, m_nQuadHeight, m_editQuadQuality, m_nQuadQuality);
    dx.MinMaxUInt(m_editQuadQuality, m_nQuadQuality, 0, 100);
    dx.MinMaxUInt(m_editMittelQuality, m_nMittelQuality, 0, 100);
    dx.MinMaxUInt(m_editKleinQuality, m_nKleinQuality, 0, 100);
    dx.Check(m_checkOrg, m_bOrg);
    dx.Check(m_checkMittel, m_bMittel);
    dx.Check(m_checkKlein, m_bKlein);
    dx.Check(m_checkQuad, m_bQuad);
    dx.Check(m_checkZip, m_bZip);
    dx.Text(m_editZipName, m_strZipName);
    dx.Check(m_checkGross, m_bGross);
    dx.Text(m_editGrossName, m_strGrossName);
    dx.Text(m_editGrossWidth, m_nGrossWidth);
    dx.Text(m_editGrossHeight, m_nGrossHeight);
    dx.Text(m_editGrossQuality, m_nGrossQuality);
    dx.Text(m_editGrossPercent, m_nGrossPercent);
    dx.MinMaxUInt(m_editGrossPercent, m_nGrossPercent, 0, 100);
    return !dx.Failed();
}

void CKonvertDlg::ExchangeSizeRow(CDataExchange &dx, QLineEdit *name, QString &strName,
                                  QLineEdit *width, quint32 &nWidth, QLineEdit *height,
                                  quint32 &nHeight, QLineEdit *quality, quint32 &nQuality)
{
    dx.Text(name, strName);
    dx.Text(width, nWidth);
    dx.Text(height, nHeight);
    dx.Text(quality, nQuality);
}

// ---- Settings -------------------------------------------------------------------------

void CKonvertDlg::LoadSettings()
{
    const CKonvertSettings settings = CKonvertSettings::Load(m_profile);
    SetKinds(settings);
    m_editZipProgram->setText(settings.m_strZipProgram);
    m_editTargetDir->setText(settings.m_strTargetDir);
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
    CKonvertSettings settings;
    settings.m_bKlein = m_bKlein != 0;
    settings.m_bMittel = m_bMittel != 0;
    settings.m_bOrg = m_bOrg != 0;
    settings.m_bGross = m_bGross != 0;
    settings.m_bQuad = m_bQuad != 0;
    settings.m_bZip = m_bZip != 0;
    settings.m_strKleinName = m_strKleinName;
    settings.m_strMittelName = m_strMittelName;
    settings.m_strOrgName = m_strOrgName;
    settings.m_strQuadName = m_strQuadName;
    settings.m_strZipName = m_strZipName;
    settings.m_strGrossName = m_strGrossName;
    settings.m_nKleinWidth = m_nKleinWidth;
    settings.m_nKleinHeight = m_nKleinHeight;
    settings.m_nKleinQuality = m_nKleinQuality;
    settings.m_nMittelWidth = m_nMittelWidth;
    settings.m_nMittelHeight = m_nMittelHeight;
    settings.m_nMittelQuality = m_nMittelQuality;
    settings.m_nGrossPercent = m_nGrossPercent;
    settings.m_nGrossWidth = m_nGrossWidth;
    settings.m_nGrossHeight = m_nGrossHeight;
    settings.m_nGrossQuality = m_nGrossQuality;
    settings.m_nQuadWidth = m_nQuadWidth;
    settings.m_nQuadHeight = m_nQuadHeight;
    settings.m_nQuadQuality = m_nQuadQuality;
    settings.m_strZipProgram = m_editZipProgram->text();
    settings.m_strTargetDir = m_editTargetDir->text();
    return settings;
}

// The fields of the six kinds; the two paths are not among them.
void CKonvertDlg::SetKinds(const CKonvertSettings &settings)
{
    m_bKlein = settings.m_bKlein;
    m_bMittel = settings.m_bMittel;
    m_bOrg = settings.m_bOrg;
    m_bGross = settings.m_bGross;
    m_bQuad = settings.m_bQuad;
    m_bZip = settings.m_bZip;
    m_strKleinName = settings.m_strKleinName;
    m_strMittelName = settings.m_strMittelName;
    m_strOrgName = settings.m_strOrgName;
    m_strQuadName = settings.m_strQuadName;
    m_strZipName = settings.m_strZipName;
    m_strGrossName = settings.m_strGrossName;
    m_nKleinWidth = settings.m_nKleinWidth;
    m_nKleinHeight = settings.m_nKleinHeight;
    m_nKleinQuality = settings.m_nKleinQuality;
    m_nMittelWidth = settings.m_nMittelWidth;
    m_nMittelHeight = settings.m_nMittelHeight;
    m_nMittelQuality = settings.m_nMittelQuality;
    m_nGrossPercent = settings.m_nGrossPercent;
    m_nGrossWidth = settings.m_nGrossWidth;
    m_nGrossHeight = settings.m_nGrossHeight;
    m_nGrossQuality = settings.m_nGrossQuality;
    m_nQuadWidth = settings.m_nQuadWidth;
    m_nQuadHeight = settings.m_nQuadHeight;
    m_nQuadQuality = settings.m_nQuadQuality;
}

// ---- Buttons and fields ---------------------------------------------------------------

void CKonvertDlg::ApplyPercentRule()
{
    const bool bUseBox = m_nGrossPercent == 0;
    m_editGrossWidth->setEnabled(bUseBox);
    m_editGrossHeight->setEnabled(bUseBox);
}

void CKonvertDlg::OnBnClickedDefaults()
{
    SetKinds(CKonvertSettings());
    UpdateData(false);
    ApplyPercentRule();
}

void CKonvertDlg::OnEnChangePercent()
{
    if (UpdateData(true))
        ApplyPercentRule();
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
    if (m_bCanClose)
        DestroyWindow();
}

// The close box is Cancel. The window is closed right here: a close() called from inside
// this event would be ignored by Qt, since the window is already closing.
void CKonvertDlg::closeEvent(QCloseEvent *event)
{
    if (!IsDestroyed() && isEnabled())
        OnCancel();
    if (!IsDestroyed()) {
        event->ignore();
        return;
    }
    event->accept();
    EndModalStateOfParent();
}

void CKonvertDlg::EndModalStateOfParent()
{
    QWidget *parent = m_pParentDlg;
    m_pParentDlg = nullptr;
    if (!parent)
        return;
    parent->setEnabled(true);
    parent->raise();
    parent->activateWindow();
}

// ---- The run ------------------------------------------------------------------------

void CKonvertDlg::OnBnClickedStart()
{
    if (!UpdateData(true))
        return;
    QString strMessage;
    // A name that leads out of the target folder is refused before anything is saved or
    // asked, so no file outside the folder the user chose is ever touched.
    if (!CurrentSettings().Validate(&strMessage)) {
        m_pPrompt->show(strMessage, IPrompt::Warning);
        return;
    }
    SaveSettings();
    const QString strTarget = m_editTargetDir->text();
    if (strTarget.isEmpty()) {
        m_pPrompt->show(QStringLiteral("Kein Zielverzeichnis angegeben."), IPrompt::Warning);
        return;
    }
    if (!CTargetFolder::PrepareTargetFolder(strTarget, m_strSourceDir, SourcePictures(),
                                            *m_pPrompt))
        return;
    CTargetFolder::CreateTargetFolder(strTarget, *m_pPrompt);
    if (!m_bOrg) {
        m_bZip = 0;
        UpdateData(false);
    }
    StartRun();
}

CProtectedFiles CKonvertDlg::SourcePictures() const
{
    QStringList paths;
    for (int i = 0; m_pImageList && i < m_pImageList->size(); ++i) {
        if (const CBild *bild = m_pImageList->at(i); bild && !bild->m_strPath.isEmpty())
            paths << bild->m_strPath;
    }
    return CProtectedFiles(paths);
}

void CKonvertDlg::StartRun()
{
    if (!m_pRun) {
        m_pRun = std::make_unique<CKonvertRun>();
        ConnectRun();
    }
    m_bCanClose = false;
    m_btnStart->setEnabled(false);
    m_btnPhp->setEnabled(false);
    static const CBildArray noPictures;
    QString strMessage;
    if (!m_pRun->Start(m_pImageList ? *m_pImageList : noPictures, CurrentSettings(), &strMessage)) {
        OnRunFinished();
        m_pPrompt->show(strMessage, IPrompt::Warning);
    }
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

CProgressCtrl *CKonvertDlg::ProgressOf(int nKind) const
{
    CProgressCtrl *const bars[KIND_COUNT] = {m_progressQuad,  m_progressGross, m_progressMittel,
                                             m_progressKlein, m_progressOrg,   m_progressZip};
    return bars[nKind];
}

QLabel *CKonvertDlg::CounterOf(int nKind) const
{
    QLabel *const labels[KIND_COUNT] = {m_staticQuadCount,  m_staticGrossCount, m_staticMittelCount,
                                        m_staticKleinCount, m_staticOrgCount,   m_staticZipCount};
    return labels[nKind];
}

void CKonvertDlg::OnKindStarted(int nKind, int nMinimum, int nMaximum)
{
    CProgressCtrl *bar = ProgressOf(nKind);
    // A range of one value would make the bar an endless busy indicator.
    bar->setRange(nMinimum, std::max(nMaximum, nMinimum + 1));
    bar->setValue(nMinimum);
    bar->SetState(CProgressCtrl::Normal);
    CounterOf(nKind)->clear();
}

void CKonvertDlg::OnKindProgress(int nKind, int nPosition, const QString &strLabel)
{
    ProgressOf(nKind)->setValue(nPosition);
    CounterOf(nKind)->setText(strLabel);
}

void CKonvertDlg::OnKindFailed(int nKind, int nPosition, const QString &strMessage)
{
    CProgressCtrl *bar = ProgressOf(nKind);
    bar->setValue(nPosition);
    bar->SetState(CProgressCtrl::Error);
    // Only the archiver has something to say; a failed picture shows as the red bar alone.
    if (nKind == KIND_ZIP && !strMessage.isEmpty())
        m_pPrompt->show(strMessage, IPrompt::Warning);
}

void CKonvertDlg::OnKindFinished(int nKind, bool bOk)
{
    // With a single picture the bar's range is one step wider than the positions; a kind
    // that has done all its pictures shows a full bar all the same.
    if (bOk)
        ProgressOf(nKind)->setValue(ProgressOf(nKind)->maximum());
}

void CKonvertDlg::OnRunFinished()
{
    m_btnStart->setEnabled(true);
    m_btnPhp->setEnabled(true);
    m_bCanClose = true;
    Q_EMIT RunFinished();
}

void CKonvertDlg::OnBnClickedPhp()
{
    // A failed check has shown its message; the page is made all the same.
    SaveSettings();
    CDlgPHP::OpenForTarget(m_editTargetDir->text(), m_strZipName, m_strOrgName, m_pPrompt, this);
}
