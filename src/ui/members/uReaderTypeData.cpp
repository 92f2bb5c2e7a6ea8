/*
 * Lists the member levels and edits one at a time in a modal dialog. The list window opens its
 * rows once its layout is found and shows IsLimit as yes/no and Rebate as a factor. Its add and
 * edit buttons pass mode 1 or 2 with RunReaderTypeEdit to EditThenLocate. The dialog ties each
 * control to a field of AdoqEdit and checks a new name when the operator leaves the name box. On a
 * refused save it sends the operator back to that box. Every successful save stores the record's
 * Code, which RunReaderTypeEdit hands back to its caller.
 */
#include "uReaderTypeData.h"

#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "members/ReaderTypes.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace shop::ui {

// The list ----------------------------------------------------------------------------------

TFrmReaderTypeData::TFrmReaderTypeData(QWidget* parent) : TMDIBaseData(parent) {
    setObjectName(QStringLiteral("FrmReaderTypeData"));
    setWindowTitle(QStringLiteral("会员级别"));
    LbCaption->setText(QStringLiteral("会员级别"));
    // The list has no filter panel here, and no find or print button.
    Panel1->setVisible(false);
    BtFind->setVisible(false);
    BtPrint->setVisible(false);
    resize(600, 420);
}

void TFrmReaderTypeData::InitForm() {
    TMDIBaseData::InitForm();
    // Without the layout the form returns before opening any rows, and ReportFile and HelpTopic
    // stay unset.
    if (!LayoutFound()) {
        return;
    }
    RunGuarded([this] { SetData(shop::OpenReaderTypeList(DMData->ADOConnection1())); });
    ReportFile = QStringLiteral("ReadertypeData.rmf");
    HelpTopic = QStringLiteral("tszl.htm");
}

GridColumn::Kind TFrmReaderTypeData::ColumnKind(const QString& field) const {
    // The match ignores case, so "islimit" is also shown as yes/no; every other field is Plain.
    if (field.compare(QStringLiteral("IsLimit"), Qt::CaseInsensitive) == 0) {
        return GridColumn::Kind::YesNo;
    }
    if (field.compare(QStringLiteral("Rebate"), Qt::CaseInsensitive) == 0) {
        return GridColumn::Kind::Factor; // 0.875 is not 0.88
    }
    return GridColumn::Kind::Plain;
}

void TFrmReaderTypeData::BtAddClick() {
    // Mode 1 is the one the dialog's InitForm treats as a new level; any other mode edits.
    EditThenLocate(1, RunReaderTypeEdit);
}

void TFrmReaderTypeData::BtEditClick() {
    EditThenLocate(2, RunReaderTypeEdit);
}

// The dialog -----------------------------------------------------------------------------------

TFrmReaderTypeDataEdit::TFrmReaderTypeDataEdit(QWidget* parent) : TFrmBaseDataEdit(parent) {
    setObjectName(QStringLiteral("FrmReaderTypeDataEdit"));
    setWindowTitle(QStringLiteral("会员级别"));
    auto* grid = new QGridLayout(Panel1);
    grid->setHorizontalSpacing(10);
    EditCode = new QLineEdit(Panel1);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->setMaxLength(20);
    EditName = new QLineEdit(Panel1);
    EditName->setObjectName(QStringLiteral("EditName"));
    // EditName takes whole numbers from -32768 to 32767 and is bound to CeQty below, not to a name
    // field.
    EditName->setValidator(new QIntValidator(-32768, 32767, EditName));
    DBNumberEditEh1 = new QLineEdit(Panel1);
    DBNumberEditEh1->setObjectName(QStringLiteral("DBNumberEditEh1"));
    // Rebate accepts 0 to 1000000 with up to 4 decimals; StandardNotation refuses exponent forms
    // such as 1e3.
    auto* rebate = new QDoubleValidator(0, 1000000, 4, DBNumberEditEh1);
    rebate->setNotation(QDoubleValidator::StandardNotation);
    DBNumberEditEh1->setValidator(rebate);
    Chklimit = new QCheckBox(QStringLiteral("限制天数"), Panel1);
    Chklimit->setObjectName(QStringLiteral("Chklimit"));
    DBNumberEditEh2 = new QLineEdit(Panel1);
    DBNumberEditEh2->setObjectName(QStringLiteral("DBNumberEditEh2"));
    // DayQty takes 0 to 32767, so a negative day count cannot be typed.
    DBNumberEditEh2->setValidator(new QIntValidator(0, 32767, DBNumberEditEh2));
    grid->addWidget(new QLabel(QStringLiteral("级别名称:"), Panel1), 0, 0);
    // Rows 0 to 2 span columns 1 and 2; row 3 puts the checkbox in column 0, the day count in
    // column 1 and its unit label in column 2.
    grid->addWidget(EditCode, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("租数超过:"), Panel1), 1, 0);
    grid->addWidget(EditName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("租价折扣:"), Panel1), 2, 0);
    grid->addWidget(DBNumberEditEh1, 2, 1, 1, 2);
    grid->addWidget(Chklimit, 3, 0);
    grid->addWidget(DBNumberEditEh2, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("天"), Panel1), 3, 2);
    setTabOrder(EditCode, EditName);
    setTabOrder(EditName, DBNumberEditEh1);
    setTabOrder(DBNumberEditEh1, Chklimit);
    setTabOrder(Chklimit, DBNumberEditEh2);
    // Control names and field names differ; these five calls are the only place that says which
    // control holds which field and how its text is read.
    Bind(EditCode, QStringLiteral("Code"), BindKind::Text);
    Bind(EditName, QStringLiteral("CeQty"), BindKind::Integer);
    Bind(DBNumberEditEh1, QStringLiteral("Rebate"), BindKind::Decimal);
    Bind(Chklimit, QStringLiteral("IsLimit"), BindKind::Check);
    Bind(DBNumberEditEh2, QStringLiteral("DayQty"), BindKind::Integer);
    // The filter lets eventFilter see the operator leave the name box and run the name check then,
    // before any save.
    EditCode->installEventFilter(this);
}

shop::Dataset TFrmReaderTypeDataEdit::OpenEditData() {
    // The dataset the base dialog edits comes from the shared connection.
    return shop::OpenReaderTypeEdit(DMData->ADOConnection1());
}

void TFrmReaderTypeDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    // If the edit data did not open, the controls stay as the base left them and no focus is set.
    if (!AdoqEdit.isOpen()) {
        return;
    }
    if (EditMode == 1) {
        // IsLimit is set in the record before LoadControls, so the checkbox starts unchecked;
        // loading first would show the old value.
        AdoqEdit.setField("IsLimit", false);
        LoadControls();
        EditCode->setReadOnly(false);
        EditCode->setFocus();
    } else {
        // A level's name is its key: it stays as saved.
        EditCode->setReadOnly(true);
        // The name box is read-only here, so focus starts on the next box.
        EditName->setFocus();
    }
}

bool TFrmReaderTypeDataEdit::eventFilter(QObject* watched, QEvent* event) {
    // The check runs only when the operator leaves the box, and the event still goes on to the
    // base filter, so it is never swallowed here.
    if (watched == EditCode && LeftByOperator(event)) {
        EditCodeExit();
    }
    return TFrmBaseDataEdit::eventFilter(watched, event);
}

void TFrmReaderTypeDataEdit::EditCodeExit() {
    // Only a new level with a non-blank name is checked; a blank name is left for the save to
    // refuse.
    if (EditMode != 1 || EditCode->text().trimmed().isEmpty()) {
        return;
    }
    RunGuarded([this] {
        // The trimmed text is checked, so "  Gold " is checked as "Gold".
        const shop::RuleCheck check = shop::ReaderTypeRules::CheckNewName(
            DMData->ADOConnection1(), EditCode->text().trimmed().toStdString());
        if (!check) {
            ShowInfo(QString::fromStdString(check.error().message));
            // A refused name is cleared so the operator types another in the same box.
            EditCode->clear();
        }
    });
}

void TFrmReaderTypeDataEdit::SaveRefused(const shop::Error& error) {
    // A new level is refused only for its name (missing or taken), and a save by its shortcut never
    // left the box: the operator goes back there to type another, as after leaving the box.
    if (EditMode != 1) {
        return;
    }
    // Only a taken name is cleared, matched by its message text; for a missing name the box is
    // already blank, and focus returns to it in both cases.
    if (error.message == shop::ReaderTypeRules::NameTaken) {
        EditCode->clear();
    }
    EditCode->setFocus();
}

bool TFrmReaderTypeDataEdit::SaveRecord() {
    // A failed save leaves SavedCode as it was.
    if (!TFrmBaseDataEdit::SaveRecord()) {
        return false;
    }
    // Read back from the record after the save; after several 保存并新增 saves, the last one is what
    // RunReaderTypeEdit returns.
    SavedCode = QString::fromStdString(AdoqEdit.field("Code").asText());
    return true;
}

void TFrmReaderTypeDataEdit::BtSaveAddClick() {
    if (!SaveRecord()) {
        return;
    }
    // After a successful save this repeats InitForm's new-level setup on a fresh record: IsLimit
    // false, controls reloaded, name box editable and focused.
    AppendNew();
    AdoqEdit.setField("IsLimit", false);
    LoadControls();
    EditCode->setReadOnly(false);
    EditCode->setFocus();
}

QString RunReaderTypeEdit(QWidget* parent, int editMode, const QString& keyField, const QString& keyValue) {
    TFrmReaderTypeDataEdit dialog(parent);
    // The mode and key are set before exec shows the dialog; SavedCode stays empty unless a save
    // succeeded.
    dialog.EditMode = editMode;
    dialog.KeyField = keyField;
    dialog.KeyValue = keyValue;
    dialog.exec();
    return dialog.SavedCode;
}

} // namespace shop::ui
