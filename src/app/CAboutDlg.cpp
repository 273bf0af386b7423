/*
 * Shows a small dialog of fixed size with the program's purpose, its version and the path of its
 * INI file. The constructor lets CreateControls() make the child widgets, then fills in version
 * and path and restyles the description. These later steps use member pointers that
 * CreateControls() sets, so it must run before them. The version text comes from the free
 * functions GetVersionText(), which turn a dotted build constant into numbers joined by commas.
 */
#include "CAboutDlg.h"

#include "framework/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using DialogUnits::ToPixels;

CAboutDlg::CAboutDlg(const QString &strIniFile, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Info über Pixwand"));
    setFont(DialogUnits::DialogFont(font()));
    setFixedSize(ToPixels(0, 0, 261, 108).size());
    CreateControls();
    m_staticVersion->setText(GetVersionText());
    m_editIniFile->setText(strIniFile);
    SetDescriptionLook();
}

void CAboutDlg::CreateControls()
{
    m_staticDescription
            = new QLabel(QStringLiteral("Für das Internet die benötigten Fotos erstellen"), this);
    m_staticDescription->setObjectName(QStringLiteral("staticDescription"));
    m_staticDescription->setGeometry(ToPixels(7, 7, 247, 25));
    m_staticDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticDescription->setWordWrap(true);

    auto *icon = new QLabel(this);
    const QRect iconRect = ToPixels(14, 37, 21, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto *versionCaption = new QLabel(QStringLiteral("Pixwand, Version"), this);
    versionCaption->setGeometry(ToPixels(42, 37, 56, 8));
    // Stands only until the constructor writes GetVersionText() over it, which can be an empty
    // string.
    m_staticVersion = new QLabel(QStringLiteral("0.0.0.0"), this);
    m_staticVersion->setObjectName(QStringLiteral("staticVersion"));
    m_staticVersion->setGeometry(ToPixels(101, 37, 102, 8));

    auto *iniCaption = new QLabel(QStringLiteral("INI-Datei:"), this);
    iniCaption->setGeometry(ToPixels(7, 66, 33, 8));
    m_editIniFile = new QLineEdit(this);
    m_editIniFile->setObjectName(QStringLiteral("editIniFile"));
    m_editIniFile->setGeometry(ToPixels(43, 63, 211, 14));
    m_editIniFile->setReadOnly(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(ToPixels(204, 87, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::SetDescriptionLook()
{
    QFont font = m_staticDescription->font();
    font.setPixelSize(16);
    m_staticDescription->setFont(font);
    // A QLabel does not fill its background by default; without this the grey Window colour set
    // below would not show.
    m_staticDescription->setAutoFillBackground(true);
    QPalette palette = m_staticDescription->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 250));
    m_staticDescription->setPalette(palette);
}

QString GetVersionText(const QString &strDottedVersion)
{
    const QStringList parts = strDottedVersion.split(u'.');
    if (parts.size() != 4)
        return QString();
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const uint number = part.toUInt(&ok);
        if (!ok || number > 0xFFFF) // each number is one 16-bit word of the file version
            return QString();
        numbers << QString::number(number);
    }
    return numbers.join(u',');
}

QString GetVersionText()
{
    return GetVersionText(QStringLiteral(PIXWAND_VERSION_TEXT));
}
