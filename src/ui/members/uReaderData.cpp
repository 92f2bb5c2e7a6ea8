/*
 * Builds the member screens: the member list with its quick search, deposit buttons and count; the
 * dialog that adds or changes one member; and the filter dialog. The list reads its rows on the
 * DMData connection. It hands add and edit to RunReaderEdit through EditThenLocate, and 续费 and 结算
 * to the deposit dialogs for the current row, then reads the list again and returns to that
 * member. The edit dialog's bound boxes are loaded and saved by its base, while LoadOthers and
 * SaveRecord look after the registration date, the counts and the last rental. The code and level
 * are checked when the operator leaves their boxes, and a refused save sends the focus back to the
 * box at fault.
 */
#include "uReaderData.h"

#include "catalogue/TextLimit.h"
#include "data/Bounds.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "members/ReaderTypes.h"
#include "members/uFindReaderSort.h"
#include "members/uReaderDeposit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

namespace {

// Every database call in this file goes through this one connection held by DMData.
shop::Connection& conn() {
    return DMData->ADOConnection1();
}

QString labelOf(const shop::ReaderText& t) {
    // The title is passed with its length, so it need not end with a terminator.
    return QString::fromUtf8(t.title.data(), qsizetype(t.title.size()));
}

// A text box of a member column, cut at the column's width.
QLineEdit* textBox(QWidget* parent, const char* name, std::string_view column) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Every ReaderTexts entry whose column matches applies its limit, so a column with no entry
    // gets no LimitText call at all.
    for (const shop::ReaderText& t : shop::ReaderTexts) {
        if (t.column == column) {
            LimitText(box, t.width, labelOf(t));
        }
    }
    return box;
}

// A box shown only: the panel's colour, no focus.
QLineEdit* shownBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    // Without focus, Tab never stops on a box the operator cannot change.
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = QApplication::palette(box);
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
    return box;
}

QLabel* label(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

bool isPickKey(QEvent* event) {
    // The cast to QKeyEvent happens only after the type test, which && evaluates first.
    return event->type() == QEvent::KeyPress && IsPickKey(static_cast<QKeyEvent*>(event));
}

// The registration date box shows nothing for a member registered without a date.
const QDate NoDate(1900, 1, 1);

} // namespace

// The list ----------------------------------------------------------------------------------

TFrmReaderData::TFrmReaderData(QWidget* parent) : TMDIBaseData(parent) {
    setObjectName(QStringLiteral("FrmReaderData"));
    setWindowTitle(QStringLiteral("会员管理"));
    LbCaption->setText(QStringLiteral("会员管理"));
    BtFind->setText(QStringLiteral(" 查询(&F)"));

    // Panel1's layout is used as a QHBoxLayout, and the strip widgets are appended after whatever
    // it already holds.
    auto* strip = static_cast<QHBoxLayout*>(Panel1->layout());
    Label1 = new QLabel(QStringLiteral("编号/姓名:"), Panel1);
    Editcode = new QLineEdit(Panel1);
    Editcode->setObjectName(QStringLiteral("Editcode"));
    Editcode->setMinimumWidth(200);
    // The quick-search box takes the width of the Name column, since it matches a name as well as
    // a code.
    LimitText(Editcode, shop::ReaderTextWidth("Name"), QStringLiteral("编号/姓名"));
    SbtFind = new QToolButton(Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    SbtFind->setText(QStringLiteral("查询"));
    BtResume = new QToolButton(Panel1);
    BtResume->setObjectName(QStringLiteral("BtResume"));
    BtResume->setText(QStringLiteral("续费"));
    BtSettle = new QToolButton(Panel1);
    BtSettle->setObjectName(QStringLiteral("BtSettle"));
    BtSettle->setText(QStringLiteral("结算"));
    strip->addWidget(Label1);
    strip->addWidget(Editcode);
    strip->addWidget(SbtFind);
    strip->addSpacing(24);
    strip->addWidget(BtResume);
    strip->addWidget(BtSettle);
    strip->addStretch();

    auto* bottom = static_cast<QHBoxLayout*>(Panel3->layout());
    EditQty = new QLineEdit(Panel3);
    EditQty->setObjectName(QStringLiteral("EditQty"));
    EditQty->setReadOnly(true);
    EditQty->setFocusPolicy(Qt::NoFocus);
    EditQty->setMaximumWidth(90);
    EditQty->setAlignment(Qt::AlignRight);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("共计:"), Panel3));
    bottom->addWidget(EditQty);
    bottom->addWidget(new QLabel(QStringLiteral("人"), Panel3));

    // Only the quick search is wrapped here; 续费 and 结算 are guarded inside ForCurrentMember, around
    // the requery.
    connect(SbtFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { SbtFindClick(); }); });
    connect(BtResume, &QToolButton::clicked, this, [this] { BtResumeClick(); });
    connect(BtSettle, &QToolButton::clicked, this, [this] { BtSettleClick(); });
    // After the base's delete (connected first): the count follows the list.
    connect(BtDelete, &QToolButton::clicked, this, [this] { ShowCount(); });
    // The filter turns Enter in Editcode into a click on SbtFind.
    Editcode->installEventFilter(this);
    resize(900, 560);
}

void TFrmReaderData::InitForm() {
    TMDIBaseData::InitForm();
    // When LayoutFound() is false, nothing is read and the report and help names stay unset.
    if (!LayoutFound()) {
        return;
    }
    RunGuarded([this] { SetData(shop::OpenReaderList(conn())); });
    // This runs even when the open inside RunGuarded does not finish, and it shows 0 while the
    // dataset is not open.
    ShowCount();
    ReportFile = QStringLiteral("ReaderData.rmf");
    HelpTopic = QStringLiteral("tszl.htm");
}

void TFrmReaderData::ShowCount() {
    // recordCount is read only while the dataset is open; before the first open the count reads 0.
    EditQty->setText(QString::number(ADOqData.isOpen() ? ADOqData.recordCount() : 0));
}

bool TFrmReaderData::eventFilter(QObject* watched, QEvent* event) {
    // Enter in Editcode is consumed by returning true, so the base never sees it; every other
    // event passes on.
    if (watched == Editcode && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent*>(event))) {
        SbtFind->click();
        return true;
    }
    return TMDIBaseData::eventFilter(watched, event);
}

void TFrmReaderData::SbtFindClick() {
    // Only the click connection wraps this in RunGuarded, so a direct call runs unguarded.
    SetData(shop::SearchReaders(conn(), Editcode->text().toStdString()));
    ShowCount();
}

void TFrmReaderData::BtFindClick() {
    TFrmReaderCond dialog(this);
    // Ask gives an empty optional when the operator cancels, and then the list stays as it was;
    // the count is refreshed either way.
    if (const auto condition = dialog.Ask()) {
        RunGuarded([&] { SetData(shop::FilterReaders(conn(), *condition)); });
    }
    ShowCount();
}

void TFrmReaderData::BtAddClick() {
    // EditMode 1 is an add, as TFrmReaderDataEdit reads it; any other mode opens the member given
    // by the key.
    EditThenLocate(1, RunReaderEdit);
    ShowCount();
}

void TFrmReaderData::BtEditClick() {
    EditThenLocate(2, RunReaderEdit);
    ShowCount();
}

void TFrmReaderData::ForCurrentMember(const std::function<void(const QString& code)>& run) {
    // Does nothing on a closed or empty list.
    if (!ADOqData.isOpen() || ADOqData.isEmpty()) {
        return;
    }
    // The grid's row is copied to the dataset cursor first, so CurrentCode names the row the
    // operator sees.
    syncCursorFromGrid();
    const QString code = CurrentCode();
    // The dialog's result is not looked at, so the list is read again after a cancel too.
    run(code);
    RunGuarded([&] {
        // The requery moves the cursor, which is why the code was taken before the dialog;
        // LocateCode then returns to that member with his new balance.
        RequeryData();
        LocateCode(code);
    });
}

void TFrmReaderData::BtResumeClick() {
    ForCurrentMember([this](const QString& code) { RunReaderAdd(this, code); });
}

void TFrmReaderData::BtSettleClick() {
    ForCurrentMember([this](const QString& code) { RunReaderSettle(this, code); });
}

// The dialog -----------------------------------------------------------------------------------

TFrmReaderDataEdit::TFrmReaderDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmReaderDataEdit"));
    setWindowTitle(QStringLiteral("会员信息"));
    // Every text box takes its length from its column's entry, and the same column names are bound
    // below.
    EditCode = textBox(Panel1, "EditCode", "Code");
    EditName = textBox(Panel1, "EditName", "Name");
    DBEdit8 = textBox(Panel1, "DBEdit8", "CardId");
    EditTelday = textBox(Panel1, "EditTelday", "TelDay");
    DBEdit1 = textBox(Panel1, "DBEdit1", "TelNight");
    DBEdit4 = textBox(Panel1, "DBEdit4", "HandTel");
    EditSax = new QComboBox(Panel1);
    EditSax->setObjectName(QStringLiteral("EditSax"));
    EditSax->setEditable(true);
    EditSax->setInsertPolicy(QComboBox::NoInsert);
    EditSax->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // The combo is editable, so its line edit carries the limit and the binding; NoInsert keeps
    // typed values out of the list.
    LimitText(EditSax->lineEdit(), shop::ReaderTextWidth("Sax"), QStringLiteral("性别"));
    EditSort = textBox(Panel1, "EditSort", "SortCode");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    DBEdit9 = textBox(Panel1, "DBEdit9", "BornDate");
    DBDateTimeEditEh1 = new QDateEdit(Panel1);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DBDateTimeEditEh1->setCalendarPopup(true);
    // With NoDate as the minimum, the special value text shows whenever the date equals it, so an
    // unset registration date looks blank.
    DBDateTimeEditEh1->setMinimumDate(NoDate);
    DBDateTimeEditEh1->setSpecialValueText(QStringLiteral(" "));
    EditDepo = new QLineEdit(Panel1);
    EditDepo->setObjectName(QStringLiteral("EditDepo"));
    EditDepo->setAlignment(Qt::AlignRight);
    EditDepo->setMaxLength(20); // what is longer is no amount in range anyway
    DBEdit6 = textBox(Panel1, "DBEdit6", "E_mail");
    DBEdit7 = textBox(Panel1, "DBEdit7", "Addr");
    DBEdit3 = textBox(Panel1, "DBEdit3", "Remarks");
    DBNumberEditEh1 = shownBox(Panel1, "DBNumberEditEh1");
    DBNumberEditEh2 = shownBox(Panel1, "DBNumberEditEh2");
    DBEdit2 = shownBox(Panel1, "DBEdit2");
    // Only the two counts are right-aligned; the last rental is shown as text.
    for (QLineEdit* number : {DBNumberEditEh1, DBNumberEditEh2}) {
        number->setAlignment(Qt::AlignRight);
    }

    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(8);
    // Columns 1 and 3 hold the boxes, and columns 0 and 2 hold their labels.
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 170);
    // Places the label at (row, col) and the widget at col + 1, spanning span columns; address and
    // remarks use 3 to cover columns 1 to 3.
    const auto pair = [&](int row, int col, const char* text, QWidget* w, int span = 1) {
        grid->addWidget(label(Panel1, text), row, col);
        grid->addWidget(w, row, col + 1, 1, span);
    };
    pair(0, 0, "会员编号:", EditCode);
    pair(0, 2, "会员姓名:", EditName);
    pair(1, 0, "身份证号:", DBEdit8);
    pair(1, 2, "电话(日):", EditTelday);
    pair(2, 0, "电话(夜):", DBEdit1);
    pair(2, 2, "手  机:", DBEdit4);
    pair(3, 0, "性  别:", EditSax);
    // This row is built by hand because the level box and its picker button share one cell.
    grid->addWidget(label(Panel1, "会员级别:"), 3, 2);
    auto* sortRow = new QHBoxLayout();
    sortRow->setSpacing(2);
    sortRow->addWidget(EditSort, 1);
    sortRow->addWidget(SpeedButton1);
    grid->addLayout(sortRow, 3, 3);
    pair(4, 0, "出生年月:", DBEdit9);
    pair(4, 2, "登记日期:", DBDateTimeEditEh1);
    pair(5, 0, "押金:", EditDepo);
    pair(5, 2, "E_mail:", DBEdit6);
    pair(6, 0, "地址:", DBEdit7, 3);
    pair(7, 0, "备注:", DBEdit3, 3);
    pair(8, 0, "现借数量:", DBNumberEditEh1);
    pair(8, 2, "累计数量:", DBNumberEditEh2);
    pair(9, 0, "最后借出:", DBEdit2);

    // Tab runs across each row and then on to the three buttons. The picker button and the
    // shown-only boxes are left out.
    QWidget* order[] = {EditCode, EditName, DBEdit8,   EditTelday,        DBEdit1,     DBEdit4,
                        EditSax,  EditSort, DBEdit9,   DBDateTimeEditEh1, EditDepo,    DBEdit6,
                        DBEdit7,  DBEdit3,  BtSaveAdd, BtSaveExit,        BtCancelExit};
    // Chained pairwise: each call puts order[i] right after order[i-1].
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The base loads and saves these fields through the bindings, with Deposit as a decimal and
    // the rest as text. The registration date and the shown-only boxes are unbound and handled in
    // LoadOthers and SaveRecord.
    Bind(EditCode, QStringLiteral("Code"), BindKind::Text);
    Bind(EditName, QStringLiteral("Name"), BindKind::Text);
    Bind(DBEdit8, QStringLiteral("CardId"), BindKind::Text);
    Bind(EditTelday, QStringLiteral("TelDay"), BindKind::Text);
    Bind(DBEdit1, QStringLiteral("TelNight"), BindKind::Text);
    Bind(DBEdit4, QStringLiteral("HandTel"), BindKind::Text);
    Bind(EditSax->lineEdit(), QStringLiteral("Sax"), BindKind::Text);
    Bind(EditSort, QStringLiteral("SortCode"), BindKind::Text);
    Bind(DBEdit9, QStringLiteral("BornDate"), BindKind::Text);
    Bind(EditDepo, QStringLiteral("Deposit"), BindKind::Decimal);
    Bind(DBEdit6, QStringLiteral("E_mail"), BindKind::Text);
    Bind(DBEdit7, QStringLiteral("Addr"), BindKind::Text);
    Bind(DBEdit3, QStringLiteral("Remarks"), BindKind::Text);

    // The casts give the initializer list a single element type: code for its entry and exit
    // handling, level for its check and picker key, remarks for Enter.
    for (QWidget* w :
         {static_cast<QWidget*>(EditCode), static_cast<QWidget*>(EditSort), static_cast<QWidget*>(DBEdit3)}) {
        w->installEventFilter(this);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

shop::Dataset TFrmReaderDataEdit::OpenEditData() {
    // Only the member being changed is read.
    return shop::OpenReaderEdit(conn(), EditMode == 1 ? std::nullopt : std::optional(KeyValue.toStdString()));
}

void TFrmReaderDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    if (!AdoqEdit.isOpen() || AdoqEdit.isEmpty()) { // the member has gone: the dialog closes again
        return;
    }
    // A new member gets his defaults from StartNew. A changed one needs only the unbound controls,
    // because the base has already filled the bound boxes.
    if (EditMode == 1) {
        StartNew();
    } else {
        LoadOthers();
    }
    // A refused code goes back to this text.
    m_oldCode = EditCode->text();
    EditCode->setFocus();
}

void TFrmReaderDataEdit::StartNew() {
    // The defaults are written into AdoqEdit with the session date first, and only then copied
    // into the bound boxes and the unbound ones.
    shop::NewReaderDefaults(AdoqEdit, DMData->session().SysDate);
    LoadControls();
    LoadOthers();
}

void TFrmReaderDataEdit::LoadOthers() {
    const std::optional<shop::Date> reg = AdoqEdit.field("RegDate").asDate();
    // A null RegDate shows as NoDate, which the date edit displays blank.
    DBDateTimeEditEh1->setDate(reg ? ToQDate(*reg) : NoDate);
    const auto count = [this](const char* field) {
        const shop::Field f = AdoqEdit.field(field);
        // A null count shows empty rather than 0.
        return f.isNull() ? QString() : QString::number(f.asInt());
    };
    DBNumberEditEh1->setText(count("ThisQty"));
    DBNumberEditEh2->setText(count("TotalQty"));
    DBEdit2->setText(QString::fromStdString(AdoqEdit.field("BorrowDate").asText()));
}

// One event can match several tests. Only the picker key and Enter in remarks are consumed; the
// code and level checks run and the event still reaches the base.
bool TFrmReaderDataEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditCode && event->type() == QEvent::FocusIn) {
        EditCodeEnter();
    }
    if (watched == EditCode && LeftByOperator(event)) {
        EditCodeExit();
    }
    if (watched == EditSort && LeftByOperator(event)) {
        EditSortExit();
    }
    if (watched == EditSort && isPickKey(event)) {
        SpeedButton1->click();
        return true;
    }
    if (watched == DBEdit3 && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent*>(event))) {
        // Enter in remarks, the last input box, moves to BtSaveAdd instead of going to the base.
        BtSaveAdd->setFocus();
        return true;
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmReaderDataEdit::EditCodeEnter() {
    // Remembered on every entry, so a refused code reverts to what the box held when the focus
    // arrived, not only to the loaded code.
    m_oldCode = EditCode->text();
}

void TFrmReaderDataEdit::EditCodeExit() {
    // A blank code is not checked here and is left to the save, whose Required refusal focuses the
    // first blank box.
    if (!AdoqEdit.isOpen() || EditCode->text().trimmed().isEmpty()) {
        return;
    }
    RunGuarded([this] {
        // The current row's RowId goes along with the typed code, telling the check which row is
        // being edited.
        const shop::RuleCheck check = shop::ReaderRules::CheckCode(conn(), EditCode->text().toStdString(),
                                                                   AdoqEdit.field("RowId").value());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // A new member starts his code again; a changed one gets back the code he had.
            EditCode->setText(EditMode == 1 ? QString() : m_oldCode);
        }
    });
}

void TFrmReaderDataEdit::EditSortExit() {
    RunGuarded([this] {
        // Unlike the code check, this one also runs when the box is blank.
        const shop::RuleCheck check = shop::ReaderRules::CheckLevel(conn(), EditSort->text().toStdString());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            EditSort->clear();
        }
    });
}

void TFrmReaderDataEdit::SpeedButton1Click() {
    TFrmFindReaderSort picker(this);
    picker.exec();
    // An empty SelCode leaves the typed level alone. The focus goes back to the box either way, so
    // leaving it later runs the level check.
    if (!picker.SelCode.isEmpty()) {
        EditSort->setText(picker.SelCode);
    }
    EditSort->setFocus();
}

void TFrmReaderDataEdit::SaveRefused(const shop::Error& error) {
    // The refusal text is compared with each rule message to pick the box to focus; any other
    // message leaves the focus where it is.
    if (error.message == shop::ReaderRules::CodeTaken) {
        // Same rule as in EditCodeExit: a new member's code is emptied, and a changed member's
        // code reverts.
        EditCode->setText(EditMode == 1 ? QString() : m_oldCode);
        EditCode->setFocus();
    } else if (error.message == shop::ReaderRules::NoSuchLevel) {
        EditSort->clear();
        EditSort->setFocus();
    } else if (error.message == shop::ReaderRules::Required) {
        // The first blank box among code, name and level, in that order, gets the focus.
        for (QLineEdit* box : {EditCode, EditName, EditSort}) {
            if (box->text().trimmed().isEmpty()) {
                box->setFocus();
                break;
            }
        }
    } else if (error.message == shop::PriceRangeMessage(shop::ReaderRules::DepositTitle)) {
        EditDepo->setFocus();
        EditDepo->selectAll();
    }
}

bool TFrmReaderDataEdit::SaveRecord() {
    if (!AdoqEdit.isOpen()) {
        return false;
    }
    // The date edit is unbound, so RegDate is written into the row before the base saves it, and
    // NoDate is stored as null.
    const QDate reg = DBDateTimeEditEh1->date();
    AdoqEdit.setField("RegDate", reg == NoDate ? shop::Param() : shop::Param(FromQDate(reg)));
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // Set only after a successful save. For example, if two members are saved through BtSaveAdd
    // and the dialog is then cancelled, RunReaderEdit returns the second member's code.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    return true;
}

void TFrmReaderDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    // Nothing is taken over from the member just saved.
    AppendNew();
    // StartNew runs after AppendNew, so its defaults go into the new row.
    StartNew();
    EditCode->setFocus();
}

QString RunReaderEdit(QWidget* parent, int editMode, const QString& keyField, const QString& keyValue) {
    TFrmReaderDataEdit dialog(parent);
    // Mode and key are set before exec, because the dialog is shown and run inside exec.
    dialog.EditMode = editMode;
    dialog.KeyField = keyField;
    dialog.KeyValue = keyValue;
    dialog.exec();
    return dialog.SavedCode;
}

// The filter ------------------------------------------------------------------------------------

TFrmReaderCond::TFrmReaderCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmReaderCond"));
    EditCode = textBox(Panel1, "EditCode", "Code");
    EditName = textBox(Panel1, "EditName", "Name");
    CmbSort = new QComboBox(Panel1);
    CmbSort->setObjectName(QStringLiteral("CmbSort"));
    CmbSort->setEditable(true);
    CmbSort->setInsertPolicy(QComboBox::NoInsert);
    // A typed level is limited to the width of the SortCode column.
    LimitText(CmbSort->lineEdit(), shop::ReaderTextWidth("SortCode"), QStringLiteral("会员级别"));
    EditTel = textBox(Panel1, "EditTel", "TelDay");
    EditAddr = textBox(Panel1, "EditAddr", "Addr");

    auto* grid = new QGridLayout(Panel1);
    grid->setColumnMinimumWidth(1, 200);
    int row = 0;
    // Each label and box pair takes the next row, in list order.
    for (const auto& [text, box] : {std::pair<const char*, QWidget*>{"编  号：", EditCode},
                                    {"姓  名：", EditName},
                                    {"级  别：", CmbSort},
                                    {"电  话:", EditTel},
                                    {"地  址:", EditAddr}}) {
        grid->addWidget(label(Panel1, text), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
}

void TFrmReaderCond::InitForm() {
    TFrmBaseCond::InitForm();
    RunGuarded([this] {
        // Clearing the editable combo would empty its text, and adding items would then show the
        // first level, so the typed text is kept and put back.
        const QString typed = CmbSort->currentText();
        CmbSort->clear();
        shop::Dataset levels = shop::OpenReaderTypeList(conn());
        // The levels are listed by their Code field, in the order the dataset returns them.
        for (levels.first(); !levels.eof(); levels.next()) {
            CmbSort->addItem(QString::fromStdString(levels.field("Code").asText()));
        }
        CmbSort->setEditText(typed);
    });
    EditCode->setFocus();
}

// All five texts go as typed, empty ones included, and ReaderCondition may return an error instead
// of a condition.
shop::Result<shop::Condition> TFrmReaderCond::BuildCondition() {
    shop::ReaderFilter f;
    f.code = EditCode->text().toStdString();
    f.name = EditName->text().toStdString();
    f.sort = CmbSort->currentText().toStdString();
    f.tel = EditTel->text().toStdString();
    f.addr = EditAddr->text().toStdString();
    return shop::ReaderCondition(f);
}

} // namespace shop::ui
