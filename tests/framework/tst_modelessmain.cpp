#include "framework/CDlgStatusBar.h"
#include "framework/CMessageBoxPrompt.h"
#include "framework/CModelessMain.h"
#include "framework/CMyTooltipCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

const quint32 twoPanes[] = {0, 105};

// A dialog with one field that validates only when it is not empty.
class CFieldDlg : public CModelessMain
{
public:
    CFieldDlg()
    {
        resize(300, 200);
        m_edit = new QLineEdit(this);
        m_edit->setGeometry(10, 10, 100, 20);
        m_button = new QPushButton(QStringLiteral("Knopf"), this);
        m_button->setGeometry(10, 40, 100, 20);
        m_button->setAutoDefault(false);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_nClicks; });
    }
    QLineEdit *m_edit;
    QPushButton *m_button;
    int m_nClicks = 0;
    QString m_strValue;

protected:
    bool DoDataExchange(bool bSaveAndValidate) override
    {
        if (bSaveAndValidate) {
            if (m_edit->text().isEmpty())
                return false;
            m_strValue = m_edit->text();
        }
        return true;
    }
};

} // namespace

class TestModelessMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void growsByStatusBarHeightOnly();
    void withoutIndicatorsHasNoStatusBar();
    void okClosesOnlyAfterValidation();
    void cancelEscapeAndCloseBoxDestroy();
    void enterOnPushButtonPressesIt();
    void disabledDialogCannotBeClosed();
    void statusBarPanes();
    void tooltipsBreakLinesOnlyAtNewline();
    void messageBoxHasGermanButtons();
};

void TestModelessMain::growsByStatusBarHeightOnly()
{
    CFieldDlg dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.setStatusIndicators(twoPanes, 2);
    QVERIFY(dlg.Create());
    QVERIFY(dlg.statusBar());
    QCOMPARE(dlg.statusBar()->height(), CDlgStatusBar::Height);
    QCOMPARE(dlg.size(), QSize(300, 200 + CDlgStatusBar::Height));
    QCOMPARE(dlg.m_edit->pos(), QPoint(10, 10));
    QCOMPARE(dlg.statusBar()->geometry(), QRect(0, 200, 300, CDlgStatusBar::Height));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.resize(400, 300);
    QCOMPARE(dlg.statusBar()->geometry(),
             QRect(0, 300 - CDlgStatusBar::Height, 400, CDlgStatusBar::Height));
}

void TestModelessMain::withoutIndicatorsHasNoStatusBar()
{
    CFieldDlg dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(dlg.Create());
    QVERIFY(!dlg.statusBar());
    QCOMPARE(dlg.size(), QSize(300, 200));
}

void TestModelessMain::okClosesOnlyAfterValidation()
{
    QPointer<CFieldDlg> dlg = new CFieldDlg;
    dlg->Create();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    dlg->m_edit->setFocus();
    QTest::keyClick(dlg->m_edit, Qt::Key_Return); // empty field: stays open
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->IsDestroyed());

    dlg->m_edit->setText(QStringLiteral("Wert"));
    QTest::keyClick(dlg->m_edit, Qt::Key_Return);
    QCOMPARE(dlg->m_strValue, QStringLiteral("Wert"));
    QTRY_VERIFY(dlg.isNull()); // destroyed and deleted
}

void TestModelessMain::cancelEscapeAndCloseBoxDestroy()
{
    for (int way = 0; way < 3; ++way) {
        QPointer<CFieldDlg> dlg = new CFieldDlg;
        dlg->Create();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        if (way == 0)
            dlg->OnCancel();
        else if (way == 1)
            QTest::keyClick(dlg->m_edit, Qt::Key_Escape);
        else
            dlg->close();
        QTRY_VERIFY2(dlg.isNull(), qPrintable(QString::number(way)));
    }
}

void TestModelessMain::enterOnPushButtonPressesIt()
{
    CFieldDlg dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.Create();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.m_edit->setText(QStringLiteral("Wert"));
    dlg.m_button->setFocus();
    QTest::keyClick(dlg.m_button, Qt::Key_Return);
    QCOMPARE(dlg.m_nClicks, 1);
    QVERIFY(!dlg.IsDestroyed());
}

void TestModelessMain::disabledDialogCannotBeClosed()
{
    CFieldDlg dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.Create();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.setEnabled(false);
    QVERIFY(!dlg.close());
    QVERIFY(dlg.isVisible());
    dlg.setEnabled(true);
    QVERIFY(dlg.close());
}

void TestModelessMain::statusBarPanes()
{
    CFieldDlg dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.setStatusIndicators(twoPanes, 2);
    dlg.Create();
    CDlgStatusBar *bar = dlg.statusBar();
    QCOMPARE(bar->GetPaneCount(), 2);
    QCOMPARE(bar->GetItemID(1), 105u);
    QCOMPARE(bar->GetPaneText(1), QString()); // indicator 105 has no text
    QVERIFY(bar->SetPaneText(0, QStringLiteral("eins")));
    QVERIFY(!bar->SetPaneText(2, QStringLiteral("zu weit")));
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("eins"));
}

void TestModelessMain::tooltipsBreakLinesOnlyAtNewline()
{
    QLabel label;
    CMyTooltipCtrl tooltip;
    tooltip.AddTool(&label, QStringLiteral("Erste Zeile\nZweite\tZeile"));
    QCOMPARE(label.toolTip(), QStringLiteral("Erste Zeile\nZweite    Zeile"));
    QVERIFY(!Qt::mightBeRichText(label.toolTip())); // plain: no wrapping, breaks at '\n'

    // Text that looks like markup still shows as it is written.
    const QString tip = CMyTooltipCtrl::TipText(QStringLiteral("<b>kein Fett</b>\nzwei"));
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;")));
    QVERIFY(!tip.contains(QStringLiteral("<b>")));
}

void TestModelessMain::messageBoxHasGermanButtons()
{
    QWidget parent;
    CMessageBoxPrompt prompt(&parent);
    QStringList buttons;
    QTimer::singleShot(0, [&buttons] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("&Nein"))
                button->click();
        }
    });
    const IPrompt::Button chosen
            = prompt.ask(QStringLiteral("Frage?"), IPrompt::Yes | IPrompt::No | IPrompt::Cancel,
                         IPrompt::Yes, IPrompt::Question);
    QCOMPARE(chosen, IPrompt::No);
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Ja", "&Nein", "Abbrechen"}));
}

QTEST_MAIN(TestModelessMain)
#include "tst_modelessmain.moc"
