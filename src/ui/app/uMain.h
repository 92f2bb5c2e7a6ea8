#pragma once

#include "widgets/uLxGifButton.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;

namespace shop {
class Date;
struct Session;
} // namespace shop

namespace shop::ui {

class TDMData;
class TFrmLogin;

// The main frame: menu, image buttons, status bar and the child windows of every function.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(TDMData& dm, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // The first showing: login, business date, operator and shop settings, rights, overdue
    // list, clock. False when the login was cancelled; the window then closes without a question.
    bool InitForm();
    // Runs InitForm once the frame is on screen (the program's start); until then nothing of the
    // menu or the image buttons is shown or enabled.
    void StartWhenShown();
    // What the first showing costs without the database, done beforehand (while the splash shows):
    // the flat look and the hints, the functions hidden, the frame polished and laid out at the
    // screen's size with its native window, and the first login dialog built. Touches no data.
    void PrepareFirstShow();
    // Enables the menu items and image buttons from the current operator's rights rows; an
    // operator without rows leaves every state as it is.
    void ApplyRights();
    // At most one child window per class: an open one comes to the front.
    template <class T> T* OpenChildForm();
    // The status-bar clock line for a business date.
    static QString ClockLine(const shop::Date& date);

    void NChangeOperatorClick();
    void MenuItemAboutClick();

    QMdiArea* MDIArea;
    QMenu* MenuBasic;
    QMenu* MenuBusiness;
    QMenu* MenuQuery;
    QMenu* MenuSystem;
    QMenu* MenuHelp;
    QAction *NBookWordSet, *NBookSet, *NReaderSet, *NReaderSortSet, *NBookReject, *NBookShort, *NExit;
    QAction *NBorrow, *NReturn, *NOut, *NIn;
    QAction *NQryBorrow, *NQryOut, *NQryIn, *NBorrowList, *NBorrowList1;
    QAction *NDayBorrow, *NDayReturn, *NDayIn, *NDayOut, *NQryStatDlt, *NQryStatTotal;
    QMenu *NQryBorrowOrder, *NDayCheck, *NQryStat;
    QAction *NChangeOperator, *NChangePassword, *NOperatorRight, *NParameter, *NCopa, *NBackup, *NRestore,
        *NClearData;
    QAction *MenuItemContents, *NChkMenu, *N9, *N6, *MenuItemAbout;
    tLxGifButton *GbtBookSet, *GbtReaderSet, *GbtReaderSortSet, *GbtBookWordSet;
    tLxGifButton *GbtBorrow, *GbtReturn, *GbtOut, *GbtIn;
    tLxGifButton *GbtQryBorrow, *GbtQryOut, *GbtQryIn, *GbtQryStatDlt, *GbtBorrowList1, *GbtBorrowList;
    std::array<QLabel*, 3> StatusPanels{};
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    void buildBasicMenu(QMenuBar* bar);
    void buildBusinessMenu(QMenuBar* bar);
    void buildQueryMenu(QMenuBar* bar);
    void buildSystemMenu(QMenuBar* bar);
    void buildHelpMenu(QMenuBar* bar);
    // Which components each module switches when ApplyRights grants or withholds it.
    void listModuleActions();
    void connectMenu();
    void buildButtons();
    void buildStatusBar();
    // Shows and enables every menu item and image button, or hides and disables them all.
    void setFunctionsOpen(bool open);
    void updateClock();
    shop::Session& session() const;

    TDMData& m_dm;
    QWidget* m_buttonPanel = nullptr;
    std::array<std::vector<QAction*>, 21> m_moduleActions;
    std::unique_ptr<TFrmLogin> m_firstLogin; // built by PrepareFirstShow, taken by InitForm
};

template <class T> T* TFrmMain::OpenChildForm() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (QMdiSubWindow* sub : MDIArea->subWindowList()) {
        if (auto* open = qobject_cast<T*>(sub->widget())) {
            MDIArea->setActiveSubWindow(sub);
            sub->raise();
            QGuiApplication::restoreOverrideCursor();
            return open;
        }
    }
    auto* window = new T();
    const QSize wanted = window->size();
    QMdiSubWindow* sub = MDIArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    sub->show();
    // The child keeps the size it asked for; the frame comes on top of it.
    sub->resize(wanted + (sub->size() - window->size()));
    if (!(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        const QSize client = MDIArea->viewport()->size();
        sub->move((client.width() - sub->width()) / 2, (client.height() - sub->height()) / 4);
    }
    MDIArea->setActiveSubWindow(sub);
    QGuiApplication::restoreOverrideCursor();
    return window;
}

extern TFrmMain* FrmMain;

} // namespace shop::ui
