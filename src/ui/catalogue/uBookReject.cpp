/*
 * Builds the screens for scrapped copies: a list searched by disc code or member code, and a
 * dialog that either adds a scrap or shows a saved one read-only. The list's search strip reopens
 * the list through OpenBookRejectList with a BookRejectSearch built from both boxes. Adding opens
 * the dialog in mode 1, and the edit button opens mode 2 keyed by RowId. In the dialog, leaving a
 * code box looks up the member name, or the disc name and cost price, and leaving the quantity or
 * the price proposes the compensation. Saving runs CheckNumbers, writes the chosen date into the
 * record and then calls the base save; Validate adds the stock warning, and SaveRefused puts the
 * focus on the box a refusal is about.
 */
#include "uBookReject.h"

#include "TextLimit.h"
#include "bills/uFindBook.h"
#include "bills/uFindReader.h"
#include "data/Bounds.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <iterator>

namespace shop::ui {

namespace {

// Every query in this file goes through the one connection that DMData holds.
shop::Connection& conn() {
    return DMData->ADOConnection1();
}

// Opens a picker on what the box holds; true when a code was picked and put into the box. The
// focus goes back to the box either way.
template <class Picker> bool pickCode(QWidget* parent, QLineEdit* box) {
    Picker picker(parent);
    // The picker starts from the trimmed box text, so it can open on the code already typed.
    picker.SelCode = box->text().trimmed();
    picker.exec();
    // An empty SelCode after the picker closes counts as no pick, and the box keeps its text.
    const bool picked = !picker.SelCode.isEmpty();
    if (picked) {
        box->setText(picker.SelCode);
    }
    box->setFocus();
    return picked;
}

// A width of 0 (the default) leaves the box unlimited; a positive width and the title go to
// LimitText, for example 30 and "光碟编号" for the disc code.
QLineEdit* makeBox(QWidget* parent, const char* name, int width = 0, const char* title = nullptr) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (width > 0) {
        LimitText(box, width, QString::fromUtf8(title));
    }
    return box;
}

// A box that only shows what the program looked up.
void shownOnly(QLineEdit* box) {
    box->setReadOnly(true);
    // NoFocus keeps Tab and clicks from stopping on a box the operator cannot change.
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    // Painting the base in the window colour makes the box look like background, so it does not
    // read as editable.
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
}

QWidget* withButton(QWidget* parent, QLineEdit* box, QToolButton* button) {
    auto* cell = new QWidget(parent);
    // Zero margins and stretch 1 on the box let it take the width while the button sits tight at
    // its right, so the pair lines up with plain boxes.
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(box, 1);
    row->addWidget(button);
    return cell;
}

} // namespace

// The list ----------------------------------------------------------------------------------

TFrmBookRejectData::TFrmBookRejectData(QWidget* parent) : TMDIBaseData(parent) {
    setObjectName(QStringLiteral("FrmBookRejectData"));
    setWindowTitle(QStringLiteral("光碟报废"));
    LbCaption->setText(QStringLiteral("光碟报废"));
    // A scrap is never changed, and the strip is the search.
    BtEdit->setVisible(false);
    BtFind->setVisible(false);

    // The base's Panel1 layout is treated as a horizontal strip, and the search controls are
    // appended after whatever it already holds.
    auto* strip = static_cast<QHBoxLayout*>(Panel1->layout());
    EditBook = makeBox(Panel1, "EditBook", 30, "光碟编号");
    SbtBook = MakePickButton(Panel1, "SbtBook");
    SbtBook->setToolTip(QStringLiteral("选择图书"));
    EditReader = makeBox(Panel1, "EditReader", 20, "会员编号");
    SbtReader = MakePickButton(Panel1, "SbtReader");
    SbtReader->setToolTip(QStringLiteral("选择读者"));
    SbtFind = new QPushButton(QStringLiteral("查询"), Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    // Without auto-default, the button is pressed only by a click or by the filter's Enter
    // handling.
    SbtFind->setAutoDefault(false);
    strip->addWidget(new QLabel(QStringLiteral("光碟编号:"), Panel1));
    strip->addWidget(withButton(Panel1, EditBook, SbtBook));
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("会员编号:"), Panel1));
    strip->addWidget(withButton(Panel1, EditReader, SbtReader));
    strip->addWidget(SbtFind);
    strip->addStretch();

    // The filter empties the other box on focus and turns Enter and the pick key into button
    // clicks.
    for (QLineEdit* box : {EditBook, EditReader}) {
        box->installEventFilter(this);
    }
    connect(SbtFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { SbtFindClick(); }); });
    connect(SbtBook, &QToolButton::clicked, this, [this] { SbtBookClick(); });
    connect(SbtReader, &QToolButton::clicked, this, [this] { SbtReaderClick(); });
    resize(960, 520);
}

void TFrmBookRejectData::InitForm() {
    TMDIBaseData::InitForm();
    // When the base found no layout, no list is opened and no report or help is set.
    if (!LayoutFound()) {
        return;
    }
    // The first list is opened with no search.
    RunGuarded([this] { SetData(shop::OpenBookRejectList(conn())); });
    ReportFile = QStringLiteral("BookRejectData.rmf");
    HelpTopic = QStringLiteral("tszl.htm");
}

bool TFrmBookRejectData::eventFilter(QObject* watched, QEvent* event) {
    // One criterion at a time: entering one box empties the other.
    if (event->type() == QEvent::FocusIn) {
        if (watched == EditBook) {
            EditReader->clear();
        } else if (watched == EditReader) {
            EditBook->clear();
        }
    }
    if ((watched == EditBook || watched == EditReader) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter presses 查询, and returning true swallows the key so the box does nothing more with
        // it.
        if (IsEnterKey(key)) {
            SbtFind->click();
            return true;
        }
        if (IsPickKey(key)) {
            (watched == EditBook ? SbtBook : SbtReader)->click();
            return true;
        }
    }
    return TMDIBaseData::eventFilter(watched, event);
}

void TFrmBookRejectData::SbtFindClick() {
    // Both texts are passed as typed. Because focusing or picking in one box empties the other,
    // usually only one of them holds text.
    SetData(shop::OpenBookRejectList(
        conn(), shop::BookRejectSearch(EditBook->text().toStdString(), EditReader->text().toStdString())));
}

void TFrmBookRejectData::SbtBookClick() {
    // Picking a disc empties the member box, which keeps to the same one-criterion rule as the
    // focus handling.
    EditReader->clear();
    pickCode<TFrmFindBook>(this, EditBook);
}

void TFrmBookRejectData::SbtReaderClick() {
    EditBook->clear();
    pickCode<TFrmFindReader>(this, EditReader);
}

void TFrmBookRejectData::BtAddClick() {
    // Mode 1 opens the dialog on a new scrap.
    EditThenLocate(1, RunBookRejectEdit);
}

void TFrmBookRejectData::BtEditClick() {
    // With no open list or no rows, there is nothing to show.
    if (!ADOqData.isOpen() || ADOqData.isEmpty()) {
        return;
    }
    // The dataset's current row is moved to the grid's selection before its RowId is read.
    syncCursorFromGrid();
    // Scraps of one disc share its code: the row is told by its RowId. Nothing is saved, so the
    // list stays as it is.
    RunBookRejectEdit(this, 2, QStringLiteral("RowId"),
                      QString::fromStdString(ADOqData.field("RowId").asText()));
}

// The dialog -----------------------------------------------------------------------------------

TFrmBookRejectDataEdit::TFrmBookRejectDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmBookRejectDataEdit"));
    setWindowTitle(QStringLiteral("光碟报废"));
    DTPRejectDate = new QDateEdit(Panel1);
    DTPRejectDate->setObjectName(QStringLiteral("DTPRejectDate"));
    DTPRejectDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPRejectDate->setCalendarPopup(true);
    EditRcode = makeBox(Panel1, "EditRcode", 20, "会员编号");
    SpeedButton3 = MakePickButton(Panel1, "SpeedButton3");
    SpeedButton3->setToolTip(QStringLiteral("选择会员"));
    EditRName = makeBox(Panel1, "EditRName");
    shownOnly(EditRName);
    EditBCode = makeBox(Panel1, "EditBCode", 30, "光碟编号");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("选择光碟"));
    EditBName = makeBox(Panel1, "EditBName");
    shownOnly(EditBName);
    EditPrice = makeBox(Panel1, "EditPrice");
    EditQty = makeBox(Panel1, "EditQty");
    EditRejectsum = makeBox(Panel1, "EditRejectsum");
    for (QLineEdit* number : {EditPrice, EditQty, EditRejectsum}) {
        number->setAlignment(Qt::AlignRight);
        number->setMaxLength(20); // what is longer is no number in range anyway
    }
    DBEdit1 = makeBox(Panel1, "DBEdit1", 200, "备注");
    // The note is painted red so the deduction from the deposit stands out.
    LbNote = new QLabel(QStringLiteral("注意:如果选择会员,赔偿金将从会员押金中扣除!"), Panel1);
    LbNote->setObjectName(QStringLiteral("LbNote"));
    QPalette notePalette = LbNote->palette();
    notePalette.setColor(QPalette::WindowText, Qt::red);
    LbNote->setPalette(notePalette);

    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(8);
    // Each label-control pair fills one grid row, in this order; LbNote then spans both columns
    // below the last row.
    const std::pair<const char*, QWidget*> rows[] = {
        {"报废日期:", DTPRejectDate}, {"会员编号:", withButton(Panel1, EditRcode, SpeedButton3)},
        {"会员姓名:", EditRName},     {"光碟编号:", withButton(Panel1, EditBCode, SpeedButton1)},
        {"光碟名称:", EditBName},     {" 成本价:", EditPrice},
        {"报废数量:", EditQty},       {"赔偿金额:", EditRejectsum},
        {"备  注:", DBEdit1},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), Panel1), row, 0);
        grid->addWidget(control, row++, 1);
    }
    grid->addWidget(LbNote, row, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 280);

    // The read-only name boxes are left out, so Tab goes straight from the member code to the disc
    // code.
    QWidget* order[] = {DTPRejectDate, EditRcode, EditBCode, EditPrice,  EditQty,
                        EditRejectsum, DBEdit1,   BtSaveAdd, BtSaveExit, BtCancelExit};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // The date and the two name boxes are not bound: SaveRecord writes the date itself, and the
    // names are lookups only.
    Bind(EditRcode, QStringLiteral("RCode"), BindKind::Text);
    Bind(EditBCode, QStringLiteral("Code"), BindKind::Text);
    Bind(EditPrice, QStringLiteral("Price"), BindKind::Decimal);
    Bind(EditQty, QStringLiteral("Quantity"), BindKind::Integer);
    Bind(EditRejectsum, QStringLiteral("Finesum"), BindKind::Decimal);
    Bind(DBEdit1, QStringLiteral("Remarks"), BindKind::Text);

    // The exits and keys of these four boxes drive the lookups and the compensation proposal.
    for (QLineEdit* box : {EditRcode, EditBCode, EditPrice, EditQty}) {
        box->installEventFilter(this);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // The member button SpeedButton3 calls SpeedButton2Click, which is the member pick.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

shop::Dataset TFrmBookRejectDataEdit::OpenEditData() {
    // Mode 1 opens an empty record set. Other modes open the row whose RowId is KeyValue, and a
    // KeyValue that is not a number becomes 0 through toLongLong.
    if (EditMode == 1) {
        return shop::OpenBookRejectEdit(conn());
    }
    return shop::OpenBookRejectEdit(conn(), KeyValue.toLongLong());
}

void TFrmBookRejectDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    // With no record opened, the controls stay as the base left them.
    if (!AdoqEdit.isOpen() || AdoqEdit.isEmpty()) {
        return;
    }
    if (EditMode == 1) {
        StartNew();
    } else {
        ShowReadOnly();
    }
}

void TFrmBookRejectDataEdit::StartNew() {
    // Quantity starts at 0 before LoadControls copies the fields into the boxes.
    AdoqEdit.setField("Quantity", 0);
    LoadControls();
    // A new scrap is dated with the session's system date.
    DTPRejectDate->setDate(ToQDate(DMData->session().SysDate));
    EditRName->clear();
    EditBName->clear();
    // Clearing m_bookShown makes the next exit from the disc box look the code up again, even when
    // it matches the previous scrap's code.
    m_bookShown.clear();
    EditRcode->setFocus();
}

void TFrmBookRejectDataEdit::ShowReadOnly() {
    // A saved scrap has taken its copies and its compensation: saving it again would take them
    // twice, so it is only shown.
    const std::optional<shop::Date> date = AdoqEdit.field("RejectDate").asDate();
    // A row with no date shows the session date.
    DTPRejectDate->setDate(ToQDate(date.value_or(DMData->session().SysDate)));
    DTPRejectDate->setReadOnly(true);
    for (QLineEdit* box : {EditRcode, EditBCode, EditPrice, EditQty, EditRejectsum, DBEdit1}) {
        shownOnly(box);
    }
    ShowMoney(EditPrice, AdoqEdit.field("Price").asMoney());
    ShowMoney(EditRejectsum, AdoqEdit.field("Finesum").asMoney());
    SpeedButton1->setEnabled(false);
    SpeedButton3->setEnabled(false);
    BtSaveAdd->setVisible(false);
    BtSaveExit->setVisible(false);
    RunGuarded([this] {
        // Only the name is looked up here; the price box keeps the stored price and does not take
        // the disc's current one.
        const auto book = shop::RejectBookInfo(conn(), EditBCode->text().toStdString());
        EditBName->setText(book ? QString::fromStdString(book->name) : QString());
        ShowMember();
    });
    BtCancelExit->setFocus();
}

bool TFrmBookRejectDataEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only add mode reacts to exits and keys. In read-only mode everything goes straight to the
    // base.
    if (EditMode != 1) {
        return TFrmBaseDataEdit::eventFilter(watched, event);
    }
    // The lookups run only for a focus loss that LeftByOperator accepts.
    if (event->type() == QEvent::FocusOut && LeftByOperator(event)) {
        if (watched == EditRcode) {
            EditRcodeExit();
        } else if (watched == EditBCode) {
            EditBCodeExit();
        } else if (watched == EditQty) {
            EditQtyExit();
        } else if (watched == EditPrice) {
            EditPriceExit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsPickKey(key) && (watched == EditRcode || watched == EditBCode)) {
            (watched == EditRcode ? SpeedButton3 : SpeedButton1)->click();
            return true;
        }
        // The member leads to the disc, the disc to the quantity: the price is proposed.
        if (IsEnterKey(key) && watched == EditRcode) {
            EditBCode->setFocus();
            return true;
        }
        if (IsEnterKey(key) && watched == EditBCode) {
            EditQty->setFocus();
            return true;
        }
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmBookRejectDataEdit::ShowMember() {
    // An unknown member code leaves the name box empty.
    const auto name = shop::RejectMemberName(conn(), EditRcode->text().toStdString());
    EditRName->setText(name ? QString::fromStdString(*name) : QString());
}

void TFrmBookRejectDataEdit::ShowBook() {
    // Only a changed code fills the boxes again, so a price typed over is kept when the operator
    // passes through the code box.
    const QString code = EditBCode->text().trimmed();
    // For example, when "A001" is left, entered and left again unchanged, nothing is looked up, so
    // a price typed in between survives.
    if (code == m_bookShown) {
        return;
    }
    m_bookShown = code;
    // An unknown code empties both the name and the price.
    const auto book = shop::RejectBookInfo(conn(), code.toStdString());
    EditBName->setText(book ? QString::fromStdString(book->name) : QString());
    if (book) {
        ShowMoney(EditPrice, book->inPrice);
    } else {
        EditPrice->clear();
    }
}

void TFrmBookRejectDataEdit::EditRcodeExit() {
    RunGuarded([this] { ShowMember(); });
}

void TFrmBookRejectDataEdit::EditBCodeExit() {
    RunGuarded([this] { ShowBook(); });
}

void TFrmBookRejectDataEdit::ProposeCompensation() {
    // Empty boxes become "0" so that both reach ProposedCompensation as numbers.
    for (QLineEdit* box : {EditQty, EditPrice}) {
        if (box->text().trimmed().isEmpty()) {
            box->setText(QStringLiteral("0"));
        }
    }
    // A box that holds no number keeps the compensation as it is; the save says what is wrong.
    if (const auto fine =
            shop::ProposedCompensation(EditQty->text().toStdString(), EditPrice->text().toStdString())) {
        ShowMoney(EditRejectsum, *fine);
    }
}

void TFrmBookRejectDataEdit::EditQtyExit() {
    ProposeCompensation();
}

void TFrmBookRejectDataEdit::EditPriceExit() {
    ProposeCompensation();
}

void TFrmBookRejectDataEdit::SpeedButton1Click() {
    // Only a real pick triggers the lookup, and ShowBook still skips it when the code equals
    // m_bookShown.
    if (pickCode<TFrmFindBook>(this, EditBCode)) {
        RunGuarded([this] { ShowBook(); });
    }
}

void TFrmBookRejectDataEdit::SpeedButton2Click() {
    if (pickCode<TFrmFindReader>(this, EditRcode)) {
        RunGuarded([this] { ShowMember(); });
    }
}

bool TFrmBookRejectDataEdit::CheckNumbers() {
    // refuse shows the message, focuses the box and selects its text, then returns false so
    // CheckNumbers stops at the first bad box.
    const auto refuse = [](QLineEdit* box, const std::string& message) {
        ShowInfo(QString::fromStdString(message));
        box->setFocus();
        box->selectAll();
        return false;
    };
    const auto typed = [](QLineEdit* box) { return box->text().trimmed().toStdString(); };
    // An empty box passes here; the rules in Validate decide whether it may be empty.
    if (!typed(EditQty).empty()) {
        if (const auto n = shop::ParseQuantity(typed(EditQty), "报废数量"); !n) {
            return refuse(EditQty, n.error().message);
        }
    }
    if (!typed(EditPrice).empty()) {
        if (const auto p = shop::ParseLinePrice(typed(EditPrice), "成本价"); !p) {
            return refuse(EditPrice, p.error().message);
        }
    }
    if (!typed(EditRejectsum).empty()) {
        if (const auto f = shop::ParseCompensation(typed(EditRejectsum)); !f) {
            return refuse(EditRejectsum, f.error().message);
        }
    }
    return true;
}

bool TFrmBookRejectDataEdit::Validate() {
    // ok stays false whenever the guarded body returns early or does not reach its end.
    bool ok = false;
    RunGuarded([this, &ok] {
        if (const shop::RuleCheck check = m_rules.Validate(conn(), AdoqEdit, true); !check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // The refusal also goes to SaveRefused, which moves the focus to the box it is about.
            SaveRefused(check.error());
            return;
        }
        // The stock is worked out from the record's code and quantity, not from the boxes.
        const auto after = shop::StockAfterScrap(conn(), AdoqEdit.field("Code").asText(),
                                                 AdoqEdit.field("Quantity").asInt());
        // When no stock figure comes back, the warning is skipped. Otherwise a result of, say, -2
        // asks with No as the default, and any answer but Yes refuses and returns to the quantity.
        if (after && *after < 0 &&
            AskQuestion(QStringLiteral("询问"),
                        QStringLiteral("报废后该光碟库存将为%1,是否继续报废？").arg(*after),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            EditQty->setFocus();
            EditQty->selectAll();
            return;
        }
        ok = true;
    });
    return ok;
}

bool TFrmBookRejectDataEdit::SaveRecord() {
    // Read-only mode never saves, and a bad number stops the save before anything is written to
    // the record.
    if (EditMode != 1 || !AdoqEdit.isOpen() || !CheckNumbers()) {
        return false;
    }
    // The date is not bound, so it has to be written before the base save.
    AdoqEdit.setField("RejectDate", FromQDate(DTPRejectDate->date()));
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // RunBookRejectEdit returns SavedCode, which is the disc code of this scrap.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    return true;
}

void TFrmBookRejectDataEdit::SaveRefused(const shop::Error& error) {
    // The operator goes on at the box the refusal is about.
    QLineEdit* box = nullptr;
    if (error.message == shop::BookRejectRules::Required) {
        // For a missing required value, an empty disc code points to the disc box; otherwise the
        // quantity is the box meant.
        box = EditBCode->text().trimmed().isEmpty() ? EditBCode : EditQty;
    } else if (error.message == shop::BookRejectRules::NoSuchBook) {
        box = EditBCode;
    } else if (error.message == shop::BookRejectRules::NoSuchMember) {
        box = EditRcode;
    } else if (error.message == shop::CompensationRangeMessage()) {
        box = EditRejectsum;
    }
    // Any other message leaves the focus where it was.
    if (box) {
        box->setFocus();
        box->selectAll();
    }
}

void TFrmBookRejectDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    // After a save, a fresh row is appended and prepared, and m_bookShown is cleared through
    // StartNew.
    AppendNew();
    StartNew();
}

QString RunBookRejectEdit(QWidget* parent, int editMode, const QString& keyField, const QString& keyValue) {
    TFrmBookRejectDataEdit dialog(parent);
    dialog.EditMode = editMode;
    dialog.KeyField = keyField;
    dialog.KeyValue = keyValue;
    // exec blocks until the dialog closes. After several Save and Add rounds, SavedCode holds the
    // code of the last one.
    dialog.exec();
    return dialog.SavedCode;
}

} // namespace shop::ui
