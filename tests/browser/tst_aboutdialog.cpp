/*
 * Checks the about dialog in two parts: the conversion of a dotted version into comma form, driven
 * by a table of inputs, and the finished dialog's texts, size and colours. Each dialog test builds
 * its own dialog, so the tests share no state and can run in any order.
 */
#include "browser/AboutDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsVersionText_data();
    void formatsVersionText();
    void showsVersionAndSettingsFile();
    void descriptionIsBlueOnLightGrey();
};

void TestAboutDialog::formatsVersionText_data()
{
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program version") << "1.0.0.1"
                                     << "1,0,0,1";
    QTest::newRow("bigger numbers") << "2.10.300.4000"
                                    << "2,10,300,4000";
    // From here on the rows expect an empty string: a malformed version gives no partial result.
    QTest::newRow("three numbers") << "1.0.0"
                                   << "";
    QTest::newRow("not a number") << "1.0.x.1"
                                  << "";
    // 65535 is the largest value 16 bits hold, so 65536 is the first number refused.
    QTest::newRow("beyond a word") << "1.0.65536.1"
                                   << "";
}

void TestAboutDialog::formatsVersionText()
{
    QFETCH(QString, dotted);
    QFETCH(QString, expected);
    QCOMPARE(versionText(dotted), expected);
}

void TestAboutDialog::showsVersionAndSettingsFile()
{
    const QString ini = QStringLiteral("/home/benutzer/.config/pixwand/pixwand.ini");
    AboutDialog dlg(ini);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Info über Pixwand"));
    QCOMPARE(dlg.m_versionLabel->text(), QStringLiteral("1,0,0,1"));
    QCOMPARE(dlg.m_settingsFileEdit->text(), ini);
    QVERIFY(dlg.m_settingsFileEdit->isReadOnly()); // selectable and copyable, not editable
    // A unit is a quarter of the base width and an eighth of the base height; with a 6 x 13 base,
    // 261 * 6 / 4 = 391.5 and 108 * 13 / 8 = 175.5, both rounded up.
    QCOMPARE(dlg.size(), QSize(392, 176)); // 261 x 108 dialog units
}

void TestAboutDialog::descriptionIsBlueOnLightGrey()
{
    // Braces are needed: with parentheses this line would declare a function.
    AboutDialog dlg {QString()};
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLabel *description = dlg.m_descriptionLabel;
    QCOMPARE(description->text(),
             QStringLiteral("Für das Internet die benötigten Fotos erstellen"));
    // pixelSize() gives -1 for a font sized in points, so this also requires a size set in pixels.
    QCOMPARE(description->font().pixelSize(), 16);
    const QImage shot = description->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(240, 240, 240));
    // Smoothed glyph edges blend with the grey, so one pixel of the pure text colour is enough,
    // and the search stops there.
    bool blueText = false;
    for (int y = 0; y < shot.height() && !blueText; ++y) {
        for (int x = 0; x < shot.width() && !blueText; ++x)
            blueText = shot.pixelColor(x, y) == QColor(0, 0, 250);
    }
    QVERIFY(blueText);
    QVERIFY(dlg.m_versionLabel->palette().color(QPalette::WindowText) != QColor(0, 0, 250));
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
