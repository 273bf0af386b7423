#include "BrowseEdit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

BrowseEdit::BrowseEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void BrowseEdit::enableFolderBrowseButton()
{
    if (m_browseAction)
        return;
    m_browseAction
            = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_browseAction->setToolTip(QStringLiteral("Verzeichnis auswählen"));
    connect(m_browseAction, &QAction::triggered, this, &BrowseEdit::browse);
}

void BrowseEdit::browse()
{
    const QString folder = QFileDialog::getExistingDirectory(window(), QString(), text());
    if (!folder.isEmpty()) {
        setText(QDir::toNativeSeparators(folder));
        setModified(true);
    }
}
