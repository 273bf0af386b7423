#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Info über Pixwand": what the program is for, its version and the full path of the
// settings file, so that a user can find that file. Run modally by its opener and discarded.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(const QString &iniFile, QWidget *parent = nullptr);

private:
    friend class TestAboutDialog; // reads the texts the controls show

    void createControls();
    void setDescriptionLook();

    QLabel *m_versionLabel = nullptr;
    QLineEdit *m_settingsFileEdit = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};

// The program's version as four numbers separated by commas ("1,0,0,1"), taken from the
// version the program was built with; empty when that is not four numbers.
QString versionText();
QString versionText(const QString &dottedVersion);
