#pragma once

#include "data/Dataset.h"
#include "uBase.h"

#include <vector>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace shop {
class RecordRules;
struct Error;
} // namespace shop

namespace shop::ui {

// The base of the dialogs that add or change one master-data row. The row is saved by core under
// the table's rules; closing discards whatever was not saved.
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
    // The rules of the edited table: what may be saved and what a save does besides.
    virtual shop::RecordRules& Rules() = 0;
    // Checks only the window can make on what was typed, each showing its own message; false
    // refuses the save. The table's rules are checked by the save itself.
    virtual bool Validate() { return true; }
    // Saves the row; true when it was saved. A refusal or a failure is shown and the dialog stays
    // as it was.
    virtual bool SaveRecord();
    virtual void BtSaveAddClick();
    void BtSaveExitClick();

    QFrame* Panel1;
    QPushButton* BtSaveAdd;
    QPushButton* BtSaveExit;
    QPushButton* BtCancelExit;

protected:
    // The edit cursor over the table.
    virtual shop::Dataset OpenEditData() = 0;
    // After the save was refused or failed and its message shown: where the operator goes on.
    virtual void SaveRefused(const shop::Error&) {}

    // Controls bound to fields: they show the row and are written into it before a save.
    enum class BindKind { Text, Integer, Decimal, Check };
    void Bind(QWidget* control, const QString& field, BindKind kind);
    void LoadControls();
    // False (with a message, focus on the box) when a number box does not hold a number.
    bool StoreControls();
    // Starts a new row in add mode.
    void AppendNew();
    // Whether a focus-out is the operator leaving a box for another field. The dialog losing
    // activation (closing after a save, another window coming up) is not, nor is a click on one
    // of the buttons: a box's check would find the row just saved a repeat, or swallow the click.
    bool LeftForAnotherField(const QEvent* focusOut) const;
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
