#include "CModelessMain.h"

#include "CDlgStatusBar.h"
#include "DialogUnits.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

CModelessMain::CModelessMain(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(DialogUnits::DialogFont(font()));
}

CModelessMain::~CModelessMain() = default;

bool CModelessMain::Create()
{
    return OnInitDialog();
}

bool CModelessMain::OnInitDialog()
{
    const QSize start = size();
    CreateStatusBar();
    const int grow = m_pStatusBar ? m_pStatusBar->height() : 0;
    // No bar lies on the left or the top, so no control moves: the dialog only grows at
    // the bottom by the height of the status bar.
    resize(start.width(), start.height() + grow);
    RepositionBars();
    if (!m_hIcon.isNull())
        setWindowIcon(m_hIcon);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return true;
}

bool CModelessMain::DoDataExchange(bool)
{
    return true;
}

bool CModelessMain::CreateStatusBar()
{
    if (!m_pStatusIndicators || m_nStatusIndicators == 0)
        return false;
    DestroyStatusBar();
    m_pStatusBar = new CDlgStatusBar(this);
    m_pStatusBar->SetIndicators(m_pStatusIndicators, m_nStatusIndicators);
    RepositionBars();
    return true;
}

void CModelessMain::DestroyStatusBar()
{
    if (!m_pStatusBar)
        return;
    delete m_pStatusBar;
    m_pStatusBar = nullptr;
}

QRect CModelessMain::GetClientRectWithoutBars() const
{
    QRect client = rect();
    if (m_pStatusBar && m_pStatusBar->isVisibleTo(this))
        client.setBottom(m_pStatusBar->geometry().top() - 1);
    return client;
}

void CModelessMain::RepositionBars()
{
    if (!m_pStatusBar)
        return;
    const int barHeight = m_pStatusBar->height();
    m_pStatusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_pStatusBar->raise();
}

void CModelessMain::ConnectMenuPrompts(QMenu *menu)
{
    connect(menu, &QMenu::hovered, this, [this](QAction *action) {
        if (m_pStatusBar && !action->statusTip().isEmpty())
            m_pStatusBar->SetPaneText(0, action->statusTip());
    });
}

void CModelessMain::OnOK()
{
    if (UpdateData(true))
        DestroyWindow();
}

void CModelessMain::OnCancel()
{
    DestroyWindow();
}

void CModelessMain::DestroyWindow()
{
    if (m_bDestroyed || !CanClose())
        return;
    m_bDestroyed = true;
    if (!m_bInCloseEvent) // else the close event under way finishes the closing
        close();
}

void CModelessMain::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        OnCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a push button presses it; anywhere else it is the OK command, since
        // the dialogs have no default button.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            OnOK();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CModelessMain::closeEvent(QCloseEvent *event)
{
    if (m_bDestroyed) {
        event->accept();
        return;
    }
    // The close box is the Cancel command; a disabled dialog (another dialog holds it
    // modal) cannot be closed at all.
    event->ignore();
    if (!isEnabled())
        return;
    m_bInCloseEvent = true;
    OnCancel();
    m_bInCloseEvent = false;
    event->setAccepted(m_bDestroyed);
}

void CModelessMain::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    RepositionBars();
}
