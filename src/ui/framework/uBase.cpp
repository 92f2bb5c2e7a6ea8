/*
 * Builds the shared pieces every window uses: named tool buttons, panels, caption labels, pick
 * buttons, drop-down menus, and the key and focus helpers. TFrmBase runs InitForm each time the
 * program shows the window, but not when a minimized child is restored, and makes a plain Esc
 * close the window or its MDI frame. TMDIBase lays out a help strip, a title panel, a grid, a
 * bottom panel and a tool bar. It keeps a State of 0 browse, 1 adding or 2 editing, which sets the
 * state label and which tool buttons are enabled. Clicks on the editing buttons call virtual
 * handlers through RunGuarded, and closing outside browse state asks ConfirmExit first. The two
 * wait windows are borderless dialogs: one has a looping bar, the other a 0..100 bar.
 */
#include "uBase.h"

#include "uFunction.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

QToolButton* MakeToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(72);
    // Tab focus only: a mouse click on the button does not take the focus away from the control
    // being edited.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QMenu* MakeDropDown(QToolButton* button) {
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // With InstantPopup, pressing the button opens the menu at once and the button's own action is
    // not triggered.
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

QAction* MakeMenuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

QToolButton* MakePickButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void FocusNext(QWidget* w) {
    if (!w) {
        return;
    }
    // The walk stops when it comes back to w, when the chain ends, or after 500 steps, so a chain
    // with nothing focusable leaves the focus where it was.
    QWidget* next = w->nextInFocusChain();
    // Skip what cannot take the focus (labels, disabled or hidden controls).
    for (int guard = 0; next && next != w && guard < 500; ++guard) {
        // Controls that belong to another top-level window in the same chain are passed over.
        if (next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus) &&
            next->window() == w->window()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        next = next->nextInFocusChain();
    }
}

void EnterAsTab(QWidget* window) {
    QWidget* focus = window->focusWidget();
    // With no focused control the walk starts at the window itself, so the first focusable control
    // after it in the chain gets the focus.
    FocusNext(focus ? focus : window);
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QLabel* MakeCaptionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LbCaption"));
    QFont big = label->font();
    // The caption font is six points above the inherited size, so 9 pt becomes 15 pt, and it is
    // bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

bool IsEnterKey(const QKeyEvent* key) {
    // Return is the main keyboard's key and Enter is the keypad's. Modifiers are not checked, so
    // Shift+Return counts too.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool IsPickKey(const QKeyEvent* key) {
    // + counts only with KeypadModifier, so a + typed on the main keyboard stays plain text. F5
    // counts with any modifiers.
    return (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) ||
           key->key() == Qt::Key_F5;
}

// TFrmBase -------------------------------------------------------------------------------------

TFrmBase::TFrmBase(QWidget* parent) : QDialog(parent) {
    // Removes the title bar's context-help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QMdiSubWindow* TFrmBase::MdiSubWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TFrmBase::CloseWindow() {
    if (QMdiSubWindow* sub = MdiSubWindow()) {
        sub->close();
    } else {
        close();
    }
}

bool TFrmBase::event(QEvent* event) {
    // A window with a help button of its own answers F1 with its own page: the key is claimed
    // here before the main window's F1 (the main help) can take it as a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain F1 is claimed, and only when a child named BtHelp exists, as in every
        // TMDIBase. Other windows leave F1 to the main window.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier &&
            findChild<QAbstractButton*>(QStringLiteral("BtHelp"))) {
            // Accepting the override sends F1 on as a normal key press instead of a shortcut, and
            // TMDIBase::FormKeyDown then turns it into a BtHelp click.
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

void TFrmBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events sent by the window system are skipped; only a show made by the program goes on
    // to InitForm.
    if (event->spontaneous()) {
        return;
    }
    if (m_minimized) {
        // A minimized child coming back is not a new showing: what it holds stays as it is.
        m_minimized = false;
        return;
    }
    InitForm();
}

void TFrmBase::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    const QMdiSubWindow* sub = MdiSubWindow();
    // Recorded at each hide so the next show can tell a restore from a fresh opening; a minimized
    // MDI frame and a minimized window both count.
    m_minimized = (sub && sub->isMinimized()) || isMinimized();
}

bool TFrmBase::FormKeyDown(QKeyEvent* event) {
    // Only an unmodified Esc closes the window; Shift+Esc and the like fall through.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseWindow();
        return true;
    }
    return false;
}

void TFrmBase::keyPressEvent(QKeyEvent* event) {
    // The window's own handler sees each key first, so a subclass's FormKeyDown can take keys
    // before QDialog does.
    if (FormKeyDown(event)) {
        event->accept();
        return;
    }
    // QDialog would take Enter for its default button and Esc for reject; the windows decide.
    if (IsEnterKey(event) || event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// TMDIBase -------------------------------------------------------------------------------------

TMDIBase::TMDIBase(QWidget* parent) : TFrmBase(parent) {
    resize(760, 520);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    auto* strip = new QHBoxLayout();
    BtHelp = MakeToolButton(this, "BtHelp", QStringLiteral("帮助(&H)"),
                            QStringLiteral("显示当前帮助,快捷键[Alt+H]"));
    BtInterface = MakeToolButton(this, "BtInterface", QStringLiteral("界面"), QString());
    strip->addWidget(BtHelp);
    strip->addWidget(BtInterface);
    strip->addStretch();
    main->addLayout(strip);

    PanelTitle = MakePanel(this, "PanelTitle");
    auto* titleLayout = new QHBoxLayout(PanelTitle);
    LbCaption = MakeCaptionLabel(PanelTitle);
    titleLayout->addWidget(LbCaption);
    main->addWidget(PanelTitle);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setShowGrid(true);
    // Users cannot drag columns into another order, so each view column stays at its model
    // section.
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    main->addWidget(DBGrid1, 1);

    PanelBottom = MakePanel(this, "PanelBottom");
    new QVBoxLayout(PanelBottom);
    main->addWidget(PanelBottom);

    ToolBar1 = MakePanel(this, "ToolBar1");
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    BtAdd = MakeToolButton(ToolBar1, "BtAdd", QStringLiteral("新增(&A)"),
                           QStringLiteral("保存并增加新单,,快捷键[Alt+A]"));
    BtEdit = MakeToolButton(ToolBar1, "BtEdit", QStringLiteral("修改(&M)"),
                            QStringLiteral("修改显示的单据,快捷键[Alt+M]"));
    BtSave = MakeToolButton(ToolBar1, "BtSave", QStringLiteral("保存(&S)"),
                            QStringLiteral("保存新增或修改,快捷键[Alt+S]"));
    BtClose = MakeToolButton(ToolBar1, "BtClose", QStringLiteral("取消(&C)"),
                             QStringLiteral("取消前面操作,清除数据,快捷键[Alt+C]"));
    BtDelete = MakeToolButton(ToolBar1, "BtDelete", QStringLiteral("删除(&D)"),
                              QStringLiteral("删除显示的单据,快捷键[Alt+D]"));
    BtFind = MakeToolButton(ToolBar1, "BtFind", QStringLiteral("查单(&F)"),
                            QStringLiteral("查找单据,快捷键[Alt+F]"));
    BtPrint = MakeToolButton(ToolBar1, "BtPrint", QStringLiteral("打印(&P)"),
                             QStringLiteral("打印当前单据,快捷键[Alt+P]"));
    BtExit = MakeToolButton(ToolBar1, "BtExit", QStringLiteral("关闭(&E)"),
                            QStringLiteral("关闭本窗口,快捷键[Alt+E]"));
    // With MenuButtonPopup, a click on the button's main part runs BtPrintClick and its arrow
    // opens the preview and design menu.
    PrintMenu = new QMenu(BtPrint);
    ActPreview = PrintMenu->addAction(QStringLiteral("报表预览"));
    ActPreview->setObjectName(QStringLiteral("ActPreview"));
    ActDesign = PrintMenu->addAction(QStringLiteral("报表修改"));
    ActDesign->setObjectName(QStringLiteral("ActDesign"));
    BtPrint->setMenu(PrintMenu);
    BtPrint->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {BtAdd, BtEdit, BtSave, BtClose, BtDelete, BtFind, BtPrint, BtExit}) {
        bar->addWidget(b);
    }
    bar->addStretch();
    LbState = new QLabel(QStringLiteral("状态:"), ToolBar1);
    LbState->setObjectName(QStringLiteral("LbState"));
    LbState->setMinimumWidth(120);
    bar->addWidget(LbState);
    main->addWidget(ToolBar1);

    // Save and Cancel stay disabled until DoAdd, DoEdit or SetBrowseButtons sets them.
    BtSave->setEnabled(false);
    BtClose->setEnabled(false);

    // The lambda reads HelpTopic at click time, so a topic set after construction is used.
    connect(BtHelp, &QToolButton::clicked, this, [this] { OpenHelp(HelpTopic); });
    // Help and Exit connect directly; each of the other buttons runs its virtual handler inside
    // RunGuarded.
    connect(BtAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtAddClick(); }); });
    connect(BtEdit, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtEditClick(); }); });
    connect(BtSave, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtSaveClick(); }); });
    connect(BtClose, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtCloseClick(); }); });
    connect(BtDelete, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtDeleteClick(); }); });
    connect(BtFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtFindClick(); }); });
    connect(BtPrint, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtPrintClick(); }); });
    connect(BtExit, &QToolButton::clicked, this, [this] { CloseWindow(); });
}

// Runs on every fresh show: the window goes back to browse state and records when it was opened,
// as yyyy-MM-dd hh:mm:ss text.
void TMDIBase::InitForm() {
    TFrmBase::InitForm();
    SetState(0);
    OpenTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The parameters come in the order add, delete, save, edit, find, cancel, print, and the callers
// below pass them by position.
void TMDIBase::setModeButtons(bool add, bool del, bool save, bool edit, bool find, bool cancel, bool print) {
    BtAdd->setEnabled(add);
    BtDelete->setEnabled(del);
    BtSave->setEnabled(save);
    BtEdit->setEnabled(edit);
    BtFind->setEnabled(find);
    BtClose->setEnabled(cancel);
    BtPrint->setEnabled(print);
}

void TMDIBase::SetBrowseButtons() {
    // Browse mode enables every button except Save.
    setModeButtons(true, true, false, true, true, true, true);
}

void TMDIBase::DoCancel() {
    SetState(0);
}

bool TMDIBase::DoEdit() {
    // A refusal leaves the buttons unchanged, and BtEditClick then leaves State unchanged too.
    if (!BeforeEdit()) {
        return false;
    }
    // Edit mode turns Add, Save, Edit and Cancel on and Delete, Find and Print off.
    setModeButtons(true, false, true, true, false, true, false);
    return true;
}

void TMDIBase::DoAdd() {
    // The panels and the grid are enabled for input. Add mode then allows only Add, Save and
    // Cancel.
    PanelTitle->setEnabled(true);
    DBGrid1->setEnabled(true);
    PanelBottom->setEnabled(true);
    setModeButtons(true, false, true, false, false, true, false);
}

void TMDIBase::BtAddClick() {
    DoAdd();
    // State changes after DoAdd, so an override of DoAdd still sees the previous State.
    SetState(1);
}

void TMDIBase::BtEditClick() {
    // State becomes 2 only when DoEdit succeeded.
    if (DoEdit()) {
        SetState(2);
    }
}

void TMDIBase::BtCloseClick() {
    // DoCancel returns State to 0, and the buttons then go back to their browse settings.
    DoCancel();
    SetBrowseButtons();
}

// A value other than 1 or 2 shows the browse text, but State keeps the value that was passed in.
void TMDIBase::SetState(int s) {
    State = s;
    if (s == 1) {
        LbState->setText(QStringLiteral("    状态:增加"));
    } else if (s == 2) {
        LbState->setText(QStringLiteral("    状态:修改"));
    } else {
        LbState->setText(QStringLiteral("    状态:浏览"));
    }
}

bool TMDIBase::FormKeyDown(QKeyEvent* event) {
    if (TFrmBase::FormKeyDown(event)) {
        return true;
    }
    // F1 with any modifiers clicks BtHelp. A plain F1 gets here because event() accepted its
    // shortcut override.
    if (event->key() == Qt::Key_F1) {
        BtHelp->click();
        return true;
    }
    return false;
}

void TMDIBase::closeEvent(QCloseEvent* event) {
    // The operator is asked only outside browse state, and a refusal keeps the window open.
    if (State != 0 && !ConfirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
    TFrmBase::closeEvent(event);
}

// Wait windows ---------------------------------------------------------------------------------

TFrmShowMess::TFrmShowMess(QWidget* parent) : TFrmBase(parent) {
    // setWindowFlags replaces all the flags, so the window has no title bar or border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    Label1 = new QLabel(QStringLiteral("正在处理数据，请梢候... ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0); // loops for as long as the work lasts
    Animate1->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(Animate1);
}

void TFrmShowMess::InitForm() {
    TFrmBase::InitForm();
    // The title is cleared on every fresh show.
    setWindowTitle(QString());
}

TFrmShowProcMess::TFrmShowProcMess(QWidget* parent) : TFrmBase(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    Lb = new QLabel(QStringLiteral("正在备份数据，请梢候... ..."), this);
    Lb->setObjectName(QStringLiteral("Lb"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    // This bar is determinate over 0..100, unlike Animate1's looping bar.
    PB->setRange(0, 100);
    layout->addWidget(Lb);
    layout->addWidget(PB);
}

} // namespace shop::ui
