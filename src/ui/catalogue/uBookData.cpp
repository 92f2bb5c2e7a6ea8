/*
 * Gives the disc table three windows: a list with a quick search, a filter dialog and sorting by
 * header click; a dialog that adds or edits one disc; and the filter dialog itself. The list opens
 * the edit dialog through RunBookEdit, which returns the code last saved so that the list can
 * requery and land on that disc. Text boxes take their width limits from BookTexts through
 * textBox, and the picker buttons, or F5 in their boxes, fill the sort, sub-sort and publisher
 * codes through pickInto. The edit dialog binds most boxes to AdoqEdit with Bind; position,
 * synopsis and borrow count are moved by hand in LoadOthers and SaveRecord.
 */
#include "uBookData.h"

#include "TextLimit.h"
#include "catalogue/uFindBookSort.h"
#include "data/Bounds.h"
#include "framework/uDMData.h"
#include "framework/uFindCode.h"
#include "framework/uFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace shop::ui {

namespace {

shop::Connection& conn() {
    return DMData->ADOConnection1();
}

// A vocabulary picker run over a box: a picked code replaces the box's text; the box gets the
// focus back either way.
template <class Picker> void pickInto(QWidget* parent, QLineEdit* box) {
    Picker picker(parent);
    picker.exec();
    if (!picker.SelCode.isEmpty()) {
        box->setText(picker.SelCode);
    }
    box->setFocus();
}

// Only a plain F5 key press counts; F5 with Shift, Ctrl or another modifier does not.
bool isF5(QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier;
}

// A text box of a disc column, cut at the column's width.
QLineEdit* textBox(QWidget* parent, const char* name, std::string_view column) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Each BookTexts entry for the column attaches a limit; a column missing from the table yields
    // a box with no limit.
    for (const shop::BookText& t : shop::BookTexts) {
        if (t.column == column) {
            LimitText(box, t.width, QString::fromUtf8(t.title.data(), qsizetype(t.title.size())));
        }
    }
    return box;
}

QComboBox* positionBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("CmbPosi"));
    box->setEditable(true); // a position not in the list may be typed
    // NoInsert keeps a typed position out of the drop-down list; it stays only as the edit text.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The limit goes on the combo's own line edit, which is where typing happens.
    LimitText(box->lineEdit(), shop::BookTextWidth("BookPosi"), QStringLiteral("架位"));
    return box;
}

void fillPositions(QComboBox* box) {
    // clear() would also empty the edit text, so the typed position is saved and put back after
    // the list is refilled.
    const QString typed = box->currentText();
    box->clear();
    for (const std::string& code : shop::BookPositions(conn())) {
        box->addItem(QString::fromStdString(code));
    }
    box->setEditText(typed);
}

// A box with its picker button beside it, as one cell of a form grid.
QHBoxLayout* withButton(QLineEdit* box, QToolButton* button) {
    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

// A box not to be typed into shows in the panel's colour.
void ShowReadOnly(QLineEdit* box, bool readOnly) {
    // The box starts from the application's palette for its kind, so passing false restores the
    // normal colours after an earlier true.
    QPalette p = QApplication::palette(box);
    if (readOnly) {
        p.setColor(QPalette::Base, p.color(QPalette::Window));
    }
    box->setPalette(p);
}

QLabel* label(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

// The list ----------------------------------------------------------------------------------

TFrmBookData::TFrmBookData(QWidget* parent) : TMDIBaseData(parent) {
    setObjectName(QStringLiteral("FrmBookData"));
    setWindowTitle(QStringLiteral("光碟管理"));
    LbCaption->setText(QStringLiteral("光碟管理"));
    BtFind->setText(QStringLiteral(" 查询(&F)"));

    // Panel1's and Panel3's layouts must be the QHBoxLayouts that TMDIBaseData gives them; the
    // casts do not check this.
    auto* strip = static_cast<QHBoxLayout*>(Panel1->layout());
    Label1 = new QLabel(QStringLiteral("编号/名称/索碟号:"), Panel1);
    Editcode = new QLineEdit(Panel1);
    Editcode->setObjectName(QStringLiteral("Editcode"));
    Editcode->setMinimumWidth(200);
    LimitText(Editcode, shop::BookTextWidth("Name"), QStringLiteral("编号/名称/索碟号"));
    SbtFind = new QToolButton(Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    SbtFind->setText(QStringLiteral("查询"));
    strip->addWidget(Label1);
    strip->addWidget(Editcode);
    strip->addWidget(SbtFind);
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
    bottom->addWidget(new QLabel(QStringLiteral("条"), Panel3));

    // Header clicks reach DBGrid1TitleClick, which sorts by the clicked column.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(SbtFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { SbtFindClick(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    // After the base's delete (connected first): the count follows the list.
    connect(BtDelete, &QToolButton::clicked, this, [this] { ShowCount(); });
    // Enter in the quick-search box presses SbtFind through the event filter.
    Editcode->installEventFilter(this);
    resize(900, 560);
}

void TFrmBookData::InitForm() {
    TMDIBaseData::InitForm();
    // Without a layout the list opens no data and no count is shown.
    if (!LayoutFound()) {
        return;
    }
    // Guarded, so a failed open still reaches ShowCount, which then shows 0 for a closed list.
    RunGuarded([this] { SetData(shop::OpenBookList(conn())); });
    ShowCount();
    ReportFile = QStringLiteral("BookData.rmf");
    HelpTopic = QStringLiteral("tszl.htm");
}

void TFrmBookData::ShowCount() {
    EditQty->setText(QString::number(ADOqData.isOpen() ? ADOqData.recordCount() : 0));
}

bool TFrmBookData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Editcode && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent*>(event))) {
        SbtFind->click();
        return true;
    }
    return TMDIBaseData::eventFilter(watched, event);
}

void TFrmBookData::SbtFindClick() {
    // The quick search sends the text untrimmed.
    SetData(shop::SearchBooks(conn(), Editcode->text().toStdString()));
    ShowCount();
}

void TFrmBookData::BtFindClick() {
    TFrmBookCond dialog(this);
    // Ask gives no condition when the dialog is cancelled, and the list then stays as it was.
    if (const auto condition = dialog.Ask()) {
        SetData(shop::FilterBooks(conn(), *condition));
    }
    ShowCount();
}

void TFrmBookData::DBGrid1TitleClick(int column) {
    // A closed list or a column index outside the model's columns does nothing.
    if (!ADOqData.isOpen() || column < 0 || size_t(column) >= DataModel->columns().size()) {
        return;
    }
    // The cursor is taken from the grid before sorting and the grid's selection is set from the
    // cursor afterwards, so the row chosen before the click is still selected.
    syncCursorFromGrid();
    ADOqData.sort(DataModel->columns()[size_t(column)].field.toStdString());
    DataModel->refresh();
    selectCursorRow();
}

void TFrmBookData::BtAddClick() {
    syncCursorFromGrid(); // an export or a report may have left the cursor elsewhere
    // The current code is kept, so that after a cancelled add the list lands back on the disc it
    // showed before.
    QString code = CurrentCode();
    // Mode 1 is an add: OpenEditData then reads no existing row.
    const QString saved = RunBookEdit(this, 1);
    if (!saved.isEmpty()) {
        code = saved;
    }
    RequeryData();
    LocateCode(code);
    ShowCount();
}

void TFrmBookData::BtEditClick() {
    if (!ADOqData.isOpen() || ADOqData.isEmpty()) {
        return;
    }
    syncCursorFromGrid();
    QString code = CurrentCode();
    // With no key field configured, the disc is found by its Code column.
    const QString saved = RunBookEdit(this, 2, KeyField.isEmpty() ? QStringLiteral("Code") : KeyField, code);
    if (!saved.isEmpty()) {
        code = saved;
    }
    RequeryData();
    LocateCode(code);
    ShowCount();
}

// The dialog -----------------------------------------------------------------------------------

TFrmBookDataEdit::TFrmBookDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmBookDataEdit"));
    setWindowTitle(QStringLiteral("光碟信息"));
    EditCode = textBox(Panel1, "EditCode", "Code");
    EditName = textBox(Panel1, "EditName", "Name");
    EditSet = textBox(Panel1, "EditSet", "CodeSet");
    EditISBN = textBox(Panel1, "EditISBN", "BookIsbn");
    EditSCode = textBox(Panel1, "EditSCode", "Scode");
    CmbPosi = positionBox(Panel1);
    EditSort = textBox(Panel1, "EditSort", "SortCode");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    EditSorts = textBox(Panel1, "EditSorts", "SortCodes");
    SpeedButton2 = MakePickButton(Panel1, "SpeedButton2");
    EditActor = textBox(Panel1, "EditActor", "Actor");
    DBEdit1 = textBox(Panel1, "DBEdit1", "Director");
    EditPublisher = textBox(Panel1, "EditPublisher", "Publisher");
    SpeedButton3 = MakePickButton(Panel1, "SpeedButton3");
    EditQty = textBox(Panel1, "EditQty", "Quantity");
    EditPrice = textBox(Panel1, "EditPrice", "InPrice");
    EditAvePrice = textBox(Panel1, "EditAvePrice", "OutPrice");
    DBNumberEditEh2 = textBox(Panel1, "DBNumberEditEh2", "RentPrice");
    // The four number boxes share alignment and a 20-character cap.
    for (QLineEdit* number : {EditQty, EditPrice, EditAvePrice, DBNumberEditEh2}) {
        number->setAlignment(Qt::AlignRight);
        number->setMaxLength(20); // what is longer is no number in range anyway
    }
    DBMemo1 = new QPlainTextEdit(Panel1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // Tab leaves the synopsis instead of inserting a tab character.
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(64);
    LimitText(DBMemo1, shop::BookTextWidth("Remarks"), QStringLiteral("简介"));
    // The borrow count is display only: it takes no focus and has no Bind, and only LoadOthers
    // fills it.
    DBEdit6 = new QLineEdit(Panel1);
    DBEdit6->setObjectName(QStringLiteral("DBEdit6"));
    DBEdit6->setReadOnly(true);
    DBEdit6->setFocusPolicy(Qt::NoFocus);
    DBEdit6->setAlignment(Qt::AlignRight);
    // Painted in the panel's colour as read-only.
    ShowReadOnly(DBEdit6, true);
    ChkCopy = new QCheckBox(QStringLiteral("新增时是否复制上一条信息"), Panel1);
    ChkCopy->setObjectName(QStringLiteral("ChkCopy"));

    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);
    const auto pair = [&](int row, int col, const char* text, QWidget* w) {
        grid->addWidget(label(Panel1, text), row, col);
        grid->addWidget(w, row, col + 1);
    };
    pair(0, 0, "光碟编号:", EditCode);
    pair(0, 2, "光碟名称:", EditName);
    pair(1, 0, "集号:", EditSet);
    pair(1, 2, "ISBN号:", EditISBN);
    pair(2, 0, "索碟号:", EditSCode);
    pair(2, 2, "架位:", CmbPosi);
    grid->addWidget(label(Panel1, "光碟大类:"), 3, 0);
    grid->addLayout(withButton(EditSort, SpeedButton1), 3, 1);
    grid->addWidget(label(Panel1, "光碟小类:"), 3, 2);
    grid->addLayout(withButton(EditSorts, SpeedButton2), 3, 3);
    pair(4, 0, "主要演员:", EditActor);
    pair(4, 2, "导演:", DBEdit1);
    grid->addWidget(label(Panel1, "发行公司:"), 5, 0);
    grid->addLayout(withButton(EditPublisher, SpeedButton3), 5, 1);
    pair(5, 2, "库存数量:", EditQty);
    pair(6, 0, "进价:", EditPrice);
    pair(6, 2, "销价:", EditAvePrice);
    pair(7, 0, "租价:", DBNumberEditEh2);
    pair(7, 2, "借阅次数:", DBEdit6);
    grid->addWidget(label(Panel1, "简  介:"), 8, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 8, 1, 1, 3);
    grid->addWidget(ChkCopy, 9, 0, 1, 4);

    // Each widget is chained to the next, giving 19 links for the 20 widgets, from the disc code
    // through to 取消退出.
    QWidget* order[] = {EditCode,      EditName, EditSet,   EditISBN,     EditSCode,
                        CmbPosi,       EditSort, EditSorts, EditActor,    DBEdit1,
                        EditPublisher, EditQty,  EditPrice, EditAvePrice, DBNumberEditEh2,
                        DBMemo1,       ChkCopy,  BtSaveAdd, BtSaveExit,   BtCancelExit};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // Position, synopsis and borrow count have no Bind here; LoadOthers and SaveRecord handle
    // them.
    Bind(EditCode, QStringLiteral("Code"), BindKind::Text);
    Bind(EditName, QStringLiteral("Name"), BindKind::Text);
    Bind(EditSet, QStringLiteral("CodeSet"), BindKind::Text);
    Bind(EditISBN, QStringLiteral("BookIsbn"), BindKind::Text);
    Bind(EditSCode, QStringLiteral("Scode"), BindKind::Text);
    Bind(EditSort, QStringLiteral("SortCode"), BindKind::Text);
    Bind(EditSorts, QStringLiteral("SortCodes"), BindKind::Text);
    Bind(EditActor, QStringLiteral("Actor"), BindKind::Text);
    Bind(DBEdit1, QStringLiteral("Director"), BindKind::Text);
    Bind(EditPublisher, QStringLiteral("Publisher"), BindKind::Text);
    Bind(EditQty, QStringLiteral("Quantity"), BindKind::Integer);
    Bind(EditPrice, QStringLiteral("InPrice"), BindKind::Decimal);
    Bind(EditAvePrice, QStringLiteral("OutPrice"), BindKind::Decimal);
    Bind(DBNumberEditEh2, QStringLiteral("RentPrice"), BindKind::Decimal);

    // EditCode is watched for focus changes, the three code boxes for F5, and the synopsis for
    // Enter.
    for (QWidget* w :
         {static_cast<QWidget*>(EditCode), static_cast<QWidget*>(EditSort), static_cast<QWidget*>(EditSorts),
          static_cast<QWidget*>(EditPublisher), static_cast<QWidget*>(DBMemo1)}) {
        w->installEventFilter(this);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
}

shop::Dataset TFrmBookDataEdit::OpenEditData() {
    // Only the disc being changed is read, however large the catalogue.
    return shop::OpenBookEdit(conn(), EditMode == 1 ? std::nullopt : std::optional(KeyValue.toStdString()));
}

void TFrmBookDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    if (!AdoqEdit.isOpen() || AdoqEdit.isEmpty()) { // the disc has gone: the dialog closes again
        return;
    }
    // The position list is filled before LoadOthers, because filling keeps the box's earlier text
    // and LoadOthers then sets the record's position over it.
    RunGuarded([this] { fillPositions(CmbPosi); });
    LoadOthers();
    // Stock quantity can be typed only when adding a disc.
    SetQuantityEditable(EditMode == 1);
    EditCode->setFocus();
}

void TFrmBookDataEdit::LoadOthers() {
    CmbPosi->setEditText(QString::fromStdString(AdoqEdit.field("BookPosi").asText()));
    DBMemo1->setPlainText(QString::fromStdString(AdoqEdit.field("Remarks").asText()));
    const shop::Field times = AdoqEdit.field("Times");
    // A null borrow count shows an empty box rather than 0.
    DBEdit6->setText(times.isNull() ? QString() : QString::number(times.asInt()));
}

void TFrmBookDataEdit::SetQuantityEditable(bool editable) {
    EditQty->setReadOnly(!editable);
    EditQty->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    ShowReadOnly(EditQty, !editable);
}

bool TFrmBookDataEdit::eventFilter(QObject* watched, QEvent* event) {
    // The code held on entry is kept, so a code found taken can be put back.
    if (watched == EditCode && event->type() == QEvent::FocusIn) {
        EditCodeEnter();
    }
    if (watched == EditCode && event->type() == QEvent::FocusOut) {
        // Only the operator leaving the box checks it: not the dialog losing activation (a message,
        // closing after a save), nor a click on a button (the saves check the code themselves, and
        // a message here would swallow the click).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // The save and cancel buttons are left out because the saves check the code themselves.
        const bool toButton = next == BtCancelExit || next == BtSaveExit || next == BtSaveAdd;
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toButton) {
            EditCodeExit();
        }
    }
    // A plain F5 in a code box presses that box's picker button and is consumed.
    if (isF5(event)) {
        if (watched == EditSort) {
            SpeedButton1->click();
            return true;
        }
        if (watched == EditSorts) {
            SpeedButton2->click();
            return true;
        }
        if (watched == EditPublisher) {
            SpeedButton3->click();
            return true;
        }
    }
    // Enter in the synopsis is consumed here, so no line break is inserted.
    if (watched == DBMemo1 && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent*>(event))) {
        // No line breaks in a synopsis: Enter goes on to 保存增加.
        BtSaveAdd->setFocus();
        return true;
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmBookDataEdit::EditCodeEnter() {
    m_oldCode = EditCode->text();
}

void TFrmBookDataEdit::EditCodeExit() {
    // Nothing is checked when no record is open or the code box is blank.
    if (!AdoqEdit.isOpen() || EditCode->text().trimmed().isEmpty()) {
        return;
    }
    RunGuarded([this] {
        // The code is checked together with the record's RowId value.
        const shop::RuleCheck check = shop::BookRules::CheckCode(conn(), EditCode->text().toStdString(),
                                                                 AdoqEdit.field("RowId").value());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // A new disc starts its code again; a changed one gets back the code it had.
            EditCode->setText(EditMode == 1 ? QString() : m_oldCode);
        }
    });
}

void TFrmBookDataEdit::SaveRefused(const shop::Error& error) {
    // A taken code is handled as in EditCodeExit: blank for a new disc, the old code for a changed
    // one, with the focus back on the box.
    if (error.message == shop::BookRules::CodeTaken) {
        EditCode->setText(EditMode == 1 ? QString() : m_oldCode);
        EditCode->setFocus();
    } else if (error.message == shop::BookRules::Required) {
        (EditCode->text().trimmed().isEmpty() ? EditCode : EditName)->setFocus();
    }
}

bool TFrmBookDataEdit::CheckNumbers() {
    const auto refuse = [](QLineEdit* box, const std::string& message) {
        ShowInfo(QString::fromStdString(message));
        box->setFocus();
        box->selectAll();
        return false;
    };
    // The quantity is checked only when it can be typed (adding) and is not blank; blank prices
    // are skipped as well.
    if (!EditQty->isReadOnly() && !EditQty->text().trimmed().isEmpty()) {
        if (auto n = shop::ParseQuantity(EditQty->text().toStdString(), "库存数量"); !n) {
            return refuse(EditQty, n.error().message);
        }
    }
    const std::pair<QLineEdit*, const char*> prices[] = {
        {EditPrice, "进价"}, {EditAvePrice, "销价"}, {DBNumberEditEh2, "租价"}};
    // The first box that fails stops the check and gets the focus with its text selected; the
    // boxes after it are not looked at.
    for (const auto& [box, title] : prices) {
        if (box->text().trimmed().isEmpty()) {
            continue;
        }
        if (auto m = shop::ParseLinePrice(box->text().toStdString(), title); !m) {
            return refuse(box, m.error().message);
        }
    }
    return true;
}

bool TFrmBookDataEdit::SaveRecord() {
    if (!AdoqEdit.isOpen() || !CheckNumbers()) {
        return false;
    }
    // Position and synopsis are written into the row before the base save, because no Bind carries
    // them.
    AdoqEdit.setField("BookPosi", CmbPosi->currentText().trimmed().toStdString());
    AdoqEdit.setField("Remarks", DBMemo1->toPlainText().toStdString());
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // SavedCode is set only after a successful save, from the stored row's Code.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    return true;
}

void TFrmBookDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    // After a save a fresh row is appended, and as a new disc its quantity can be typed again.
    AppendNew();
    SetQuantityEditable(true);
    // With 复制 ticked, the disc just saved is copied into the new row and the bound boxes reloaded;
    // LoadOthers then shows its position and synopsis too.
    if (ChkCopy->isChecked()) {
        RunGuarded([this] {
            if (shop::CopyBookInto(conn(), SavedCode.toStdString(), AdoqEdit)) {
                LoadControls();
            }
        });
    }
    LoadOthers();
    EditCode->setFocus();
}

void TFrmBookDataEdit::SpeedButton1Click() {
    pickInto<TFrmFindBookSort>(this, EditSort);
}

void TFrmBookDataEdit::SpeedButton2Click() {
    pickInto<TFrmFindBookSorts>(this, EditSorts);
}

void TFrmBookDataEdit::SpeedButton3Click() {
    pickInto<TFrmFindPublish>(this, EditPublisher);
}

// The dialog runs modally; the result is SavedCode as it stands on closing, so after several 保存增加
// it is the code saved last.
QString RunBookEdit(QWidget* parent, int editMode, const QString& keyField, const QString& keyValue) {
    TFrmBookDataEdit dialog(parent);
    dialog.EditMode = editMode;
    dialog.KeyField = keyField;
    dialog.KeyValue = keyValue;
    dialog.exec();
    return dialog.SavedCode;
}

// The filter ------------------------------------------------------------------------------------

TFrmBookCond::TFrmBookCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmBookCond"));
    EditCode = textBox(Panel1, "EditCode", "Code");
    EditName = textBox(Panel1, "EditName", "Name");
    EditScode = textBox(Panel1, "EditScode", "Scode");
    EditPublisher = textBox(Panel1, "EditPublisher", "Publisher");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    EditISBN = textBox(Panel1, "EditISBN", "BookIsbn");
    EditSort = textBox(Panel1, "EditSort", "SortCode");
    SbtSort = MakePickButton(Panel1, "SbtSort");
    EditSorts = textBox(Panel1, "EditSorts", "SortCodes");
    SbtSorts = MakePickButton(Panel1, "SbtSorts");
    CmbPosi = positionBox(Panel1);
    // The quantity filter starts at "0", i.e. 数量>=0.
    EditQty = new QLineEdit(QStringLiteral("0"), Panel1);
    EditQty->setObjectName(QStringLiteral("EditQty"));
    EditQty->setAlignment(Qt::AlignRight);
    EditQty->setMaxLength(20);

    auto* grid = new QGridLayout(Panel1);
    grid->setColumnMinimumWidth(1, 200);
    int row = 0;
    // Each call fills the next grid row; the cast is made only when a button is given, and every
    // caller that passes one passes a line edit.
    const auto line = [&](const char* text, QWidget* w, QToolButton* button = nullptr) {
        grid->addWidget(label(Panel1, text), row, 0);
        if (button) {
            grid->addLayout(withButton(static_cast<QLineEdit*>(w), button), row, 1);
        } else {
            grid->addWidget(w, row, 1);
        }
        ++row;
    };
    line("光碟编号：", EditCode);
    line("光碟名称：", EditName);
    line("索碟号：", EditScode);
    line("发行公司：", EditPublisher, SpeedButton1);
    line("ISBN号：", EditISBN);
    line("大类：", EditSort, SbtSort);
    line("小类：", EditSorts, SbtSorts);
    line("架位：", CmbPosi);
    line("数量>=", EditQty);

    for (QLineEdit* box : {EditSort, EditSorts, EditPublisher}) {
        box->installEventFilter(this);
    }
    connect(SbtSort, &QToolButton::clicked, this, [this] { SbtSortClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SbtSorts, &QToolButton::clicked, this, [this] { SbtSortsClick(); });
}

void TFrmBookCond::InitForm() {
    TFrmBaseCond::InitForm();
    // The list of positions is loaded under a guard, so a failed query still lets the dialog open.
    RunGuarded([this] { fillPositions(CmbPosi); });
    EditCode->setFocus();
}

void TFrmBookCond::SbtSortClick() {
    pickInto<TFrmFindBookSort>(this, EditSort);
}

void TFrmBookCond::SpeedButton1Click() {
    pickInto<TFrmFindPublish>(this, EditPublisher);
}

void TFrmBookCond::SbtSortsClick() {
    pickInto<TFrmFindBookSorts>(this, EditSorts);
}

shop::Result<shop::Condition> TFrmBookCond::BuildCondition() {
    shop::BookFilter f;
    // All filter texts go to BookCondition untrimmed.
    f.code = EditCode->text().toStdString();
    f.name = EditName->text().toStdString();
    f.scode = EditScode->text().toStdString();
    f.publisher = EditPublisher->text().toStdString();
    f.isbn = EditISBN->text().toStdString();
    f.sort = EditSort->text().toStdString();
    f.sorts = EditSorts->text().toStdString();
    f.posi = CmbPosi->currentText().toStdString();
    f.quantity = EditQty->text().toStdString();
    auto condition = shop::BookCondition(f);
    // When the condition is refused, the quantity box gets the focus with its text selected, and
    // the error is still returned to the caller.
    if (!condition) {
        EditQty->setFocus();
        EditQty->selectAll();
    }
    return condition;
}

bool TFrmBookCond::eventFilter(QObject* watched, QEvent* event) {
    // A plain F5 in the sort, sub-sort or publisher box presses its picker button and is consumed.
    if (isF5(event)) {
        if (watched == EditSort) {
            SbtSort->click();
            return true;
        }
        if (watched == EditSorts) {
            SbtSorts->click();
            return true;
        }
        if (watched == EditPublisher) {
            SpeedButton1->click();
            return true;
        }
    }
    return TFrmBaseCond::eventFilter(watched, event);
}

} // namespace shop::ui
