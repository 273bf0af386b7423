#include "ModelessDialog.h"

#include "DialogUnits.h"
#include "StatusBar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

ModelessDialog::ModelessDialog(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(DialogUnits::dialogFont(font()));
}

ModelessDialog::~ModelessDialog() = default;

bool ModelessDialog::createWindow()
{
    return setUpDialog();
}

bool ModelessDialog::setUpDialog()
{
    const QSize start = size();
    createStatusBar();
    const int grow = m_statusBar ? m_statusBar->height() : 0;
    // No bar lies on the left or the top, so no control moves: the dialog only grows at
    // the bottom by the height of the status bar.
    resize(start.width(), start.height() + grow);
    repositionBars();
    if (!m_icon.isNull())
        setWindowIcon(m_icon);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return true;
}

bool ModelessDialog::exchangeData(bool)
{
    return true;
}

bool ModelessDialog::createStatusBar()
{
    if (!m_indicatorIds || m_indicatorCount == 0)
        return false;
    destroyStatusBar();
    m_statusBar = new StatusBar(this);
    m_statusBar->setIndicators(m_indicatorIds, m_indicatorCount);
    repositionBars();
    return true;
}

void ModelessDialog::destroyStatusBar()
{
    if (!m_statusBar)
        return;
    delete m_statusBar;
    m_statusBar = nullptr;
}

QRect ModelessDialog::clientRectWithoutBars() const
{
    QRect client = rect();
    if (m_statusBar && m_statusBar->isVisibleTo(this))
        client.setBottom(m_statusBar->geometry().top() - 1);
    return client;
}

void ModelessDialog::repositionBars()
{
    if (m_statusBar) {
        const int barHeight = m_statusBar->height();
        m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
        m_statusBar->raise();
    }
}

void ModelessDialog::connectMenuPrompts(QMenu *menu)
{
    connect(menu, &QMenu::hovered, this, [this](QAction *action) {
        if (m_statusBar && !action->statusTip().isEmpty())
            m_statusBar->setPaneText(0, action->statusTip());
    });
}

void ModelessDialog::confirm()
{
    if (updateData(true))
        destroyWindow();
}

void ModelessDialog::cancel()
{
    destroyWindow();
}

void ModelessDialog::destroyWindow()
{
    if (m_destroyed || !canClose())
        return;
    m_destroyed = true;
    if (!m_inCloseEvent) // else the close event under way finishes the closing
        close();
}

void ModelessDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a push button presses it; anywhere else it is the OK command, since
        // the dialogs have no default button.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            confirm();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ModelessDialog::closeEvent(QCloseEvent *event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    // The close box is the Cancel command; a disabled dialog (another dialog holds it
    // modal) cannot be closed at all.
    event->ignore();
    if (!isEnabled())
        return;
    m_inCloseEvent = true;
    cancel();
    m_inCloseEvent = false;
    event->setAccepted(m_destroyed);
}

void ModelessDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    repositionBars();
}
