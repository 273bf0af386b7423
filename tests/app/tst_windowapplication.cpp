#include "app/WindowApplication.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>
#include <QWidget>

// The program's start before its first window.
class TestWindowApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconComesFromTheProgramsResource();
};

// The resource is linked in from a static library, which registers nothing by itself: without
// the start's registration the icon's file is not found and every window goes without it.
void TestWindowApplication::iconComesFromTheProgramsResource()
{
    prepareWindowApplication(*qApp);
    QVERIFY(QFile::exists(":/pixwand/pixwand.png"));
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY2(icon.availableSizes().contains(QSize(256, 256)),
             qPrintable(QString::number(icon.availableSizes().size())));
    QWidget window;
    QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());
    QCOMPARE(QApplication::applicationDisplayName(), QString("Pixwand"));
    QCOMPARE(QApplication::desktopFileName(), QString("pixwand"));
}

QTEST_MAIN(TestWindowApplication)
#include "tst_windowapplication.moc"
