/*
 * Builds the fixed-size window that tells the user what the program is for, which version runs and
 * where the settings file lies. createControls() creates and places the widgets, and the
 * constructor then writes the version and the path into them before setDescriptionLook() changes
 * the description's font and colours. Calling it later would leave those steps with null member
 * pointers. The two versionText() functions do not depend on the dialog: one checks and converts a
 * dotted text, the other feeds it the built-in version.
 */
#include "AboutDialog.h"

#include "framework/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using DialogUnits::toPixels;

AboutDialog::AboutDialog(const QString &iniFile, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Info über Pixwand"));
    setFont(DialogUnits::dialogFont(font()));
    setFixedSize(toPixels(0, 0, 261, 108).size());
    createControls();
    m_versionLabel->setText(versionText());
    m_settingsFileEdit->setText(iniFile);
    setDescriptionLook();
}

void AboutDialog::createControls()
{
    m_descriptionLabel
            = new QLabel(QStringLiteral("Für das Internet die benötigten Fotos erstellen"), this);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setGeometry(toPixels(7, 7, 247, 25));
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descriptionLabel->setWordWrap(true);

    auto *icon = new QLabel(this);
    const QRect iconRect = toPixels(14, 37, 21, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto *versionCaption = new QLabel(QStringLiteral("Pixwand, Version"), this);
    versionCaption->setGeometry(toPixels(42, 37, 56, 8));
    m_versionLabel = new QLabel(QStringLiteral("0.0.0.0"), this);
    m_versionLabel->setObjectName(QStringLiteral("staticVersion"));
    m_versionLabel->setGeometry(toPixels(101, 37, 102, 8));

    auto *iniCaption = new QLabel(QStringLiteral("INI-Datei:"), this);
    iniCaption->setGeometry(toPixels(7, 66, 33, 8));
    m_settingsFileEdit = new QLineEdit(this);
    m_settingsFileEdit->setObjectName(QStringLiteral("editIniFile"));
    m_settingsFileEdit->setGeometry(toPixels(43, 63, 211, 14));
    // The path can still be selected and copied, but not edited.
    m_settingsFileEdit->setReadOnly(true);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(toPixels(204, 87, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::setDescriptionLook()
{
    // Font and palette are copied, changed and set back, so whatever is not changed here stays as
    // the label had it.
    QFont font = m_descriptionLabel->font();
    font.setPixelSize(16);
    m_descriptionLabel->setFont(font);
    m_descriptionLabel->setAutoFillBackground(true);
    QPalette palette = m_descriptionLabel->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 250));
    m_descriptionLabel->setPalette(palette);
}

QString versionText(const QString &dottedVersion)
{
    const QStringList parts = dottedVersion.split(u'.');
    // split() keeps empty parts, so "1..0.1" passes this test with four parts and is refused
    // below, where toUInt() fails on the empty one.
    if (parts.size() != 4)
        return QString();
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const uint number = part.toUInt(&ok);
        // 65535 is still accepted, 65536 is not; one bad part discards the whole text rather than
        // giving a partial version.
        if (!ok || number > 0xFFFF) // each number is one 16-bit word of the file version
            return QString();
        numbers << QString::number(number);
    }
    return numbers.join(u',');
}

QString versionText()
{
    return versionText(QStringLiteral(PIXWAND_VERSION_TEXT));
}
