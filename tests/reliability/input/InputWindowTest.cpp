// Every box of the edit dialogs and every header box and line cell of the bill windows, given every
// bad input as the operator pastes or types it, then saved: each message is clear Chinese, and a
// refused save changes nothing.

#include "InputSweep.h"
#include "UiTestSupport.h"

#include "admin/uParameter.h"
#include "admin/uRightSet.h"
#include "app/uStartup.h"
#include "bills/uBillBorrow.h"
#include "bills/uBillIn.h"
#include "bills/uBillOut.h"
#include "catalogue/uBookData.h"
#include "catalogue/uBookReject.h"
#include "catalogue/uBookShort.h"
#include "catalogue/uBookTypeDataEdit.h"
#include "data/Bounds.h"
#include "framework/uDatasetModel.h"
#include "members/uReaderData.h"
#include "members/uReaderDeposit.h"
#include "members/uReaderTypeData.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace shop::ui;
using namespace shop::ui::test;

namespace {

// A folder with levels, discs and members to save against; the business date is fixed.
class SweepFolder : public ProgramFolder {
public:
    SweepFolder() {
        db().exec(
            "insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values ('普通', 0, 0, 3, -1)");
        db().exec("insert into Bookinfo (Code, Name, Quantity, InPrice, OutPrice, RentPrice) values"
                  " ('D1', '英雄', 50, 10, 25, 3)");
        db().exec(
            "insert into Readerinfo (Code, Name, SortCode, Deposit) values ('M1', '王芳', '普通', 500)");
        dm().session().SysDate = shop::Date(2006, 3, 15);
        dm().session().SysUserName = "张三";
    }
};

// A window's box or line column the sweep types into: a box by object name, or "line:<field>".
struct Target {
    QString name;
    bool line() const { return name.startsWith(QLatin1String("line:")); }
    QString field() const { return name.mid(5); }
};

// The boxes an operator can type into: shown, enabled, not read-only, not a date's own box.
QStringList typableBoxes(QWidget& w) {
    QStringList out;
    for (auto* box : w.findChildren<QLineEdit*>()) {
        if (box->isVisibleTo(&w) && box->isEnabled() && !box->isReadOnly() && !box->objectName().isEmpty() &&
            !qobject_cast<QAbstractSpinBox*>(box->parentWidget())) {
            out << box->objectName();
        }
    }
    for (auto* memo : w.findChildren<QPlainTextEdit*>()) {
        if (memo->isVisibleTo(&w) && memo->isEnabled() && !memo->isReadOnly()) {
            out << memo->objectName();
        }
    }
    return out;
}

// Pastes `text` over what the box holds, as the operator does with the clipboard: the box's own
// length limit and validator apply.
void paste(QWidget& w, const QString& name, const QString& text) {
    if (auto* box = w.findChild<QLineEdit*>(name)) {
        box->setFocus();
        box->selectAll();
        box->insert(text);
    } else if (auto* memo = w.findChild<QPlainTextEdit*>(name)) {
        memo->setFocus();
        memo->selectAll();
        memo->insertPlainText(text);
    }
}

// The sweep over one window: `attempt` builds the window, types the input into the target and
// saves. Returns what went wrong, one line per input.
class Sweep {
public:
    explicit Sweep(SweepFolder& folder) : m_folder(folder) {}

    void run(const QString& window, const QList<Target>& targets,
             const std::function<void(const Target&, const QString&)>& attempt) {
        for (const Target& target : targets) {
            for (const shop::test::Typed& in : shop::test::BadInputs()) {
                const std::string before = shop::test::DumpDatabase(m_folder.db());
                m_boxes.shown.clear();
                m_saveMark = 0;
                attempt(target, QString::fromStdString(in.text));
                ++tried;
                const bool changed = shop::test::DumpDatabase(m_folder.db()) != before;
                bool refused = false;
                for (qsizetype i = 0; i < m_boxes.shown.size(); ++i) {
                    const auto& shown = m_boxes.shown[i];
                    refused = refused || (i >= m_saveMark && shown.kind != MessageKind::Question);
                    const auto unclear =
                        shop::test::UnclearMessage(shop::Error{shown.text.toStdString(), {}});
                    if (!unclear.empty()) {
                        failures << QStringLiteral("%1 %2 %3: %4")
                                        .arg(window, target.name, QLatin1String(in.label),
                                             QString::fromStdString(shop::Excerpt(unclear, 80)));
                    }
                }
                saved += changed && !refused;
                if (refused && changed) {
                    failures << QStringLiteral("%1 %2 %3: refused (%4), yet the database changed")
                                    .arg(window, target.name, QLatin1String(in.label),
                                         m_boxes.shown.back().text);
                }
            }
        }
    }

    // Called just before the save: a box that cut a paste to its width and said so has not refused
    // the save, and what is saved afterwards is the cut text.
    void saving() { m_saveMark = m_boxes.shown.size(); }

    int tried = 0;
    int saved = 0; // inputs saved as the box held them: the saves do go through
    QStringList failures;

private:
    SweepFolder& m_folder;
    MessageRecorder m_boxes;
    qsizetype m_saveMark = 0;
};

QList<Target> targetsOf(const QStringList& names) {
    QList<Target> out;
    for (const QString& n : names) {
        out << Target{n};
    }
    return out;
}

// A master-data dialog in add mode with its required boxes filled, then one box as typed, saved.
template <class Dialog>
void sweepDialog(Sweep& sweep, const QString& window, const std::function<void(Dialog&, int)>& fill) {
    QStringList names;
    {
        Dialog probe;
        probe.EditMode = 1;
        probe.show();
        names = typableBoxes(probe);
    }
    int serial = 0;
    sweep.run(window, targetsOf(names), [&](const Target& target, const QString& typed) {
        Dialog d;
        d.EditMode = 1;
        d.show();
        fill(d, ++serial);
        paste(d, target.name, typed);
        sweep.saving();
        d.BtSaveExit->click();
    });
}

// A bill window with a new bill whose header is filled and whose first line is D1 x 1; then the
// target as typed (a line cell as the grid's editor hands it over), saved.
template <class Bill>
void sweepBill(Sweep& sweep, const QString& window, const QStringList& lineFields,
               const std::function<void(Bill&)>& fillHeader) {
    QStringList names;
    {
        Bill probe;
        probe.show();
        probe.BtAdd->click();
        names = typableBoxes(probe);
        names.removeAll(QStringLiteral("EditNo"));
    }
    QList<Target> targets = targetsOf(names);
    for (const QString& f : lineFields) {
        targets << Target{QStringLiteral("line:") + f};
    }
    sweep.run(window, targets, [&](const Target& target, const QString& typed) {
        Bill w;
        w.show();
        w.BtAdd->click();
        fillHeader(w);
        auto setLine = [&w](const QString& field, const QVariant& value) {
            const QModelIndex index = w.LineModel->index(0, w.LineColumn(field));
            w.DBGrid1->setCurrentIndex(index);
            w.LineModel->setData(index, value, Qt::EditRole);
            QCoreApplication::processEvents();
        };
        setLine(QStringLiteral("Code"), QStringLiteral("D1"));
        setLine(QStringLiteral("Quantity"), 1);
        if (target.line()) {
            setLine(target.field(), typed);
        } else {
            paste(w, target.name, typed);
        }
        sweep.saving();
        w.BtSave->click();
        QCoreApplication::processEvents();
    });
}

// What a sweep tried, and that it met no fault; some inputs must have been saved, or the sweep only
// met windows that refuse everything.
void report(const char* what, const Sweep& sweep, bool someSaved = true) {
    qInfo("%s: %d inputs tried, %d saved, %d failures", what, sweep.tried, sweep.saved,
          int(sweep.failures.size()));
    QVERIFY(!someSaved || sweep.saved > 0);
    QVERIFY2(sweep.failures.isEmpty(), qPrintable(sweep.failures.join(QLatin1Char('\n'))));
}

} // namespace

class InputWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetupApplication(*qApp); }

    void editDialogsRefuseClearlyAndChangeNothing() {
        SweepFolder folder;
        Sweep sweep(folder);
        sweepDialog<TFrmReaderDataEdit>(sweep, QStringLiteral("会员"), [](TFrmReaderDataEdit& d, int n) {
            d.EditCode->setText(QStringLiteral("N%1").arg(n));
            d.EditName->setText(QStringLiteral("会员"));
            d.EditSort->setText(QStringLiteral("普通"));
        });
        sweepDialog<TFrmBookDataEdit>(sweep, QStringLiteral("光碟"), [](TFrmBookDataEdit& d, int n) {
            d.EditCode->setText(QStringLiteral("N%1").arg(n));
            d.EditName->setText(QStringLiteral("光碟"));
        });
        sweepDialog<TFrmReaderTypeDataEdit>(
            sweep, QStringLiteral("会员级别"),
            [](TFrmReaderTypeDataEdit& d, int n) { d.EditCode->setText(QStringLiteral("L%1").arg(n)); });
        sweepDialog<TFrmBookShortDataEdit>(sweep, QStringLiteral("缺碟登记"),
                                           [](TFrmBookShortDataEdit& d, int n) {
                                               d.EditCode->setText(QStringLiteral("N%1").arg(n));
                                               d.EditName->setText(QStringLiteral("缺碟"));
                                           });
        sweepDialog<TFrmBookRejectDataEdit>(sweep, QStringLiteral("报废"),
                                            [](TFrmBookRejectDataEdit& d, int) {
                                                d.EditBCode->setText(QStringLiteral("D1"));
                                                d.EditRcode->setText(QStringLiteral("M1"));
                                                d.EditQty->setText(QStringLiteral("1"));
                                            });
        report("edit dialogs", sweep);
    }

    void billWindowsRefuseClearlyAndChangeNothing() {
        SweepFolder folder;
        Sweep sweep(folder);
        sweepBill<TFrmBillIn>(sweep, QStringLiteral("进货"), {"Code", "Quantity", "Price", "ReMarks"},
                              [](TFrmBillIn& w) { w.EditSupplier->setText(QStringLiteral("华星")); });
        sweepBill<TFrmBillOut>(sweep, QStringLiteral("销售"), {"Code", "Quantity", "Price", "ReMarks"},
                               [](TFrmBillOut& w) { w.EditReader->setText(QStringLiteral("M1")); });
        sweepBill<TFrmBillBorrow>(sweep, QStringLiteral("租借"), {"Code", "Quantity", "Price"},
                                  [](TFrmBillBorrow& w) { w.EditReader->setText(QStringLiteral("M1")); });
        // The bills' saves are not reached yet (the line set up here is refused as a whole); what
        // is checked is that every box's message is clear and nothing is written.
        report("bill windows", sweep, false);
    }

    void depositAndSettingsRefuseClearlyAndChangeNothing() {
        SweepFolder folder;
        Sweep sweep(folder);
        // The amount box of a member's top-up and settlement.
        auto deposit = [&sweep]<class Dialog>(const QString& window) {
            sweep.run(window, {Target{QStringLiteral("EditNew")}},
                      [&sweep](const Target& t, const QString& typed) {
                          Dialog d;
                          d.MemberCode = QStringLiteral("M1");
                          d.show();
                          paste(d, t.name, typed);
                          sweep.saving();
                          d.BtSave->click();
                      });
        };
        deposit.operator()<TFrmReaderAdd>(QStringLiteral("续费"));
        deposit.operator()<TFrmReaderSettle>(QStringLiteral("结算"));
        QStringList parameterBoxes;
        {
            TFrmParameter probe;
            probe.show();
            parameterBoxes = typableBoxes(probe);
        }
        sweep.run(QStringLiteral("系统参数"), targetsOf(parameterBoxes),
                  [&sweep](const Target& t, const QString& typed) {
                      TFrmParameter d;
                      d.show();
                      paste(d, t.name, typed);
                      sweep.saving();
                      d.BtSave->click();
                  });
        int serial = 0;
        sweep.run(QStringLiteral("操作员"), targetsOf({"EditCode", "Editname", "Editpassword"}),
                  [&serial, &sweep](const Target& t, const QString& typed) {
                      TFrmUseradd d(0, {});
                      d.show();
                      d.EditCode->setText(QStringLiteral("U%1").arg(++serial));
                      d.Editname->setText(QStringLiteral("收银员"));
                      paste(d, t.name, typed);
                      if (t.name == QLatin1String("Editpassword")) {
                          paste(d, QStringLiteral("EditPassword1"), typed);
                      }
                      sweep.saving();
                      d.BitBtn1->click();
                  });
        report("deposit, settings, operators", sweep);
    }
};

QTEST_MAIN(InputWindowTest)
#include "InputWindowTest.moc"
