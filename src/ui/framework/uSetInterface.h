#pragma once

#include "data/Dataset.h"
#include "uBase.h"
#include "uDatasetModel.h"

class QPushButton;
class QTableView;

namespace shop::ui {

// The layout dialog: titles, shown flag, widths and order of one grid layout.
class TFrmSetInterface : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmSetInterface(const QString& tableCode, QWidget* parent = nullptr);
    void InitForm() override;

    QTableView* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();

private:
    QString m_tableCode;
    shop::Dataset m_rows;
    TDatasetModel* m_model;
};

// Shows the layout dialog for a layout; true when the operator confirmed. Closing it any other
// way than 确定 or 取消 answers as the previous use of the dialog did.
bool EditLayout(const QString& tableCode, QWidget* parent = nullptr);
// The save-layout command: the grid's shown columns, in screen order, give their layout rows their
// widths and positions (from 1). An engine error is shown; nothing is stored then.
void SaveGridLayout(const QTableView* grid, const TDatasetModel& model, const QString& tableCode);
// Puts moved columns back in their model order, before a grid is built again.
void ResetColumnOrder(QTableView* grid);

} // namespace shop::ui
