#pragma once

#include "settings/MainWindowLook.h"

#include <QMainWindow>
#include <QTimer>

class QAction;
class QDialog;
class QLabel;
class QToolBar;
class QToolButton;

namespace app {

class MarqueeLabel;

// The maximised main window: menu, tool bar, background picture with banner, status bar, and the timers
// that chain the login and the first-run question.
class TMAIN : public QMainWindow, public settings::MainWindowLook {
    Q_OBJECT
public:
    explicit TMAIN(QWidget* parent = nullptr);
    ~TMAIN() override;

    // False when the ledger could not be opened; the message has been shown and the program must end.
    bool isConnected() const { return connected_; }

    // What Timer1 shows (the login) and what the first-run question opens (the opening balances).

    QToolBar* RzToolbar1;
    QToolButton* RzToolButton1;
    QToolButton* RzToolButton2;
    QToolButton* RzToolButton3;
    QToolButton* RzToolButton4;
    QToolButton* RzToolButton5;
    QToolButton* RzToolButton6;
    QToolButton* RzToolButton7;
    QToolButton* RzToolButton8;
    QToolButton* RzToolButton9;
    QToolButton* RzToolButton10;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* RzStatusPane1;
    MarqueeLabel* RzMarqueeStatus1;
    QLabel* RzClockStatus1;
    QTimer Timer1;
    QTimer Timer2;

    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    void N18Click();

    // settings::MainWindowLook
    void setStoreName(const QString& storeName) override;
    void setMarqueeText(const QString& text) override;
    void showPicture(const QString& path) override;
    void setToolbarTextColor(const QColor& color) override;
    void setBannerColor(const QColor& color) override;
    void setBannerVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the task window of that name that the folders created for this window; nothing when there is none
    // (a main window on its own, as in some tests).
    void showOwnWindow(const QString& name);
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void applyStoredLook();
    void centreBanner();
    void updateClock();
    void quitWithoutBackup();

    QTimer clockTimer_;
    bool connected_ = false;
    bool closingConfirmed_ = false;
};

} // namespace app
