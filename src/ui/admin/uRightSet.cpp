#include "uRightSet.h"

#include "framework/uDMData.h"
#include "framework/uDatasetModel.h"
#include "framework/uFunction.h"
#include "uAdminDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// Every database call in both dialogs goes through the data module's one connection.
shop::Connection& conn() {
    return DMData->ADOConnection1();
}

// Pairs a pointer to member with the box's object name and caption, so one table can create each
// module box and fill both the named member and ModuleBoxes.
struct ModuleBox {
    QCheckBox* TFrmRightSet::*member;
    const char* name;
    const char* caption;
};

// What a change shows in the password box when a password is stored: never the password itself,
// only that there is one (the box is masked).
const QString PasswordStandIn = QStringLiteral("********");

} // namespace

// TFrmRightSet ----------------------------------------------------------------------------------

TFrmRightSet::TFrmRightSet(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmRightSet"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(720, 440);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);

    QFrame* bar = MakePanel(this, "ToolBar1");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(2, 2, 2, 2);
    ToolButton1 =
        MakeToolButton(bar, "ToolButton1", QStringLiteral("新增(&A)"), QStringLiteral("增加一个用户"));
    ToolButton2 =
        MakeToolButton(bar, "ToolButton2", QStringLiteral(" 修改(&M)"), QStringLiteral("修改当前用户"));
    ToolButton3 =
        MakeToolButton(bar, "ToolButton3", QStringLiteral("删除(&D)"), QStringLiteral("删除当前用户"));
    ToolButton4 =
        MakeToolButton(bar, "ToolButton4", QStringLiteral("授权(&R)"), QStringLiteral("保存当前用户的权限"));
    ToolButton5 =
        MakeToolButton(bar, "ToolButton5", QStringLiteral("退出(&E)"), QStringLiteral("关闭本窗口"));
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5}) {
        barRow->addWidget(b);
    }
    barRow->addStretch();
    main->addWidget(bar);

    auto* body = new QHBoxLayout();
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    // The model reads m_users in place; requery points it at the dataset again after each reload.
    m_model = new TDatasetModel(this);
    m_model->setDataset(&m_users);
    // The list's three columns are the window's own; it has no layout rows.
    m_model->setColumns({{QStringLiteral("UseCode"), QStringLiteral("用户编码"), 90, true, true},
                         {QStringLiteral("UseName"), QStringLiteral("用户名称"), 110, true, true},
                         {QStringLiteral("Duty"), QStringLiteral("职务"), 80, true, true}});
    DBGrid1->setModel(m_model);
    ApplyGridColumns(DBGrid1, *m_model);
    body->addWidget(DBGrid1, 1);

    auto* right = new QVBoxLayout();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each tab holds a run of modules; each box is named and captioned as the main window's
    // rights table has it, in module order.
    const ModuleBox boxes[] = {
        {&TFrmRightSet::ChkBook, "ChkBook", "光碟管理"},
        {&TFrmRightSet::ChkBookword, "ChkBookword", "光碟词库"},
        {&TFrmRightSet::ChkReader, "ChkReader", "会员管理"},
        {&TFrmRightSet::ChkReaderSort, "ChkReaderSort", "会员级别"},
        {&TFrmRightSet::ChkBookReject, "ChkBookReject", "光碟报废"},
        {&TFrmRightSet::ChkBookShort, "ChkBookShort", "缺碟登记"},
        {&TFrmRightSet::ChkBorrow, "ChkBorrow", "光碟租借"},
        {&TFrmRightSet::ChkReturn, "ChkReturn", "光碟归还"},
        {&TFrmRightSet::ChkIn, "ChkIn", "光碟进货"},
        {&TFrmRightSet::ChkOut, "ChkOut", "光碟销售"},
        {&TFrmRightSet::ChkQryBorrow, "ChkQryBorrow", "借还查询"},
        {&TFrmRightSet::ChkQryIn, "ChkQryIn", "进货查询"},
        {&TFrmRightSet::ChkQryOut, "ChkQryOut", "销售查询"},
        {&TFrmRightSet::ChkQryBorrowOrder, "ChkQryBorrowOrder", "租借排名"},
        {&TFrmRightSet::ChkQryDay, "ChkQryDay", "每日盘点"},
        {&TFrmRightSet::ChkGetPay, "ChkGetPay", "收支查询"},
        {&TFrmRightSet::ChkOperator, "ChkOperator", "操作员权限"},
        {&TFrmRightSet::ChkParameter, "ChkParameter", "系统设置"},
        {&TFrmRightSet::ChkBackup, "ChkBackup", "数据备份"},
        {&TFrmRightSet::ChkRestore, "ChkRestore", "数据恢复"},
        {&TFrmRightSet::ChkClear, "ChkClear", "数据清理"},
    };
    // The table must have exactly one entry per module, or the build fails.
    static_assert(std::size(boxes) == shop::ModuleCount);
    // The four tabs cover modules 0–5, 6–9, 10–15 and 16–20 inclusive, which is every index from 0
    // to 20 once.
    const struct {
        const char* title;
        int first;
        int last;
    } tabs[] = {{"基础资料", 0, 5}, {"借还管理", 6, 9}, {"报表查询", 10, 15}, {"系统管理", 16, 20}};
    for (const auto& t : tabs) {
        auto* page = new QWidget(PageControl1);
        auto* grid = new QGridLayout(page);
        for (int module = t.first; module <= t.last; ++module) {
            const ModuleBox& box = boxes[module];
            auto* b = new QCheckBox(QString::fromUtf8(box.caption), page);
            b->setObjectName(QString::fromLatin1(box.name));
            this->*box.member = b;
            ModuleBoxes[size_t(module)] = b;
            // Boxes fill two columns row by row. Example: module 13 on the third tab has place 3,
            // so it goes on row 1, column 1.
            const int place = module - t.first;
            grid->addWidget(b, place / 2, place % 2);
        }
        // The stretch goes to the row after the last box. For modules 0–5, (5 - 0) / 2 + 1 = 3, so
        // rows 0 to 2 hold the six boxes and row 3 takes the spare height.
        grid->setRowStretch((t.last - t.first) / 2 + 1, 1);
        PageControl1->addTab(page, QString::fromUtf8(t.title));
    }
    right->addWidget(PageControl1, 1);

    right->addLayout(MakeButtonRow(
        this, {{&Btall, "Btall", QStringLiteral("全选")}, {&Btclear, "Btclear", QStringLiteral("全清")}}));
    body->addLayout(right, 1);
    main->addLayout(body, 1);

    // A mouse click in a cell shows that operator's rights; moving with the keys does not.
    connect(DBGrid1, &QTableView::clicked, this, [this] { RunGuarded([this] { LoadRights(); }); });
    connect(Btall, &QPushButton::clicked, this, [this] { BtallClick(); });
    connect(Btclear, &QPushButton::clicked, this, [this] { BtclearClick(); });
    // Toolbar actions run under RunGuarded, so a throw ends the action before its later steps; the
    // exit button closes without it.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { ToolButton1Click(); }); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { ToolButton2Click(); }); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { ToolButton3Click(); }); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { RunGuarded([this] { ToolButton4Click(); }); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { CloseWindow(); });
}

void TFrmRightSet::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("权限设置"));
    RunGuarded([this] {
        // The order matters: the list must be loaded and its current row set before LoadRights
        // reads CurrentCode.
        requery();
        showSystemTab();
        LoadRights();
    });
    DBGrid1->setFocus();
}

void TFrmRightSet::requery(const QString& code) {
    m_users = shop::OpenOperatorList(conn());
    m_model->setDataset(&m_users);
    int row = 0;
    // locate moves the dataset's cursor, and recNo then gives the row found. An empty code, or one
    // that is not found, keeps row 0.
    if (!code.isEmpty() && m_users.locate("UseCode", code.toStdString())) {
        row = m_users.recNo();
    }
    // With no operators no row is made current, and CurrentCode then returns an empty string.
    if (m_users.recordCount() > 0) {
        DBGrid1->setCurrentIndex(m_model->index(row, 0));
    }
}

void TFrmRightSet::showSystemTab() {
    PageControl1->setCurrentIndex(3);
}

QString TFrmRightSet::CurrentCode() const {
    // Without a valid current index row 0 is taken; the bound check turns an empty list into an
    // empty code.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    if (row >= m_users.recordCount()) {
        return {};
    }
    return QString::fromStdString(m_users.fieldAt(row, m_users.fieldIndex("UseCode")).asText());
}

void TFrmRightSet::LoadRights() {
    // The current m_rights goes in as the starting state and the result replaces it, so the boxes
    // are set from the combined array.
    m_rights = shop::RightsForBoxes(conn(), CurrentCode().toStdString(), m_rights);
    for (size_t n = 0; n < ModuleBoxes.size(); ++n) {
        ModuleBoxes[n]->setChecked(m_rights[n]);
    }
}

void TFrmRightSet::BtallClick() {
    // This only changes the boxes; nothing is stored until ToolButton4Click.
    for (QCheckBox* b : ModuleBoxes) {
        b->setChecked(true);
    }
}

void TFrmRightSet::BtclearClick() {
    for (QCheckBox* b : ModuleBoxes) {
        b->setChecked(false);
    }
}

void TFrmRightSet::ToolButton1Click() {
    // Mode 0 with no code opens an empty add dialog; SavedCode stays empty unless a save succeeds,
    // so cancelling or closing the window changes nothing here.
    TFrmUseradd dialog(0, QString(), this);
    dialog.exec();
    if (dialog.SavedCode.isEmpty()) {
        return;
    }
    // The new operator becomes the current row, and its rights are shown with the system tab in
    // front.
    requery(dialog.SavedCode);
    showSystemTab();
    LoadRights();
}

void TFrmRightSet::ToolButton2Click() {
    if (m_users.recordCount() == 0) {
        return;
    }
    // The change dialog reads the operator from the code. The list is run again afterwards whether
    // or not anything was saved, and the current row goes back to the first.
    TFrmUseradd dialog(1, CurrentCode(), this);
    dialog.exec();
    requery();
}

void TFrmRightSet::ToolButton3Click() {
    // The default answer is No, so pressing Enter on the question does not delete.
    if (AskQuestion(QStringLiteral("提示！"), QStringLiteral("是否确定删除!"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    const QString code = CurrentCode();
    // Nothing happens when the list is empty or the delete fails. After a delete the first row
    // becomes current and its rights are shown.
    if (code.isEmpty() || !Done(shop::DeleteOperator(conn(), code.toStdString()))) {
        return;
    }
    requery();
    showSystemTab();
    LoadRights();
}

void TFrmRightSet::ToolButton4Click() {
    const QString code = CurrentCode();
    if (code.isEmpty()) {
        return;
    }
    // The boxes are copied into m_rights in module order, so the array matches the boxes whether
    // or not the grant succeeds.
    for (size_t n = 0; n < ModuleBoxes.size(); ++n) {
        m_rights[n] = ModuleBoxes[n]->isChecked();
    }
    Done(shop::GrantRights(conn(), code.toStdString(), m_rights));
}

void ShowRightSet(QWidget* parent) {
    // Runs modally; the window is destroyed when exec returns.
    TFrmRightSet window(parent);
    window.exec();
}

// TFrmUseradd -----------------------------------------------------------------------------------

TFrmUseradd::TFrmUseradd(int mode, const QString& code, QWidget* parent)
    : QDialog(parent), Mode(mode), m_storedCode(code) {
    setObjectName(QStringLiteral("FrmUseradd"));
    setWindowTitle(mode == 0 ? QStringLiteral("用户新增") : QStringLiteral("用户修改"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Each box gets this dialog as its event filter, so eventFilter sees Enter before the box
    // does.
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(200);
        e->installEventFilter(this);
        return e;
    };
    EditCode = line("EditCode");
    Editname = line("Editname");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The duty box takes typed text, but NoInsert keeps typed duties out of the list; index -1
    // starts it blank, so a new operator has no duty until one is picked or typed.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("操作员"), QStringLiteral("管理员"), QStringLiteral("超级用户")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->installEventFilter(this);
    // The filter also goes on the combo's line edit, which eventFilter treats as the combo, so
    // Enter typed in its text part is caught.
    ComboBox1->lineEdit()->installEventFilter(this);
    Editpassword = line("Editpassword");
    Editpassword->setEchoMode(QLineEdit::Password);
    EditPassword1 = line("EditPassword1");
    EditPassword1->setEchoMode(QLineEdit::Password);
    const QString labels[] = {QStringLiteral("用户代码："), QStringLiteral("用户名称："),
                              QStringLiteral("职 务："), QStringLiteral("密 码："),
                              QStringLiteral("密码确认：")};
    QWidget* boxes[] = {EditCode, Editname, ComboBox1, Editpassword, EditPassword1};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    grid->addLayout(MakeButtonRow(this, {{&BitBtn1, "BitBtn1", QStringLiteral("确定")},
                                         {&BitBtn2, "BitBtn2", QStringLiteral("取消")}}),
                    5, 0, 1, 2);
    setTabOrder(EditCode, Editname);
    setTabOrder(Editname, ComboBox1);
    setTabOrder(ComboBox1, Editpassword);
    setTabOrder(Editpassword, EditPassword1);
    setTabOrder(EditPassword1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // In change mode the stored operator fills the boxes, and the super user's duty box and code
    // box are disabled. If ReadOperator finds nothing, the boxes stay empty and m_storedCode keeps
    // the code passed in.
    if (mode == 1) {
        RunGuarded([&] {
            if (const auto op = shop::ReadOperator(conn(), code.toStdString())) {
                m_storedCode = QString::fromStdString(op->code);
                EditCode->setText(m_storedCode);
                Editname->setText(QString::fromStdString(op->name));
                ComboBox1->setEditText(QString::fromStdString(op->duty));
                ComboBox1->setEnabled(op->duty != shop::SuperUserDuty);
                EditCode->setEnabled(op->code != shop::SuperUserCode);
                m_standIn = op->hasPassword;
                Editpassword->setText(m_standIn ? PasswordStandIn : QString());
            }
        });
    }
    // When the code box is disabled, as for the super user, the focus starts in the name box.
    QWidget* first = EditCode->isEnabled() ? static_cast<QWidget*>(EditCode) : Editname;
    first->setFocus();
}

shop::OperatorInput TFrmUseradd::Input() const {
    return {EditCode->text().toStdString(),         Editname->text().toStdString(),
            ComboBox1->currentText().toStdString(), Editpassword->text().toStdString(),
            EditPassword1->text().toStdString(),    m_standIn && !Editpassword->isModified()};
}

void TFrmUseradd::BitBtn1Click() {
    // Here the default answer is Yes, so Enter on the question confirms.
    if (AskQuestion(QStringLiteral("提示！"), QStringLiteral("是否确定完成!"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes) {
        return;
    }
    const shop::OperatorInput input = Input();
    // Adding takes only the input; changing also passes m_storedCode, the code as it was read,
    // beside the input's code.
    const auto saved = Mode == 0 ? shop::AddOperator(conn(), input)
                                 : shop::ChangeOperator(conn(), m_storedCode.toStdString(), input);
    // Done has already shown the failure. The focus then goes to the box the message concerns: a
    // taken code to EditCode, missing data or unequal passwords to Editpassword; other errors
    // leave the focus where it is.
    if (!Done(saved)) {
        const std::string& message = saved.error().message;
        if (message == shop::OperatorCodeTaken) {
            EditCode->setFocus();
        } else if (message == shop::OperatorIncomplete || message == shop::OperatorPasswordsDiffer) {
            Editpassword->setFocus();
        }
        return;
    }
    // The value returned by the save becomes SavedCode, which the rights window uses to find the
    // new row.
    SavedCode = QString::fromStdString(*saved);
    accept();
}

void TFrmUseradd::BitBtn2Click() {
    // Clearing SavedCode makes a cancel look to the caller the same as a closed window.
    SavedCode.clear();
    reject();
}

void TFrmUseradd::checkConfirmationLeft() {
    // Checks only while the dialog is visible, for example when the delayed check from eventFilter
    // runs after the dialog was hidden.
    if (!isVisible()) {
        return;
    }
    RunGuarded([this] {
        if (!shop::OperatorPasswordsAgree(conn(), m_storedCode.toStdString(), Input())) {
            ShowInfo(QStringLiteral("用户密码不一致，请重新输入"));
        }
    });
}

bool TFrmUseradd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event))) {
        // Enter moves on box by box, from the confirmation box to 确定.
        QWidget* order[] = {EditCode, Editname, ComboBox1, Editpassword, EditPassword1, BitBtn1};
        // Only the first five entries are matched; BitBtn1 is only a target. Disabled boxes are
        // skipped, but the skip never goes past BitBtn1. Example: Enter in Editname while
        // ComboBox1 is disabled moves straight to Editpassword.
        for (size_t i = 0; i + 1 < std::size(order); ++i) {
            if (watched == order[i] || (order[i] == ComboBox1 && watched == ComboBox1->lineEdit())) {
                size_t next = i + 1;
                while (next + 1 < std::size(order) && !order[next]->isEnabled()) {
                    ++next;
                }
                // Not as a Tab: leaving the confirmation box by Enter is checked here, at once.
                order[next]->setFocus(Qt::OtherFocusReason);
                if (watched == EditPassword1) {
                    checkConfirmationLeft();
                }
                // Returning true consumes Enter, so neither the box nor the dialog's default
                // handling sees it.
                return true;
            }
        }
    }
    if (watched == EditPassword1 && event->type() == QEvent::FocusOut) {
        // Leaving by the keys says at once that the two differ; a click on a button does its own.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A zero-delay singleShot runs the check after the focus change has finished; other
        // reasons, such as a mouse click, skip the check here.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            QTimer::singleShot(0, this, [this] { checkConfirmationLeft(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmUseradd::keyPressEvent(QKeyEvent* event) {
    // Enter that reaches the dialog itself clicks the focused push button, if there is one, and is
    // always consumed, so QDialog never presses a default button on Enter.
    if (IsEnterKey(event)) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace shop::ui
