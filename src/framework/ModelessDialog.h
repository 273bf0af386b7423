#pragma once

#include <QDialog>
#include <QIcon>

class StatusBar;
class QMenu;

// The base of the dialogs that serve as top-level windows: a modeless dialog with an
// optional status bar along its bottom edge, which grows by the bar's height when it
// initialises so that the bar covers none of its controls, then centres itself.
//
// A derived dialog sets m_icon, the creator the status indicators; then createWindow(). OK
// validates (updateData) and then destroys the window, Cancel destroys it at once; Escape and the
// close box arrive as Cancel, Enter outside a push button as OK. A destroyed window deletes
// its object (Qt::WA_DeleteOnClose), taking the status bar with it.
//
// The tool bar, the menu bar and the key indicators are not built: neither dialog of the
// program configures them.
class ModelessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModelessDialog(QWidget *parent = nullptr);
    ~ModelessDialog() override;

    // Builds the controls and the bars and shows nothing yet; returns false when the
    // dialog could not be initialised.
    bool createWindow();

    // The panes of the status bar, one id each (0 for the text pane); the ids must outlive
    // the dialog. Without ids the dialog has no status bar. Takes effect in createWindow().
    void setStatusIndicators(const quint32 *ids, int count)
    {
        m_indicatorIds = ids;
        m_indicatorCount = count;
    }
    // Null until createWindow() made the bar, and for a dialog without one.
    StatusBar *statusBar() const { return m_statusBar; }

    // Closes the window for good: no handler runs again and the object goes with the
    // next turn of the event loop.
    void destroyWindow();
    bool isDestroyed() const { return m_destroyed; }

    // Shows the prompt of a highlighted menu entry (its status tip) in pane 0.
    void connectMenuPrompts(QMenu *menu);

public Q_SLOTS:
    virtual void confirm();
    virtual void cancel();

protected:
    QIcon m_icon;
    const quint32 *m_indicatorIds = nullptr;
    int m_indicatorCount = 0;
    StatusBar *m_statusBar = nullptr;

    // Derived dialogs create their controls here, after the base's step.
    virtual bool setUpDialog();
    // Moves the values between the controls and the members; with saveAndValidate from
    // the controls, returning false when a value does not validate.
    virtual bool exchangeData(bool saveAndValidate);
    bool updateData(bool saveAndValidate = true) { return exchangeData(saveAndValidate); }

    // False while the dialog is in the middle of something that must not be cut short;
    // the window then stays open whatever the user does.
    virtual bool canClose() const { return true; }

    virtual bool createStatusBar();
    virtual void destroyStatusBar();
    // The client area above the status bar.
    QRect clientRectWithoutBars() const;

    void accept() override { confirm(); }
    void reject() override { cancel(); }
    void done(int) override { }
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void repositionBars();
    bool m_destroyed = false;
    bool m_inCloseEvent = false;
};
