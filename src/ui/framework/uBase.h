#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMdiSubWindow;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class QFrame;
class QMenu;
class QAction;
class QKeyEvent;

namespace shop::ui {

// A text tool button of the windows' tool bars, named for its layout and tests.
QToolButton* MakeToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint);
// A named panel with the windows' framed look.
QFrame* MakePanel(QWidget* parent, const char* name);
// The window's big centred caption (LbCaption).
QLabel* MakeCaptionLabel(QWidget* parent);
// The "…" button beside a box that opens its picker; the box keeps the focus (+ and F5 open it too).
QToolButton* MakePickButton(QWidget* parent, const char* name);
// The drop-down menu of a tool button, opened by a plain click (press and release) at it.
QMenu* MakeDropDown(QToolButton* button);
// A named item of a menu.
QAction* MakeMenuItem(QMenu* menu, const char* name, const QString& caption);

// The base of every window: InitForm on every show, Esc closes.
class TFrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget* parent = nullptr);

    virtual void InitForm() {}
    // Closes the window, or the MDI child frame holding it.
    virtual void CloseWindow();
    QMdiSubWindow* MdiSubWindow() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window's own key handling; true when it used the key.
    virtual bool FormKeyDown(QKeyEvent* event);

private:
    bool m_minimized = false; // hidden by minimizing, not closed
};

// An MDI child with tool buttons, a state label and a grid; the base of the bill windows.
class TMDIBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TMDIBase(QWidget* parent = nullptr);

    int State = 0; // 0 browse, 1 adding, 2 editing
    QString OpenTime;
    QString HelpTopic;

    void InitForm() override;
    virtual void SetBrowseButtons();
    // False refuses the change (the window has said why).
    virtual bool BeforeEdit() { return true; }
    virtual void DoSave() {}
    virtual void DoCancel();
    virtual void BeforeDelete() {}
    // False when BeforeEdit refused.
    virtual bool DoEdit();
    virtual void DoAdd();
    void SetState(int s);

    // The tool buttons' handlers; the bill windows replace several of them.
    virtual void BtAddClick();
    virtual void BtEditClick();
    virtual void BtSaveClick() { DoSave(); }
    virtual void BtCloseClick();
    virtual void BtDeleteClick() {}
    virtual void BtFindClick() {}
    virtual void BtPrintClick() {}

    QToolButton* BtHelp;
    QToolButton* BtInterface;
    QFrame* PanelTitle;
    QLabel* LbCaption;
    QTableView* DBGrid1;
    QFrame* PanelBottom;
    QFrame* ToolBar1;
    QToolButton* BtAdd;
    QToolButton* BtEdit;
    QToolButton* BtSave;
    QToolButton* BtClose;
    QToolButton* BtDelete;
    QToolButton* BtFind;
    QToolButton* BtPrint;
    QToolButton* BtExit;
    QMenu* PrintMenu;
    QAction* ActPreview;
    QAction* ActDesign;
    QLabel* LbState;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setModeButtons(bool add, bool del, bool save, bool edit, bool find, bool cancel, bool print);
};

// Borderless "please wait" window with a looping bar.
class TFrmShowMess : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmShowMess(QWidget* parent = nullptr);
    void InitForm() override;
    QLabel* Label1;
    QProgressBar* Animate1;
};

// Borderless wait window with a text and a 0..100 progress bar.
class TFrmShowProcMess : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmShowProcMess(QWidget* parent = nullptr);
    QLabel* Lb;
    QProgressBar* PB;
};

// Moves the focus to the next control of `w`'s window, as Tab does.
void FocusNext(QWidget* w);
// Enter moves on as Tab does: from the control with the focus, or from the window when none has it.
void EnterAsTab(QWidget* window);
// Return or the keypad's Enter, whatever the modifiers.
bool IsEnterKey(const QKeyEvent* key);
// The keys that open a box's picker: the keypad's + and F5.
bool IsPickKey(const QKeyEvent* key);

} // namespace shop::ui
