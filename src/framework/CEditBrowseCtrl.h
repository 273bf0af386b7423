#pragma once

#include <QLineEdit>

// An edit field for a folder with a browse button at its right end, which opens the
// folder chooser at the folder the field names and puts the chosen folder into the field.
class CEditBrowseCtrl : public QLineEdit
{
    Q_OBJECT

public:
    explicit CEditBrowseCtrl(QWidget *parent = nullptr);

    void EnableFolderBrowseButton();
    QAction *browseAction() const { return m_pBrowseAction; }

public Q_SLOTS:
    void OnBrowse();

private:
    QAction *m_pBrowseAction = nullptr;
};
