#include "CDlgPHP.h"

#include "framework/DialogUnits.h"
#include "framework/IPrompt.h"
#include "framework/PlaceOverOpener.h"
#include "gallery/PhpPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The page is Windows text: the editor keeps lines as blocks, the page has CR LF.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
}

QPushButton *button(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setObjectName(objectName);
    // The Enter key must neither close the dialog nor write the page.
    pushButton->setAutoDefault(false);
    pushButton->setDefault(false);
    return pushButton;
}

QLineEdit *lineEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

CDlgPHP::CDlgPHP(QString strFolder, QString strZipName, QString strOrgName, IPrompt *pPrompt,
                 QWidget *parent)
    : QDialog(parent)
    , m_pPrompt(pPrompt)
    , m_strFolder(std::move(strFolder))
    , m_strZipName(std::move(strZipName))
    , m_strOrgName(std::move(strOrgName))
{
    // The font of the other dialogs; a window does not take it from its opener by itself.
    setFont(DialogUnits::DialogFont(font()));
    CreateControls();
    CoverOpener();
    OnInitDialog();
}

// Opened over the conversion dialog, which is about as big: a smaller page dialog left a strip
// of it showing below, its status bar, as if it were part of this one. At least as big and
// centred over it, this one covers it.
void CDlgPHP::CoverOpener()
{
    const QWidget *opener = parentWidget() ? parentWidget()->window() : nullptr;
    if (!opener)
        return;
    // A pixel beyond the opener on every side: a window mapped at exactly its sibling's place
    // stayed black where no window manager draws frames (seen under Xvfb) until it was moved.
    resize(size().expandedTo(opener->frameGeometry().size() + QSize(2, 2)));
    placeOverOpener(this, opener);
}

void CDlgPHP::OpenForTarget(const QString &targetFolderText, const QString &zipName,
                            const QString &orgName, IPrompt *pPrompt, QWidget *parent)
{
    const QString folder = PhpPage::PrepareTargetFolder(targetFolderText, *pPrompt);
    if (folder.isEmpty())
        return;
    CDlgPHP dialog(folder, zipName, orgName, pPrompt, parent);
    dialog.exec();
}

void CDlgPHP::CreateControls()
{
    setWindowTitle(QStringLiteral("PHP Datei schreiben"));
    m_editFolderDisplay = lineEdit(QStringLiteral("folderDisplay"), this);
    m_editFolderDisplay->setReadOnly(true);
    m_editFileName = lineEdit(QStringLiteral("fileName"), this);
    m_editCaption = lineEdit(QStringLiteral("caption"), this);
    m_editPhpText = new QPlainTextEdit(this);
    m_editPhpText->setObjectName(QStringLiteral("phpText"));
    m_editPhpText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editPhpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *writeButton
            = button(QStringLiteral("PHP-Datei schreiben"), QStringLiteral("writeButton"), this);
    auto *defaultsButton
            = button(QStringLiteral("Standardwerte"), QStringLiteral("defaultsButton"), this);
    auto *cancelButton = button(QStringLiteral("Abbrechen"), QStringLiteral("cancelButton"), this);
    m_labelWritten = new QLabel(this);
    m_labelWritten->setObjectName(QStringLiteral("writtenNote"));
    m_labelWritten->setWordWrap(true);
    m_labelWritten->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dialog; the note is cut rather than the window grown.
    m_labelWritten->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(writeButton, &QPushButton::clicked, this, &CDlgPHP::OnBnClickedWritePhp);
    connect(defaultsButton, &QPushButton::clicked, this, &CDlgPHP::OnBnClickedDefaults);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's edits: filling the field from the program must not rewrite the page.
    connect(m_editCaption, &QLineEdit::textEdited, this, &CDlgPHP::OnEnChangeCaption);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Verzeichnis"), this), 0, 0);
    grid->addWidget(m_editFolderDisplay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Name der PHP-Datei"), this), 1, 0);
    grid->addWidget(m_editFileName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bildüberschrift"), this), 2, 0);
    grid->addWidget(m_editCaption, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("PHP-Text"), this), 3, 0, 1, 2);
    grid->addWidget(m_editPhpText, 4, 0, 1, 2);
    grid->addWidget(m_labelWritten, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(writeButton);
    buttons->addWidget(defaultsButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 6, 0, 1, 2);
    resize(725, 395);
}

void CDlgPHP::OnInitDialog()
{
    ShowInControls();
    m_nImageCount = PhpPage::CountOrgPictures(m_strFolder, m_strOrgName);
    m_strFolderDisplay = m_strFolder;
    m_strCaption = QString::fromUtf16(PhpPage::kDefaultCaption);
    ShowInControls();
    m_strZipName = PhpPage::ExistingZipName(m_strFolder, m_strZipName);
    OnBnClickedDefaults();
}

void CDlgPHP::OnBnClickedDefaults()
{
    SaveFromControls();
    m_strFileName = QString::fromUtf16(PhpPage::kDefaultFileName);
    m_strPhpText = PhpPage::FillTemplate(m_strCaption, m_strZipName, m_nImageCount);
    ShowInControls();
}

void CDlgPHP::OnEnChangeCaption()
{
    // Edited in place, so the page keeps its scroll position, the cursor and the undo steps.
    const QString page = m_editPhpText->document()->toRawText();
    qsizetype start = 0;
    qsizetype length = 0;
    if (!PhpPage::FindCaptionValue(page, &start, &length))
        return;
    QTextCursor cursor(m_editPhpText->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    cursor.insertText(PhpPage::EscapeForPhpString(m_editCaption->text()));
}

void CDlgPHP::OnBnClickedWritePhp()
{
    SaveFromControls();
    const QString path = m_strFolder + m_strFileName;
    const CAtomicFile::Result written = PhpPage::Write(path, m_strPhpText);
    if (!written) {
        m_labelWritten->clear();
        m_pPrompt->show(PhpPage::WriteErrorMessage(written.error, path), IPrompt::Critical);
        return;
    }
    // Writing shows nothing else, so the user learns here that it worked, and where.
    m_labelWritten->setText(QStringLiteral("Die Seite wurde nach „%1“ geschrieben.").arg(path));
}

void CDlgPHP::SaveFromControls()
{
    m_strFileName = m_editFileName->text();
    m_strPhpText = PageTextOfControl();
    m_strCaption = m_editCaption->text();
}

void CDlgPHP::ShowInControls()
{
    m_editFileName->setText(m_strFileName);
    if (PageTextOfControl() != m_strPhpText)
        m_editPhpText->setPlainText(m_strPhpText);
    m_editFolderDisplay->setText(m_strFolderDisplay);
    m_editCaption->setText(m_strCaption);
}

QString CDlgPHP::PageTextOfControl() const
{
    return withCrLf(m_editPhpText->document()->toRawText());
}
