/*
 * The shop settings dialog, on two tabs. The first tab holds the shop's name and contact lines;
 * the second holds the overdue warning, the rent rule with its two rent amounts, the negative
 * stock switch and the receipt gap and indent. InitForm reads one ShopParameters row into m_row
 * and copies it into the widgets. BtSaveClick starts from a copy of m_row, overwrites the fields
 * the widgets hold, checks the four number boxes in screen order and saves only when all four
 * pass. The helpers edit and between build the boxes and the text, box, text rows.
 */
#include "uParameter.h"

#include "data/Bounds.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "uAdminDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shop::ui {

namespace {

// A width above zero marks a number box, which gets that fixed width and right-aligned text; width
// 0 leaves a plain stretching text box.
QLineEdit* edit(QWidget* parent, const char* name, int width = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0) {
        e->setFixedWidth(width);
        e->setAlignment(Qt::AlignRight);
    }
    return e;
}

// A number box between its two texts: "按每天计算租金，租金" [1.2345] "元/天。"
QHBoxLayout* between(QWidget* lead, QLineEdit* box, const QString& tail, QWidget* parent) {
    auto* row = new QHBoxLayout();
    row->addWidget(lead);
    row->addWidget(box);
    row->addWidget(new QLabel(tail, parent));
    // The trailing stretch packs the row to the left, so the box stays next to its texts.
    row->addStretch();
    return row;
}

} // namespace

TFrmParameter::TFrmParameter(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmParameter"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* basic = new QWidget(PageControl1);
    auto* form = new QFormLayout(basic);
    form->setContentsMargins(16, 16, 16, 16);
    DBEdit1 = edit(basic, "DBEdit1");
    DBEdit6 = edit(basic, "DBEdit6");
    DBEdit2 = edit(basic, "DBEdit2");
    DBEdit8 = edit(basic, "DBEdit8");
    DBEdit7 = edit(basic, "DBEdit7");
    // DBEdit1's minimum width widens the form, since the five boxes share its field column.
    DBEdit1->setMinimumWidth(320);
    form->addRow(QStringLiteral("名称:"), DBEdit1);
    form->addRow(QStringLiteral("电话:"), DBEdit6);
    form->addRow(QStringLiteral("传真:"), DBEdit2);
    form->addRow(QStringLiteral("地址:"), DBEdit8);
    form->addRow(QStringLiteral("备注:"), DBEdit7);
    PageControl1->addTab(basic, QStringLiteral("基本设置"));

    auto* other = new QWidget(PageControl1);
    auto* column = new QVBoxLayout(other);
    column->setContentsMargins(16, 12, 16, 12);
    DBCheckBox2 = new QCheckBox(QStringLiteral("逾期不还警告提示"), other);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    column->addWidget(DBCheckBox2);
    auto* rent = new QGroupBox(QStringLiteral("租金设定"), other);
    auto* rentRows = new QVBoxLayout(rent);
    // The three radio buttons share the group box as parent, so Qt's auto-exclusive radio buttons
    // let only one rule be checked at a time.
    Rbt1 = new QRadioButton(QStringLiteral("按每碟计算租金，租金"), rent);
    Rbt1->setObjectName(QStringLiteral("Rbt1"));
    Rbt2 = new QRadioButton(QStringLiteral("按每天计算租金，租金"), rent);
    Rbt2->setObjectName(QStringLiteral("Rbt2"));
    Rbt3 = new QRadioButton(QStringLiteral("按碟片中的租价计算租金。"), rent);
    Rbt3->setObjectName(QStringLiteral("Rbt3"));
    DBNumberEditEh1 = edit(rent, "DBNumberEditEh1", 90);
    DBNumberEditEh2 = edit(rent, "DBNumberEditEh2", 90);
    // Rbt1 and Rbt2 lead their rows, so each rent box stands right after its rule; Rbt3 has no
    // box.
    rentRows->addLayout(between(Rbt1, DBNumberEditEh1, QStringLiteral("元/碟。"), rent));
    rentRows->addLayout(between(Rbt2, DBNumberEditEh2, QStringLiteral("元/天。"), rent));
    rentRows->addWidget(Rbt3);
    column->addWidget(rent);
    ChkStock = new QCheckBox(QStringLiteral("是否允许负库存"), other);
    ChkStock->setObjectName(QStringLiteral("ChkStock"));
    column->addWidget(ChkStock);
    auto* receipt = new QGroupBox(QStringLiteral("打印小票"), other);
    auto* receiptRow = new QHBoxLayout(receipt);
    DBNumberEditEh3 = edit(receipt, "DBNumberEditEh3", 50);
    DBNumberEditEh4 = edit(receipt, "DBNumberEditEh4", 50);
    receiptRow->addLayout(between(new QLabel(QStringLiteral("小票间距:"), receipt), DBNumberEditEh3,
                                  QStringLiteral("行"), receipt));
    receiptRow->addLayout(between(new QLabel(QStringLiteral("左空格:"), receipt), DBNumberEditEh4,
                                  QStringLiteral("个"), receipt));
    column->addWidget(receipt);
    column->addStretch();
    PageControl1->addTab(other, QStringLiteral("其他设置"));
    main->addWidget(PageControl1);

    main->addLayout(MakeButtonRow(
        this, {{&BtSave, "BtSave", QStringLiteral("确认")}, {&BtClose, "BtClose", QStringLiteral("取消")}}));
    // Each rent box follows its rule, as the operator reads the rows.
    QWidget* order[] = {
        DBEdit1,         DBEdit6, DBEdit2,         DBEdit8, DBEdit7,  DBCheckBox2,     Rbt1,
        DBNumberEditEh1, Rbt2,    DBNumberEditEh2, Rbt3,    ChkStock, DBNumberEditEh3, DBNumberEditEh4,
        BtSave,          BtClose};
    // Chains each widget to the next: 16 entries give 15 setTabOrder calls, ending at BtClose.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    connect(BtSave, &QPushButton::clicked, this, [this] { BtSaveClick(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmParameter::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("系统设置"));
    // If the read throws, m_row keeps the values it had before the call, and the lines below show
    // those.
    RunGuarded([this] { m_row = shop::ReadShopParameters(DMData->ADOConnection1()); });
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    DBEdit1->setText(text(m_row.corpName));
    DBEdit6->setText(text(m_row.tel));
    DBEdit2->setText(text(m_row.fax));
    DBEdit8->setText(text(m_row.addr));
    DBEdit7->setText(text(m_row.remarks));
    DBCheckBox2->setChecked(m_row.ifExcced);
    (m_row.rentType == 0 ? Rbt1 : m_row.rentType == 1 ? Rbt2 : Rbt3)->setChecked(true);
    // Rents keep every decimal they have (four at most), at least two.
    DBNumberEditEh1->setText(text(m_row.pianRent.toTrimmedString(2)));
    DBNumberEditEh2->setText(text(m_row.tianRent.toTrimmedString(2)));
    ChkStock->setChecked(m_row.ifcheck);
    // Receipt gap and indent are whole numbers and are shown in plain decimal.
    DBNumberEditEh3->setText(QString::number(m_row.rowQty));
    DBNumberEditEh4->setText(QString::number(m_row.lspcQty));
    // Each opening starts on the first tab with the focus in the name box.
    PageControl1->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void TFrmParameter::BtSaveClick() {
    // Copying m_row keeps every field this dialog has no widget for at the value that was read.
    shop::ShopParameters p = m_row;
    p.corpName = DBEdit1->text().toStdString();
    p.tel = DBEdit6->text().toStdString();
    p.fax = DBEdit2->text().toStdString();
    p.addr = DBEdit8->text().toStdString();
    p.remarks = DBEdit7->text().toStdString();
    p.ifExcced = DBCheckBox2->isChecked();
    // The reverse of InitForm's choice: Rbt1 gives 0, Rbt2 gives 1, anything else gives 2. On
    // loading, any rentType other than 0 or 1 checks Rbt3.
    p.rentType = Rbt1->isChecked() ? 0 : Rbt2->isChecked() ? 1 : 2;
    p.ifcheck = ChkStock->isChecked();
    // Each number box says what it takes and keeps the focus when it is refused.
    auto refused = [this](QLineEdit* box, const shop::Error& error) {
        ShowInfo(QString::fromStdString(error.message));
        PageControl1->setCurrentIndex(1);
        box->setFocus();
        box->selectAll();
    };
    // Checks run in screen order and stop at the first refused box, so a later bad box is only
    // reported after the earlier ones pass. ParseWholeNumber also takes an upper bound,
    // MaxReceiptGap or MaxReceiptIndent.
    const auto pian = shop::ParseLinePrice(DBNumberEditEh1->text().toStdString(), shop::PianRentTitle);
    if (!pian) {
        return refused(DBNumberEditEh1, pian.error());
    }
    const auto tian = shop::ParseLinePrice(DBNumberEditEh2->text().toStdString(), shop::TianRentTitle);
    if (!tian) {
        return refused(DBNumberEditEh2, tian.error());
    }
    const auto rows =
        shop::ParseWholeNumber(DBNumberEditEh3->text().toStdString(), shop::RowQtyTitle, shop::MaxReceiptGap);
    if (!rows) {
        return refused(DBNumberEditEh3, rows.error());
    }
    const auto blanks = shop::ParseWholeNumber(DBNumberEditEh4->text().toStdString(), shop::LspcQtyTitle,
                                               shop::MaxReceiptIndent);
    if (!blanks) {
        return refused(DBNumberEditEh4, blanks.error());
    }
    // Parsed values go into p only after all four checks have passed.
    p.pianRent = *pian;
    p.tianRent = *tian;
    p.rowQty = int(*rows);
    p.lspcQty = int(*blanks);
    // Done shows any failure; the dialog is accepted only when the save went through, and
    // otherwise stays open with the typed values.
    if (Done(shop::SaveShopParameters(DMData->ADOConnection1(), p, DMData->session()))) {
        accept();
    }
}

// Enter is handled first; other keys fall through to the base form.
bool TFrmParameter::FormKeyDown(QKeyEvent* event) {
    return EnterPressesOrMovesOn(this, event) || TFrmBase::FormKeyDown(event);
}

void ShowParameter(QWidget* parent) {
    TFrmParameter dialog(parent);
    dialog.exec();
}

} // namespace shop::ui
