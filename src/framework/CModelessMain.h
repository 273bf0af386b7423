#pragma once

#include <QDialog>
#include <QIcon>

class CDlgStatusBar;
class QMenu;

// The base of the dialogs that serve as top-level windows: a modeless dialog with an
// optional status bar along its bottom edge, which grows by the bar's height when it
// initialises so that the bar covers none of its controls, then centres itself.
//
// A derived dialog sets m_hIcon, the creator the status indicators; then Create(). OK
// validates (UpdateData) and then destroys the window, Cancel destroys it at once; Escape and the
// close box arrive as Cancel, Enter outside a push button as OK. A destroyed window deletes
// its object (Qt::WA_DeleteOnClose), taking the status bar with it.
//
// The tool bar, the menu bar and the key indicators are not built: neither dialog of the
// program configures them.
class CModelessMain : public QDialog
{
    Q_OBJECT

public:
    explicit CModelessMain(QWidget *parent = nullptr);
    ~CModelessMain() override;

    // Builds the controls and the bars and shows nothing yet; returns false when the
    // dialog could not be initialised.
    bool Create();

    // The panes of the status bar, one id each (0 for the text pane); the ids must outlive
    // the dialog. Without ids the dialog has no status bar. Takes effect in Create().
    void setStatusIndicators(const quint32 *ids, int count)
    {
        m_pStatusIndicators = ids;
        m_nStatusIndicators = count;
    }
    // Null until Create() made the bar, and for a dialog without one.
    CDlgStatusBar *statusBar() const { return m_pStatusBar; }

    // Closes the window for good: no handler runs again and the object goes with the
    // next turn of the event loop.
    void DestroyWindow();
    bool IsDestroyed() const { return m_bDestroyed; }

    // Shows the prompt of a highlighted menu entry (its status tip) in pane 0.
    void ConnectMenuPrompts(QMenu *menu);

public Q_SLOTS:
    virtual void OnOK();
    virtual void OnCancel();

protected:
    QIcon m_hIcon;
    const quint32 *m_pStatusIndicators = nullptr;
    int m_nStatusIndicators = 0;
    CDlgStatusBar *m_pStatusBar = nullptr;

    // Derived dialogs create their controls here, after the base's step.
    virtual bool OnInitDialog();
    // Moves the values between the controls and the members; with bSaveAndValidate from
    // the controls, returning false when a value does not validate.
    virtual bool DoDataExchange(bool bSaveAndValidate);
    bool UpdateData(bool bSaveAndValidate = true) { return DoDataExchange(bSaveAndValidate); }

    // False while the dialog is in the middle of something that must not be cut short;
    // the window then stays open whatever the user does.
    virtual bool CanClose() const { return true; }

    virtual bool CreateStatusBar();
    virtual void DestroyStatusBar();
    // The client area above the status bar.
    QRect GetClientRectWithoutBars() const;

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void done(int) override { }
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RepositionBars();
    bool m_bDestroyed = false;
    bool m_bInCloseEvent = false;
};
