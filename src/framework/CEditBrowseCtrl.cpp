/*
 * A line edit that can carry a folder icon at its end; clicking it runs OnBrowse, which replaces
 * the text with the chosen folder.
 */
#include "CEditBrowseCtrl.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

CEditBrowseCtrl::CEditBrowseCtrl(QWidget *parent)
    : QLineEdit(parent)
{ }

void CEditBrowseCtrl::EnableFolderBrowseButton()
{
    // Keeps a second call from adding another icon.
    if (m_pBrowseAction)
        return;
    m_pBrowseAction
            = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_pBrowseAction->setToolTip(QStringLiteral("Verzeichnis auswählen"));
    connect(m_pBrowseAction, &QAction::triggered, this, &CEditBrowseCtrl::OnBrowse);
}

void CEditBrowseCtrl::OnBrowse()
{
    const QString folder = QFileDialog::getExistingDirectory(window(), QString(), text());
    // Empty after a cancel; text and modified flag then stay as they were.
    if (!folder.isEmpty()) {
        setText(QDir::toNativeSeparators(folder));
        setModified(true);
    }
}
