/*
 * Provides the grid-layout dialog plus two helpers that save a live grid's layout and restore its
 * column order. The dialog loads a table's layout rows into an editable model in InitForm, not in
 * the constructor, and stores them back when confirmed. The two button handlers record the outcome
 * in a file-scope flag, which EditLayout returns once the modal run ends.
 */
#include "uSetInterface.h"

#include "data/Layouts.h"
#include "uDMData.h"
#include "uFunction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace shop::ui {

namespace {
// This flag is shared by every dialog instance and is not reset when a dialog opens; only the two
// button handlers write it.
bool g_lastResult = false;
}

TFrmSetInterface::TFrmSetInterface(const QString& tableCode, QWidget* parent)
    : TFrmBase(parent), m_tableCode(tableCode), m_model(new TDatasetModel(this)) {
    setObjectName(QStringLiteral("FrmSetInterface"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(420, 420);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        // With auto-default off, pressing Enter while editing a grid cell does not trigger either
        // button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFrmSetInterface::InitForm() {
    TFrmBase::InitForm();
    setWindowTitle(QStringLiteral("界面设置"));
    RunGuarded([this] {
        m_rows = shop::OpenLayoutRows(DMData->ADOConnection1(), m_tableCode.toStdString());
        m_model->setDataset(&m_rows);
        m_model->setEditable(true);
        // The later three entries add flags and an editor kind: a check box for IsVisible, and
        // integer editors for width and order.
        m_model->setColumns({
            {QStringLiteral("ColumnsName"), QStringLiteral("列名"), 140},
            {QStringLiteral("IsVisible"), QStringLiteral("显示否"), 60, true, false,
             GridColumn::Kind::CheckBox},
            {QStringLiteral("ColumnsLength"), QStringLiteral("列宽"), 70, true, false,
             GridColumn::Kind::Integer},
            {QStringLiteral("TableOrder"), QStringLiteral("列序"), 70, true, false,
             GridColumn::Kind::Integer},
        });
        ApplyGridColumns(DBGrid1, *m_model);
        // Only select the first row when there is one; index(0, 0) on an empty model is invalid.
        if (m_model->rowCount() > 0) {
            DBGrid1->setCurrentIndex(m_model->index(0, 0));
        }
    });
    DBGrid1->setFocus();
}

void TFrmSetInterface::BitBtn1Click() {
    // The rows are edited in place through the model, so m_rows already holds the operator's
    // changes; on failure the dialog stays open.
    const auto saved = shop::SaveLayoutRows(DMData->ADOConnection1(), m_rows);
    if (!saved) {
        // Nothing was stored; the changes stay in the grid.
        ShowError(QString::fromStdString(saved.error().display()));
        return;
    }
    g_lastResult = true;
    done(QDialog::Accepted);
}

void TFrmSetInterface::BitBtn2Click() {
    g_lastResult = false;
    done(QDialog::Rejected);
}

// The value from exec() is ignored in favour of the shared flag.
bool EditLayout(const QString& tableCode, QWidget* parent) {
    TFrmSetInterface dialog(tableCode, parent);
    dialog.exec();
    return g_lastResult;
}

void SaveGridLayout(const QTableView* grid, const TDatasetModel& model, const QString& tableCode) {
    std::vector<std::pair<std::string, int>> screen;
    const QHeaderView* header = grid->horizontalHeader();
    // Walk visual positions so the entries come out in screen order, and map each one back to its
    // logical model column. Example: if logical column 2 is dragged to the front, visual 0 gives
    // logical 2, which is stored first.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Skipping hidden columns and any header section past the model's columns means positions
        // count only stored columns.
        if (grid->isColumnHidden(logical) || size_t(logical) >= model.columns().size()) {
            continue;
        }
        screen.emplace_back(model.columns()[size_t(logical)].field.toStdString(), grid->columnWidth(logical));
    }
    if (const auto saved = shop::SaveLayout(DMData->ADOConnection1(), tableCode.toStdString(), screen);
        !saved) {
        ShowError(QString::fromStdString(saved.error().display()));
    }
}

void ResetColumnOrder(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    // Moving each logical section to its own position, in rising order, leaves the earlier
    // positions settled. Example: the visual order 2,0,1 becomes 0,2,1 after logical 0 moves, then
    // 0,1,2 after logical 1 moves.
    for (int logical = 0; logical < header->count(); ++logical) {
        header->moveSection(header->visualIndex(logical), logical);
    }
}

} // namespace shop::ui
