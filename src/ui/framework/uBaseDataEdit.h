#pragma once

#include "data/Dataset.h"
#include "uBase.h"

#include <vector>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace shop::ui {

// The base of the dialogs that add or change one master-data row. The row is saved inside a
// transaction after the descendant's checks; closing discards whatever was not saved.
class TFrmBaseDataEdit : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBaseDataEdit(QWidget* parent = nullptr);

    int EditMode = 1; // 1 add, 2 edit
    QString KeyField;
    QString KeyValue;
    // The key of the row saved last, for the caller to re-select.
    QString SavedCode;
    shop::Dataset AdoqEdit;

    void InitForm() override;
    // The descendant's input checks, each showing its own message; false refuses the save.
    virtual bool Validate() { return true; }
    // Saves the row; true when it was saved.
    virtual bool SaveRecord();
    virtual void BtSaveAddClick();
    void BtSaveExitClick();

    QFrame* Panel1;
    QPushButton* BtSaveAdd;
    QPushButton* BtSaveExit;
    QPushButton* BtCancelExit;

protected:
    // The edit cursor over the table, and the table and key rows are written back to.
    virtual shop::Dataset OpenEditData() = 0;
    virtual QString BaseTable() const = 0;
    virtual QString DefaultKeyField() const { return QStringLiteral("Code"); }
    QString WriteKey() const { return KeyField.isEmpty() ? DefaultKeyField() : KeyField; }

    // Controls bound to fields: they show the row and are written into it before a save.
    enum class BindKind { Text, Integer, Decimal, Check };
    void Bind(QWidget* control, const QString& field, BindKind kind);
    void LoadControls();
    // False (with a message, focus on the box) when a number box does not hold a number.
    bool StoreControls();
    // Starts a new row in add mode.
    void AppendNew();
    bool FormKeyDown(QKeyEvent* event) override;

private:
    struct Binding {
        QWidget* control;
        QString field;
        BindKind kind;
    };
    std::vector<Binding> m_bindings;
};

} // namespace shop::ui
