#include "PhpDialog.h"

#include "framework/DialogUnits.h"
#include "framework/PlaceOverOpener.h"
#include "framework/Prompt.h"
#include "framework/WindowPlace.h"
#include "gallery/GalleryWriter.h"
#include "gallery/HtmlGallery.h"
#include "gallery/PhpPage.h"

#include <QGridLayout>
#include <QGuiApplication>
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

PhpDialog::PhpDialog(QString folder, QString zipName, QString originalName, Prompt *prompt,
                     QWidget *parent)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_folder(std::move(folder))
    , m_zipName(std::move(zipName))
    , m_originalName(std::move(originalName))
{
    m_names[Kind::Archive].name = m_zipName;
    m_names[Kind::Original].name = m_originalName;
    // The font of the other dialogs; a window does not take it from its opener by itself.
    setFont(DialogUnits::dialogFont(font()));
    createControls();
    coverOpener();
    setUpDialog();
}

// Opened over the conversion dialog, which is about as big: a smaller page dialog left a strip
// of it showing below, its status bar, as if it were part of this one. At least as big and
// centred over it, this one covers it.
void PhpDialog::coverOpener()
{
    const QWidget *opener = parentWidget() ? parentWidget()->window() : nullptr;
    // A pixel beyond the opener on every side: a window mapped at exactly its sibling's place
    // stayed black where no window manager draws frames (seen under Xvfb) until it was moved.
    if (opener)
        resize(size().expandedTo(opener->frameGeometry().size() + QSize(2, 2)));
    // Its fields and the PHP text shrink with it: no bigger than the screen, the window
    // manager's frame included, at any scale.
    resize(WindowPlace::boundedToScreen(size(), this));
    if (opener)
        placeOverOpener(this, opener);
    WindowPlace::keepFrameOnScreen(this);
}

void PhpDialog::openForTarget(const QString &targetFolderText, const QString &zipName,
                              const QString &originalName, Prompt *prompt, QWidget *parent,
                              const ConversionSettings &names)
{
    const Outcome<PhpPage::PageFolder> folder = PhpPage::makePageFolder(targetFolderText);
    if (!folder) {
        prompt->show(folder.problem().text(), Prompt::Icon::Warning);
        return;
    }
    if (folder->notMade)
        prompt->show(folder->notMade->text(), Prompt::Icon::Warning);
    PhpDialog dialog(folder->path, zipName, originalName, prompt, parent);
    ConversionSettings galleryNames = names;
    galleryNames[Kind::Archive].name = zipName;
    galleryNames[Kind::Original].name = originalName;
    dialog.setOutputNames(galleryNames);
    dialog.exec();
}

void PhpDialog::createControls()
{
    setWindowTitle(QStringLiteral("PHP Datei schreiben"));
    m_folderField = lineEdit(QStringLiteral("folderDisplay"), this);
    m_folderField->setReadOnly(true);
    m_fileNameEdit = lineEdit(QStringLiteral("fileName"), this);
    m_captionEdit = lineEdit(QStringLiteral("caption"), this);
    m_pageText = new QPlainTextEdit(this);
    m_pageText->setObjectName(QStringLiteral("phpText"));
    m_pageText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pageText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *writeButton
            = button(QStringLiteral("PHP-Datei schreiben"), QStringLiteral("writeButton"), this);
    auto *htmlButton
            = button(QStringLiteral("HTML-Galerie schreiben"), QStringLiteral("htmlButton"), this);
    auto *defaultsButton
            = button(QStringLiteral("Standardwerte"), QStringLiteral("defaultsButton"), this);
    auto *cancelButton = button(QStringLiteral("Abbrechen"), QStringLiteral("cancelButton"), this);
    m_writtenNote = new QLabel(this);
    m_writtenNote->setObjectName(QStringLiteral("writtenNote"));
    m_writtenNote->setWordWrap(true);
    m_writtenNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dialog; the note is cut rather than the window grown.
    m_writtenNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(writeButton, &QPushButton::clicked, this, &PhpDialog::writePage);
    connect(htmlButton, &QPushButton::clicked, this, &PhpDialog::writeHtmlGallery);
    connect(defaultsButton, &QPushButton::clicked, this, &PhpDialog::restoreDefaults);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's edits: filling the field from the program must not rewrite the page.
    connect(m_captionEdit, &QLineEdit::textEdited, this, &PhpDialog::captionEdited);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Verzeichnis"), this), 0, 0);
    grid->addWidget(m_folderField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Name der PHP-Datei"), this), 1, 0);
    grid->addWidget(m_fileNameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bildüberschrift"), this), 2, 0);
    grid->addWidget(m_captionEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("PHP-Text"), this), 3, 0, 1, 2);
    grid->addWidget(m_pageText, 4, 0, 1, 2);
    grid->addWidget(m_writtenNote, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(writeButton);
    buttons->addWidget(htmlButton);
    buttons->addWidget(defaultsButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 6, 0, 1, 2);
    resize(725, 395);
}

void PhpDialog::setUpDialog()
{
    showInControls();
    m_imageCount = PhpPage::countOriginals(m_folder, m_originalName);
    m_folderDisplay = m_folder;
    // A page written before keeps its heading when it is written again.
    m_caption
            = PhpPage::readCaption(m_folder).value_or(QString::fromUtf16(PhpPage::kDefaultCaption));
    showInControls();
    m_zipName = PhpPage::existingZipName(m_folder, m_zipName);
    restoreDefaults();
}

void PhpDialog::restoreDefaults()
{
    saveFromControls();
    m_fileName = QString::fromUtf16(PhpPage::kDefaultFileName);
    m_phpText = PhpPage::fillTemplate(m_caption, m_zipName, m_imageCount);
    showInControls();
}

void PhpDialog::captionEdited()
{
    // Edited in place, so the page keeps its scroll position, the cursor and the undo steps.
    const QString page = m_pageText->document()->toRawText();
    qsizetype start = 0;
    qsizetype length = 0;
    if (!PhpPage::findCaptionValue(page, &start, &length))
        return;
    QTextCursor cursor(m_pageText->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    cursor.insertText(PhpPage::escapeHeading(m_captionEdit->text()));
}

void PhpDialog::writePage()
{
    saveFromControls();
    const QString path = m_folder + m_fileName;
    const Outcome<void> written = PhpPage::write(path, m_phpText);
    if (!written) {
        m_writtenNote->clear();
        m_prompt->show(written.problem().text(), Prompt::Icon::Critical);
        return;
    }
    // Writing shows nothing else, so the user learns here that it worked, and where.
    QString note = QStringLiteral("Die Seite wurde nach „%1“ geschrieben.").arg(path);
    if (!PhpPage::fitsWindows1252(m_caption))
        note += QStringLiteral(" Zeichen der Überschrift, die Windows-1252 nicht kennt, stehen "
                               "darin als HTML-Zeichenreferenzen (&#…;).");
    m_writtenNote->setText(note);
}

void PhpDialog::writeHtmlGallery()
{
    saveFromControls();
    const Outcome<QStringList> written = GalleryWriter::write(
            m_folder, m_names, m_caption, HtmlGallery::fromCopies(m_folder, m_names));
    if (!written) {
        m_writtenNote->clear();
        m_prompt->show(written.problem().text(), Prompt::Icon::Critical);
        return;
    }
    m_writtenNote->setText(
            QStringLiteral("Die HTML-Galerie wurde nach „%1“ geschrieben.").arg(written->last()));
}

void PhpDialog::saveFromControls()
{
    m_fileName = m_fileNameEdit->text();
    m_phpText = pageTextOfControl();
    m_caption = m_captionEdit->text();
}

void PhpDialog::showInControls()
{
    m_fileNameEdit->setText(m_fileName);
    if (pageTextOfControl() != m_phpText)
        m_pageText->setPlainText(m_phpText);
    m_folderField->setText(m_folderDisplay);
    m_captionEdit->setText(m_caption);
}

QString PhpDialog::pageTextOfControl() const
{
    return withCrLf(m_pageText->document()->toRawText());
}
