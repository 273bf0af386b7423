/*
 * Drives modeless dialogs, their status bar, tooltips and message boxes through real widgets and
 * key events. FieldDialog supplies the validation that decides whether Return may close a dialog.
 * Tests that keep a dialog on the stack switch off deletion on close; those that check destruction
 * create it on the heap and watch a QPointer turn null. The message box tests queue their actions
 * on zero timers before calling ask, because ask blocks in its own event loop and only that loop
 * can run them.
 */
#include "framework/MessageBoxPrompt.h"
#include "framework/ModelessDialog.h"
#include "framework/StatusBar.h"
#include "framework/Tooltips.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Ids of two panes; the tests rely on their order, with 105 at index 1.
const quint32 twoPanes[] = {0, 105};

// A dialog with one field that validates only when it is not empty.
class FieldDialog : public ModelessDialog
{
public:
    FieldDialog()
    {
        resize(300, 200);
        m_edit = new QLineEdit(this);
        m_edit->setGeometry(10, 10, 100, 20);
        m_button = new QPushButton(QStringLiteral("Knopf"), this);
        m_button->setGeometry(10, 40, 100, 20);
        // An auto-default button can be pressed by Return typed in another field of a dialog; with
        // this off, Return in m_edit is left to the dialog.
        m_button->setAutoDefault(false);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_clicks; });
    }
    QLineEdit *m_edit;
    QPushButton *m_button;
    int m_clicks = 0;
    QString m_value;

protected:
    // Returning false on saving keeps the dialog open and leaves m_value as it was. Loading has
    // nothing to transfer and succeeds even with an empty field.
    bool exchangeData(bool saveAndValidate) override
    {
        if (saveAndValidate) {
            if (m_edit->text().isEmpty())
                return false;
            m_value = m_edit->text();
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
    void withdrawnQuestionClosesOnlyItsOwnBox_data();
    void withdrawnQuestionClosesOnlyItsOwnBox();
};

// The bar is added below the client area: 300 x 200 becomes 300 x (200 + Height), and the field
// stays at (10, 10).
void TestModelessMain::growsByStatusBarHeightOnly()
{
    FieldDialog dlg;
    // The dialog lives on the stack, so deleting itself on close would free memory it does not
    // own.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.setStatusIndicators(twoPanes, 2);
    QVERIFY(dlg.createWindow());
    QVERIFY(dlg.statusBar());
    QCOMPARE(dlg.statusBar()->height(), StatusBar::Height);
    QCOMPARE(dlg.size(), QSize(300, 200 + StatusBar::Height));
    QCOMPARE(dlg.m_edit->pos(), QPoint(10, 10));
    QCOMPARE(dlg.statusBar()->geometry(), QRect(0, 200, 300, StatusBar::Height));
    dlg.show();
    // A visible widget gets its resize event at once, so the bar's new geometry can be compared
    // right after resize.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.resize(400, 300);
    QCOMPARE(dlg.statusBar()->geometry(),
             QRect(0, 300 - StatusBar::Height, 400, StatusBar::Height));
}

void TestModelessMain::withoutIndicatorsHasNoStatusBar()
{
    FieldDialog dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(dlg.createWindow());
    QVERIFY(!dlg.statusBar());
    QCOMPARE(dlg.size(), QSize(300, 200));
}

void TestModelessMain::okClosesOnlyAfterValidation()
{
    // The dialog deletes itself, and the QPointer shows when that has happened.
    QPointer<FieldDialog> dlg = new FieldDialog;
    dlg->createWindow();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    dlg->m_edit->setFocus();
    QTest::keyClick(dlg->m_edit, Qt::Key_Return); // empty field: stays open
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->isDestroyed());

    dlg->m_edit->setText(QStringLiteral("Wert"));
    QTest::keyClick(dlg->m_edit, Qt::Key_Return);
    // Reads from the dialog after Return has closed it, so deletion must wait for the event loop;
    // QTRY_VERIFY then runs that loop until the pointer is null.
    QCOMPARE(dlg->m_value, QStringLiteral("Wert"));
    QTRY_VERIFY(dlg.isNull()); // destroyed and deleted
}

// The field stays empty in all three rounds, which exchangeData would refuse on saving, so leaving
// this way must not depend on validation.
void TestModelessMain::cancelEscapeAndCloseBoxDestroy()
{
    for (int way = 0; way < 3; ++way) {
        QPointer<FieldDialog> dlg = new FieldDialog;
        dlg->createWindow();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        if (way == 0)
            dlg->cancel();
        else if (way == 1)
            QTest::keyClick(dlg->m_edit, Qt::Key_Escape);
        else
            dlg->close();
        QTRY_VERIFY2(dlg.isNull(), qPrintable(QString::number(way)));
    }
}

void TestModelessMain::enterOnPushButtonPressesIt()
{
    FieldDialog dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.createWindow();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // With text in the field validation would pass, so a Return taken as OK would destroy the
    // dialog; one click and a living dialog show that only the button was pressed.
    dlg.m_edit->setText(QStringLiteral("Wert"));
    dlg.m_button->setFocus();
    QTest::keyClick(dlg.m_button, Qt::Key_Return);
    QCOMPARE(dlg.m_clicks, 1);
    QVERIFY(!dlg.isDestroyed());
}

// While disabled, the dialog refuses the close request and close() returns false; once enabled,
// the same call succeeds.
void TestModelessMain::disabledDialogCannotBeClosed()
{
    FieldDialog dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.createWindow();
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
    FieldDialog dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.setStatusIndicators(twoPanes, 2);
    dlg.createWindow();
    StatusBar *bar = dlg.statusBar();
    QCOMPARE(bar->paneCount(), 2);
    QCOMPARE(bar->itemId(1), 105u);
    QCOMPARE(bar->paneText(1), QString()); // indicator 105 has no text
    QVERIFY(bar->setPaneText(0, QStringLiteral("eins")));
    // Valid indexes are 0 and 1; index 2 is refused with false.
    QVERIFY(!bar->setPaneText(2, QStringLiteral("zu weit")));
    QCOMPARE(bar->paneText(0), QStringLiteral("eins"));
}

void TestModelessMain::tooltipsBreakLinesOnlyAtNewline()
{
    QLabel label;
    Tooltips tooltip;
    // The tab turns into four spaces, while the newline is kept.
    tooltip.setTip(&label, QStringLiteral("Erste Zeile\nZweite\tZeile"));
    QCOMPARE(label.toolTip(), QStringLiteral("Erste Zeile\nZweite    Zeile"));
    QVERIFY(!Qt::mightBeRichText(label.toolTip())); // plain: no wrapping, breaks at '\n'

    // Text that looks like markup still shows as it is written.
    const QString tip = Tooltips::tipText(QStringLiteral("<b>kein Fett</b>\nzwei"));
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;")));
    QVERIFY(!tip.contains(QStringLiteral("<b>")));
}

void TestModelessMain::messageBoxHasGermanButtons()
{
    QWidget parent;
    MessageBoxPrompt prompt(&parent);
    QStringList buttons;
    // Must be queued before ask, which returns only when the box is answered.
    QTimer::singleShot(0, [&buttons] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // All texts are collected before the click, since clicking closes the box.
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("&Nein"))
                button->click();
        }
    });
    const Prompt::Button chosen
            = prompt.ask(QStringLiteral("Frage?"),
                         Prompt::Button::Yes | Prompt::Button::No | Prompt::Button::Cancel,
                         Prompt::Button::Yes, Prompt::Icon::Question);
    QCOMPARE(chosen, Prompt::Button::No);
    // The order of buttons depends on the platform's style, so the texts are compared sorted.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Ja", "&Nein", "Abbrechen"}));
}

// A message shown while a question is open runs inside it; taking the question back closes the
// question, whether or not the message is still open, and never the message.
void TestModelessMain::withdrawnQuestionClosesOnlyItsOwnBox_data()
{
    QTest::addColumn<int>("buttons");
    // What ask returns for a withdrawn question: No with yes/no, Cancel where that button exists.
    QTest::addColumn<int>("escapeAnswer");
    QTest::addColumn<bool>("messageOpen");
    const int yesNo = int(Prompt::Button::Yes | Prompt::Button::No);
    const int yesNoCancel = yesNo | int(Prompt::Button::Cancel);
    QTest::newRow("yes/no") << yesNo << int(Prompt::Button::No) << false;
    QTest::newRow("yes/no/cancel") << yesNoCancel << int(Prompt::Button::Cancel) << false;
    QTest::newRow("message open inside") << yesNo << int(Prompt::Button::No) << true;
}

void TestModelessMain::withdrawnQuestionClosesOnlyItsOwnBox()
{
    QFETCH(int, buttons);
    QFETCH(int, escapeAnswer);
    QFETCH(bool, messageOpen);
    QWidget parent;
    MessageBoxPrompt prompt(&parent);
    const QString question = QStringLiteral("Weitermachen?");
    bool messageClosed = false;
    // Turns null if the box is deleted, so the later check does not touch a dead widget.
    QPointer<QWidget> messageBox;
    // Anything left open after the ten seconds is closed, so a failing case fails, not hangs.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // Boxes can be nested, so closing goes on until no modal one is left.
        while (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    guard.start(10000);
    QTimer::singleShot(0, [&] {
        prompt.withdraw(QStringLiteral("Eine andere Frage?")); // not open: nothing happens
        QVERIFY(QApplication::activeModalWidget());
        if (!messageOpen) {
            prompt.withdraw(question);
            return;
        }
        // Queued before show, which blocks in a loop inside that of ask; it fires there, with the
        // message as the active modal widget and the question beneath it.
        QTimer::singleShot(0, [&] {
            messageBox = QApplication::activeModalWidget();
            prompt.withdraw(question);
            // One more turn of the event loop lets the withdrawal take effect before the message
            // is checked and accepted. Accepting ends show, and only then can ask return.
            QTimer::singleShot(0, [&] {
                // The message is still there for the user to read.
                QVERIFY(messageBox && messageBox->isVisible());
                static_cast<QDialog *>(messageBox.data())->accept();
            });
        });
        prompt.show(QStringLiteral("Eine Meldung."), Prompt::Icon::Warning);
        messageClosed = true;
    });
    const Prompt::Button chosen = prompt.ask(question, Prompt::Buttons::fromInt(buttons),
                                             Prompt::Button::Yes, Prompt::Icon::Question);
    // A single-shot timer is inactive once it has fired, so this proves that the withdrawal and
    // not the guard ended the question.
    QVERIFY(guard.isActive());
    QCOMPARE(int(chosen), escapeAnswer);
    // Set only after show has returned, so it is true in the row with a message and false in the
    // others.
    QCOMPARE(messageClosed, messageOpen);
    QVERIFY(!QApplication::activeModalWidget());
}

// Widgets need a full application object, unlike tests that run without a GUI.
QTEST_MAIN(TestModelessMain)
#include "tst_modelessmain.moc"
