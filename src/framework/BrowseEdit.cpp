/*
 * A line edit whose trailing icon opens a modal folder chooser. The icon appears only after
 * enableFolderBrowseButton, which ties it to browse; as a public slot, browse also works without
 * it.
 */
#include "BrowseEdit.h"

#include "WindowPlace.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStyle>

BrowseEdit::BrowseEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void BrowseEdit::enableFolderBrowseButton()
{
    // A repeated call would otherwise add a second icon.
    if (m_browseAction)
        return;
    m_browseAction
            = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_browseAction->setToolTip(QStringLiteral("Verzeichnis auswählen"));
    connect(m_browseAction, &QAction::triggered, this, &BrowseEdit::browse);
}

void BrowseEdit::browse()
{
    QFileDialog chooser(window(), QString(), text());
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // Its buttons at the bottom stay in reach on a small screen at a large scale too.
    chooser.resize(WindowPlace::boundedToScreen(chooser.sizeHint(), &chooser));
    WindowPlace::keepFrameOnScreen(&chooser);
    // Cancelling yields an empty string, which leaves the field's text and modified flag alone.
    const QString folder
            = chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString();
    if (!folder.isEmpty()) {
        setText(QDir::toNativeSeparators(folder));
        // Must follow setText, which clears the modified flag.
        setModified(true);
    }
}
