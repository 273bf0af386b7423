#include "ConversionDialogFixture.h"

#include <QFile>
#include <QTest>

void ConversionDialogFixture::setUpDialog()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(settingsPath());
    m_profile.setPath(settingsPath());
    m_prompt.clear();
    m_main = new QWidget;
    m_main->show();
}

void ConversionDialogFixture::tearDownDialog()
{
    delete m_dlg;
    m_images.deleteAll();
    delete m_main;
    m_main = nullptr;
    QFile::remove(settingsPath());
}

ConversionDialog *ConversionDialogFixture::openDialog(const QString &sourceDir)
{
    m_dlg = new ConversionDialog(m_profile, &m_prompt);
    m_dlg->setOpener(m_main, sourceDir, &m_images);
    if (!m_dlg->createWindow())
        return nullptr;
    m_dlg->show();
    return m_dlg;
}
