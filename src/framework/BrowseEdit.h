#pragma once

#include <QLineEdit>

// An edit field for a folder with a browse button at its right end, which opens the
// folder chooser at the folder the field names and puts the chosen folder into the field.
class BrowseEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit BrowseEdit(QWidget *parent = nullptr);

    void enableFolderBrowseButton();

public Q_SLOTS:
    void browse();

private:
    QAction *m_browseAction = nullptr;
};
