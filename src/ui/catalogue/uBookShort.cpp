/*
 * Builds the three windows of the missing-disc register: the list window with its quick search and
 * clear button, the entry dialog for one entry, and the filter dialog behind the list's full
 * search. The list fills itself from a Condition, which comes either from the quick search or from
 * the filter dialog. It opens the entry dialog through RunBookShortEdit, mode 1 to add and 2 to
 * edit, and gets back the code saved last for EditThenLocate. The entry dialog leaves most boxes
 * to the base's bindings but loads and saves the date and remarks itself. It checks the number
 * boxes before the base's save and, when a save is refused, moves focus to the box the refusal is
 * about. Picker buttons, and the pick key in some boxes, open category or publisher pickers that
 * write the chosen code back into their box.
 */
#include "uBookShort.h"

#include "catalogue/uFindBookSort.h"
#include "data/Bounds.h"
#include "framework/uAdapters.h"
#include "framework/uDMData.h"
#include "framework/uFindCode.h"
#include "framework/uFunction.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <iterator>

namespace shop::ui {

namespace {

// Opens a picker; a picked code goes into the box, and the focus goes back there either way.
template <class Picker> void PickInto(QWidget* parent, QLineEdit* box) {
    Picker picker(parent);
    picker.exec();
    // An empty SelCode means nothing was picked, so the box keeps what it held.
    if (!picker.SelCode.isEmpty()) {
        box->setText(picker.SelCode);
    }
    box->setFocus();
}

QLineEdit* MakeBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A box with its picker button beside it, as one cell of a form.
QWidget* WithPicker(QWidget* parent, QLineEdit* box, QToolButton* button) {
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    // Zero margins keep the box in line with boxes placed straight in the grid; stretch 1 gives
    // the box all spare width while the button keeps its own size.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(box, 1);
    row->addWidget(button);
    return cell;
}

// Selecting the whole text after focusing lets the operator type straight over the refused value.
void Refuse(QLineEdit* box, const QString& message) {
    ShowInfo(message);
    box->setFocus();
    box->selectAll();
}

} // namespace

// The list ----------------------------------------------------------------------------------

TFrmBookShortData::TFrmBookShortData(QWidget* parent) : TMDIBaseData(parent) {
    setObjectName(QStringLiteral("FrmBookShortData"));
    setWindowTitle(QStringLiteral("缺碟管理"));
    LbCaption->setText(QStringLiteral("缺碟管理"));
    // The cast relies on the base having given Panel1 a QHBoxLayout; the search strip is appended
    // after whatever the base put there.
    auto* strip = static_cast<QHBoxLayout*>(Panel1->layout());
    Label1 = new QLabel(QStringLiteral("登记编号/名称:"), Panel1);
    Editcode = MakeBox(Panel1, "Editcode");
    Editcode->setMinimumWidth(200);
    SbtFind = new QPushButton(QStringLiteral("查询"), Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    BtClear = new QPushButton(QStringLiteral("清除已购"), Panel1);
    BtClear->setObjectName(QStringLiteral("BtClear"));
    // With autoDefault off, neither button becomes the default button that Enter would press;
    // Enter in Editcode reaches SbtFind only through eventFilter.
    for (QPushButton* b : {SbtFind, BtClear}) {
        b->setAutoDefault(false);
    }
    strip->addWidget(Label1);
    strip->addWidget(Editcode);
    strip->addWidget(SbtFind);
    strip->addWidget(BtClear);
    strip->addStretch();
    // The & before F makes Alt+F the shortcut of the base's full-search button.
    BtFind->setText(QStringLiteral(" 查询(&F)"));
    Editcode->installEventFilter(this);
    connect(SbtFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { SbtFindClick(); }); });
    connect(BtClear, &QPushButton::clicked, this, [this] { BtClearClick(); });
}

void TFrmBookShortData::InitForm() {
    TMDIBaseData::InitForm();
    // Without a layout the form stops here: no list is opened, and ReportFile and HelpTopic stay
    // unset.
    if (!LayoutFound()) {
        return;
    }
    RunGuarded([this] { ShowList(shop::Condition()); });
    ReportFile = QStringLiteral("BookShortData.rmf");
    HelpTopic = QStringLiteral("tszl.htm");
}

void TFrmBookShortData::ShowList(const shop::Condition& condition) {
    SetData(shop::OpenBookShortList(DMData->ADOConnection1(), condition));
}

bool TFrmBookShortData::eventFilter(QObject* watched, QEvent* event) {
    // Enter in Editcode is consumed and turned into a click, so the quick search runs through the
    // same guarded path as the button; every other event goes to the base.
    if (watched == Editcode && event->type() == QEvent::KeyPress &&
        IsEnterKey(static_cast<QKeyEvent*>(event))) {
        SbtFind->click();
        return true;
    }
    return TMDIBaseData::eventFilter(watched, event);
}

void TFrmBookShortData::SbtFindClick() {
    // The result holds either a Condition or an error; on an error the message is shown, the text
    // is selected, and the list stays as it was.
    const auto condition = shop::BookShortQuickSearch(Editcode->text().toStdString());
    if (!condition) {
        Refuse(Editcode, QString::fromStdString(condition.error().message));
        return;
    }
    ShowList(*condition);
}

void TFrmBookShortData::BtFindClick() {
    TFrmBookShortCond dialog(this);
    // When Ask gives no condition, the list is not reloaded.
    if (const auto condition = dialog.Ask()) {
        ShowList(*condition);
    }
}

void TFrmBookShortData::BtClearClick() {
    // Only a failure is reported; a success shows no message.
    if (const auto cleared = shop::ClearBoughtShorts(DMData->ADOConnection1()); !cleared) {
        ShowInfo(QString::fromStdString(cleared.error().message));
    }
}

void TFrmBookShortData::BtAddClick() {
    // Mode 1 opens the entry dialog for a new entry and mode 2 for the current one; the code it
    // hands back goes to EditThenLocate.
    EditThenLocate(1, RunBookShortEdit);
}

void TFrmBookShortData::BtEditClick() {
    EditThenLocate(2, RunBookShortEdit);
}

// The dialog -----------------------------------------------------------------------------------

TFrmBookShortDataEdit::TFrmBookShortDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmBookShortDataEdit"));
    setWindowTitle(QStringLiteral("缺碟信息"));
    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(10);
    EditCode = MakeBox(Panel1, "EditCode");
    DBEdit3 = MakeBox(Panel1, "DBEdit3");
    EditName = MakeBox(Panel1, "EditName");
    EditSort = MakeBox(Panel1, "EditSort");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("选择光碟大类"));
    EditSorts = MakeBox(Panel1, "EditSorts");
    SpeedButton2 = MakePickButton(Panel1, "SpeedButton2");
    SpeedButton2->setToolTip(QStringLiteral("选择光碟小类"));
    EditPublisher = MakeBox(Panel1, "EditPublisher");
    SpeedButton3 = MakePickButton(Panel1, "SpeedButton3");
    SpeedButton3->setToolTip(QStringLiteral("选择出版社"));
    DBEdit1 = MakeBox(Panel1, "DBEdit1");
    DBEdit2 = MakeBox(Panel1, "DBEdit2");
    DTPRegDate = new QDateEdit(Panel1);
    DTPRegDate->setObjectName(QStringLiteral("DTPRegDate"));
    DTPRegDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPRegDate->setCalendarPopup(true);
    EditPrice = MakeBox(Panel1, "EditPrice");
    DBNumberEditEh1 = MakeBox(Panel1, "DBNumberEditEh1");
    DBNumberEditEh2 = MakeBox(Panel1, "DBNumberEditEh2");
    // The three number boxes are right-aligned, as figures are.
    for (QLineEdit* box : {EditPrice, DBNumberEditEh1, DBNumberEditEh2}) {
        box->setAlignment(Qt::AlignRight);
    }
    DBMemo1 = new QPlainTextEdit(Panel1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // With tabChangesFocus set, Tab leaves the memo instead of typing a tab character.
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(60);

    // The disc on the left, the wanted and bought copies on the right, the remarks below.
    const std::pair<const char*, QWidget*> left[] = {
        {"登记编号:", EditCode},
        {"ISBN号:", DBEdit3},
        {"光碟名称:", EditName},
        {"光碟大类:", WithPicker(Panel1, EditSort, SpeedButton1)},
        {"光碟小类:", WithPicker(Panel1, EditSorts, SpeedButton2)},
        {"出版社:", WithPicker(Panel1, EditPublisher, SpeedButton3)},
        {"主要演员:", DBEdit1},
        {"导演:", DBEdit2},
    };
    const std::pair<const char*, QWidget*> right[] = {
        {"登记日期:", DTPRegDate},
        {"光碟价格:", EditPrice},
        {"登记数量:", DBNumberEditEh1},
        {"已购数量:", DBNumberEditEh2},
    };
    int row = 0;
    for (const auto& [label, control] : left) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), Panel1), row, 0);
        grid->addWidget(control, row++, 1);
    }
    // The right column starts again at row 0, so its four rows sit beside the first four rows of
    // the left column.
    row = 0;
    for (const auto& [label, control] : right) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), Panel1), row, 2);
        grid->addWidget(control, row++, 3);
    }
    // The left column fills rows 0 to 7, so row 8 is the first free one; the memo spans columns 1
    // to 3 so that it also reaches under the right pair.
    grid->addWidget(new QLabel(QStringLiteral("备  注:"), Panel1), 8, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 8, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 130);

    // The explicit chain runs down the left column, then the right, then the memo and the three
    // buttons. Without it, the boxes moved into picker cells would take their place from the cell.
    QWidget* order[] = {EditCode,        DBEdit3,         EditName, EditSort,   EditSorts,
                        EditPublisher,   DBEdit1,         DBEdit2,  DTPRegDate, EditPrice,
                        DBNumberEditEh1, DBNumberEditEh2, DBMemo1};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    setTabOrder(DBMemo1, BtSaveAdd);
    setTabOrder(BtSaveAdd, BtSaveExit);
    setTabOrder(BtSaveExit, BtCancelExit);

    // Bind ties each box to a column of AdoqEdit with a kind that fixes how the text is read. The
    // date and the remarks are left unbound and are handled by LoadExtra and SaveRecord.
    Bind(EditCode, QStringLiteral("Code"), BindKind::Text);
    Bind(DBEdit3, QStringLiteral("BookIsbn"), BindKind::Text);
    Bind(EditName, QStringLiteral("Name"), BindKind::Text);
    Bind(EditSort, QStringLiteral("Sortcode"), BindKind::Text);
    Bind(EditSorts, QStringLiteral("SortCodes"), BindKind::Text);
    Bind(EditPublisher, QStringLiteral("Publisher"), BindKind::Text);
    Bind(DBEdit1, QStringLiteral("Actor"), BindKind::Text);
    Bind(DBEdit2, QStringLiteral("Director"), BindKind::Text);
    Bind(EditPrice, QStringLiteral("BookPrice"), BindKind::Decimal);
    Bind(DBNumberEditEh1, QStringLiteral("RegQty"), BindKind::Integer);
    Bind(DBNumberEditEh2, QStringLiteral("BeBuy"), BindKind::Integer);

    // EditCode is watched for the operator leaving it, EditSort and EditPublisher for the pick
    // key, and DBMemo1 for Enter; EditSorts is not watched, so its picker opens only from its
    // button.
    for (QWidget* w : {static_cast<QWidget*>(EditCode), static_cast<QWidget*>(EditSort),
                       static_cast<QWidget*>(EditPublisher), static_cast<QWidget*>(DBMemo1)}) {
        w->installEventFilter(this);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
}

shop::Dataset TFrmBookShortDataEdit::OpenEditData() {
    return shop::OpenBookShortEdit(DMData->ADOConnection1());
}

void TFrmBookShortDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    if (!AdoqEdit.isOpen()) {
        return;
    }
    // Mode 1 starts a new entry; any other mode works on the record the base opened.
    if (EditMode == 1) {
        StartNew();
    } else {
        // The number is the entry's key: it stays as saved.
        LoadExtra();
        EditCode->setReadOnly(true);
        EditName->setFocus();
    }
}

void TFrmBookShortDataEdit::LoadExtra() {
    const std::optional<shop::Date> date = AdoqEdit.field("RegDate").asDate();
    // An entry without a date shows the business date, and keeps having none unless it is changed.
    m_dateWasEmpty = !date;
    // value_or falls back to the session's SysDate, so the date box always shows a date even when
    // the column is null.
    DTPRegDate->setDate(ToQDate(date.value_or(DMData->session().SysDate)));
    DBMemo1->setPlainText(QString::fromStdString(AdoqEdit.field("Remarks").asText()));
}

void TFrmBookShortDataEdit::StartNew() {
    // Setting RegDate before LoadExtra means a new entry reads back a date, so m_dateWasEmpty is
    // false and SaveRecord writes the date.
    AdoqEdit.setField("RegDate", DMData->session().SysDate);
    LoadExtra();
    // Lifts the read-only state that edit mode sets, since Save-and-add from an edited entry leads
    // into a new one.
    EditCode->setReadOnly(false);
    EditCode->setFocus();
}

bool TFrmBookShortDataEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only the operator leaving the box checks it; the saves check the number themselves.
    if (watched == EditCode && event->type() == QEvent::FocusOut) {
        if (LeftByOperator(event)) {
            EditCodeExit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Enter leaves the memo for BtSaveAdd; Enter with a modifier reaches the memo
        // and makes a line break.
        if (watched == DBMemo1 && IsEnterKey(key) && key->modifiers() == Qt::NoModifier) {
            BtSaveAdd->setFocus();
            return true;
        }
        // The pick key opens the box's own picker and is consumed, so no key text reaches the box.
        if (IsPickKey(key) && watched == EditSort) {
            SpeedButton1Click();
            return true;
        }
        if (IsPickKey(key) && watched == EditPublisher) {
            SpeedButton3Click();
            return true;
        }
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmBookShortDataEdit::EditCodeExit() {
    // Only a new entry with a non-blank number is checked: an edited entry keeps its key, and a
    // blank box is left to the save's required-field refusal.
    if (EditMode != 1 || EditCode->text().trimmed().isEmpty()) {
        return;
    }
    RunGuarded([this] {
        const shop::RuleCheck check =
            shop::BookShortRules::CheckNewCode(DMData->ADOConnection1(), EditCode->text().toStdString());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // Any failed check clears the number so another is typed; focus is not moved and stays
            // wherever the operator went.
            EditCode->clear();
        }
    });
}

void TFrmBookShortDataEdit::SpeedButton1Click() {
    PickInto<TFrmFindBookSort>(this, EditSort);
}

void TFrmBookShortDataEdit::SpeedButton2Click() {
    PickInto<TFrmFindBookSorts>(this, EditSorts);
}

void TFrmBookShortDataEdit::SpeedButton3Click() {
    PickInto<TFrmFindPublish>(this, EditPublisher);
}

bool TFrmBookShortDataEdit::CheckNumbers() {
    // A blank box is skipped, so an empty price or quantity passes this check.
    const auto empty = [](QLineEdit* box) { return box->text().trimmed().isEmpty(); };
    if (!empty(EditPrice)) {
        if (const auto price = shop::ParseLinePrice(EditPrice->text().toStdString(), "光碟价格"); !price) {
            Refuse(EditPrice, QString::fromStdString(price.error().message));
            return false;
        }
    }
    const std::pair<QLineEdit*, const char*> quantities[] = {{DBNumberEditEh1, "登记数量"},
                                                             {DBNumberEditEh2, "已购数量"}};
    // The boxes are checked in screen order; the first bad one gets the focus and the rest are not
    // checked.
    for (const auto& [box, title] : quantities) {
        if (empty(box)) {
            continue;
        }
        if (const auto n = shop::ParseQuantity(box->text().toStdString(), title); !n) {
            Refuse(box, QString::fromStdString(n.error().message));
            return false;
        }
    }
    return true;
}

bool TFrmBookShortDataEdit::SaveRecord() {
    if (!AdoqEdit.isOpen() || !CheckNumbers()) {
        return false;
    }
    // The date is written unless the entry had none and still shows the business date, so an empty
    // date stays empty. For example, with RegDate null and the date box left at SysDate nothing is
    // written; if the operator picks another day, that day is written.
    const shop::Date date = FromQDate(DTPRegDate->date());
    if (!m_dateWasEmpty || date != DMData->session().SysDate) {
        AdoqEdit.setField("RegDate", date);
    }
    const QString remarks = DBMemo1->toPlainText();
    // Remarks are written when the memo has text, or when the column held a value, so that
    // clearing it stores an empty string; an empty memo over a null column leaves the column null.
    if (!remarks.isEmpty() || !AdoqEdit.field("Remarks").isNull()) {
        AdoqEdit.setField("Remarks", remarks.toStdString());
    }
    // If the base save fails, SavedCode and m_dateWasEmpty keep their old values.
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // SavedCode is what RunBookShortEdit returns; each later save in the same dialog overwrites
    // it.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    // From here on, a further save from this dialog writes the shown date whatever it is.
    m_dateWasEmpty = false;
    return true;
}

void TFrmBookShortDataEdit::SaveRefused(const shop::Error& error) {
    // The operator goes on at the box the refusal is about.
    if (error.message == shop::BookShortRules::CodeTaken) {
        EditCode->clear();
        EditCode->setFocus();
        return;
    }
    // For the required-fields refusal, focus goes to EditCode if it is blank, otherwise to
    // EditName.
    if (error.message == shop::BookShortRules::CodeAndNameRequired) {
        (EditCode->text().trimmed().isEmpty() ? EditCode : EditName)->setFocus();
        return;
    }
    const std::pair<QLineEdit*, std::string_view> texts[] = {
        {EditCode, "Code"},       {DBEdit3, "BookIsbn"},        {EditName, "Name"}, {EditSort, "Sortcode"},
        {EditSorts, "SortCodes"}, {EditPublisher, "Publisher"}, {DBEdit1, "Actor"}, {DBEdit2, "Director"},
    };
    // Any other refusal is traced back by checking each text box's trimmed text against its
    // column's limit, in screen order; the first box that fails takes focus, and a refusal that
    // matches none moves no focus.
    for (const auto& [box, column] : texts) {
        for (const shop::BookShortText& t : shop::BookShortTexts) {
            if (t.column == column &&
                !shop::CheckTextLength(box->text().trimmed().toStdString(), t.title, t.maxChars)) {
                box->setFocus();
                return;
            }
        }
    }
}

void TFrmBookShortDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    // AppendNew gives the base a new record; StartNew then dates it, reloads the date and memo,
    // and reopens the number for typing.
    AppendNew();
    StartNew();
}

QString RunBookShortEdit(QWidget* parent, int editMode, const QString& keyField, const QString& keyValue) {
    TFrmBookShortDataEdit dialog(parent);
    // Mode and key are set before exec shows the dialog. SavedCode is read after the dialog
    // closes, so a Save-and-add followed by Cancel still returns the code saved.
    dialog.EditMode = editMode;
    dialog.KeyField = keyField;
    dialog.KeyValue = keyValue;
    dialog.exec();
    return dialog.SavedCode;
}

// The filter ---------------------------------------------------------------------------------

TFrmBookShortCond::TFrmBookShortCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmBookShortCond"));
    auto* grid = new QGridLayout(Panel1);
    EditCode = MakeBox(Panel1, "EditCode");
    EditName = MakeBox(Panel1, "EditName");
    EditSorts = MakeBox(Panel1, "EditSorts");
    SpeedButton1 = MakePickButton(Panel1, "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("选择光碟小类"));
    EditPublisher = MakeBox(Panel1, "EditPublisher");
    EditISBN = MakeBox(Panel1, "EditISBN");
    EditSort = MakeBox(Panel1, "EditSort");
    SbtSort = MakePickButton(Panel1, "SbtSort");
    SbtSort->setToolTip(QStringLiteral("选择光碟大类"));
    EditDirctor = MakeBox(Panel1, "EditDirctor");
    EditActor = MakeBox(Panel1, "EditActor");
    const std::pair<const char*, QWidget*> rows[] = {
        {"登记编号：", EditCode},
        {"名称：", EditName},
        {"小类：", WithPicker(Panel1, EditSorts, SpeedButton1)},
        {"发行公司：", EditPublisher},
        {"ISBN号：", EditISBN},
        {"大类：", WithPicker(Panel1, EditSort, SbtSort)},
        {"导演：", EditDirctor},
        {"演员：", EditActor},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), Panel1), row, 0);
        grid->addWidget(control, row++, 1);
    }
    grid->setColumnMinimumWidth(1, 220);
    // The boxes beside a picker button were moved into a cell of their own: the order is set again.
    QWidget* order[] = {EditCode, EditName,    EditSorts, EditPublisher, EditISBN,
                        EditSort, EditDirctor, EditActor, BtConfirm,     BtCancel};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SbtSort, &QToolButton::clicked, this, [this] { SbtSortClick(); });
}

void TFrmBookShortCond::InitForm() {
    TFrmBaseCond::InitForm();
    EditCode->setFocus();
}

void TFrmBookShortCond::SbtSortClick() {
    PickInto<TFrmFindBookSort>(this, EditSort);
}

void TFrmBookShortCond::SpeedButton1Click() {
    PickInto<TFrmFindBookSorts>(this, EditSorts);
}

bool TFrmBookShortCond::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditSort && event->type() == QEvent::KeyPress &&
        IsPickKey(static_cast<QKeyEvent*>(event))) {
        SbtSortClick();
        return true;
    }
    return TFrmBaseCond::eventFilter(watched, event);
}

shop::Result<shop::Condition> TFrmBookShortCond::BuildCondition() {
    const auto text = [](const QLineEdit* box) { return box->text().toStdString(); };
    // The raw, untrimmed text of every box goes into one BookShortCondition call, and its result,
    // either a condition or an error, is returned unchanged.
    const auto condition = shop::BookShortCondition({
        .code = text(EditCode),
        .name = text(EditName),
        .sortCodes = text(EditSorts),
        .publisher = text(EditPublisher),
        .isbn = text(EditISBN),
        .sortCode = text(EditSort),
        .director = text(EditDirctor),
        .actor = text(EditActor),
    });
    return condition;
}

} // namespace shop::ui
