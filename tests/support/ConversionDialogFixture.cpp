/*
 * Gives each test a parent window and a fresh settings file; openDialog() needs setUpDialog()
 * first, because it passes m_main on.
 */
#include "ConversionDialogFixture.h"

#include <QFile>
#include <QTest>

void ConversionDialogFixture::setUpDialog()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(settingsPath());
    m_settingsFile.setPath(settingsPath());
    m_prompt.clear();
    m_main = new QWidget;
    m_main->show();
}

void ConversionDialogFixture::tearDownDialog()
{
    // Goes before the entries and window it was given; an already destroyed dialog leaves the
    // QPointer null, a harmless delete.
    delete m_dlg;
    m_images.deleteAll();
    delete m_main;
    m_main = nullptr;
    QFile::remove(settingsPath());
}

ConversionDialog *ConversionDialogFixture::openDialog(const QString &sourceFolder)
{
    m_dlg = new ConversionDialog(m_settingsFile, &m_prompt);
    m_dlg->setOpener(m_main, sourceFolder, &m_images);
    if (!m_dlg->createWindow())
        return nullptr;
    m_dlg->show();
    return m_dlg;
}
