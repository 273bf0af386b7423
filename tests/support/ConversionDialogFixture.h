#pragma once

#include "ScriptedPrompt.h"
#include "convert/ConversionDialog.h"
#include "files/SettingsFile.h"
#include "imaging/PictureList.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// The conversion dialog as the main window opens it, for the dialog's tests: over a shown
// window of its own, with a settings file in a temporary folder, a scripted prompt and the
// list of pictures it converts. A test class derives from it and calls setUpDialog() from
// init() and tearDownDialog() from cleanup().
class ConversionDialogFixture
{
protected:
    // An empty settings file, a prompt without answers, the window shown.
    void setUpDialog();
    // Deletes the dialog (should it still be open), the entries, the window and the settings
    // file.
    void tearDownDialog();
    // A new dialog for the folder text sourceFolder and m_images, shown over m_main; null when it
    // cannot make its window.
    ConversionDialog *openDialog(const QString &sourceFolder);
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("Pixwand.ini")); }

    QTemporaryDir m_dir;
    SettingsFile m_settingsFile;
    ScriptedPrompt m_prompt;
    QPointer<ConversionDialog> m_dlg;
    QWidget *m_main = nullptr;
    PictureList m_images;
};
