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
#include "bills/uFindBook.h"
#include "catalogue/uBookData.h"
#include "catalogue/uBookReject.h"
#include "catalogue/uBookShort.h"
#include "catalogue/uBookTypeDataEdit.h"
#include "data/Bounds.h"
#include "data/Money.h"
#include "data/Text.h"
#include "data/Value.h"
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
                if (prepare) {
                    prepare();
                }
                const std::string before = shop::test::DumpDatabase(m_folder.db());
                m_boxes.shown.clear();
                m_saveMark = 0;
                m_cellRefused = false;
                held.reset();
                attempt(target, QString::fromStdString(in.text));
                ++tried;
                const bool changed = shop::test::DumpDatabase(m_folder.db()) != before;
                bool refusedAtSave = false;
                for (qsizetype i = 0; i < m_boxes.shown.size(); ++i) {
                    const auto& shown = m_boxes.shown[i];
                    refusedAtSave = refusedAtSave || (i >= m_saveMark && shown.kind != MessageKind::Question);
                    const auto unclear =
                        shop::test::UnclearMessage(shop::Error{shown.text.toStdString(), {}});
                    if (!unclear.empty()) {
                        failures << QStringLiteral("%1 %2 %3: %4")
                                        .arg(window, target.name, QLatin1String(in.label),
                                             QString::fromStdString(shop::Excerpt(unclear, 80)));
                    }
                }
                const bool isRefused = refusedAtSave || m_cellRefused;
                if (m_cellRefused && m_boxes.shown.isEmpty()) {
                    failures << QStringLiteral("%1 %2 %3: the cell refused it without a word")
                                    .arg(window, target.name, QLatin1String(in.label));
                }
                saved += changed && !isRefused;
                refused += isRefused;
                if (isRefused && changed) {
                    failures << QStringLiteral("%1 %2 %3: refused (%4), yet the database changed")
                                    .arg(window, target.name, QLatin1String(in.label),
                                         m_boxes.shown.back().text);
                }
                if (m_mustSave && !isRefused && !changed) {
                    failures << QStringLiteral("%1 %2 %3: neither saved nor refused")
                                    .arg(window, target.name, QLatin1String(in.label));
                }
                // A box that cut what was pasted must say so, or the save stores a surprise.
                const QString typed = QString::fromStdString(in.text);
                if (held && held->size() < typed.size() && typed.startsWith(*held) &&
                    *held != typed.trimmed() && m_boxes.shown.isEmpty()) {
                    failures << QStringLiteral("%1 %2 %3: cut to %4 characters without a word")
                                    .arg(window, target.name, QLatin1String(in.label))
                                    .arg(held->size());
                }
                if (changed && !isRefused && m_stored && held) {
                    const QString fault = m_stored(target, *held);
                    if (!fault.isEmpty()) {
                        failures << QStringLiteral("%1 %2 %3: %4")
                                        .arg(window, target.name, QLatin1String(in.label), fault);
                    }
                }
            }
        }
    }

    // Called just before the save: a box that cut a paste to its width and said so has not refused
    // the save, and what is saved afterwards is the cut text.
    void saving() { m_saveMark = m_boxes.shown.size(); }

    // A line cell refused the value as it was handed over (and said why): the save is not reached,
    // as in the window, whose save first commits the cell and is refused there again.
    void cellRefused() { m_cellRefused = true; }

    // Every input must be saved or refused (a save that silently does nothing is a fault), and what
    // was saved is checked by `stored` against what the target held at the save: it says what is
    // wrong, or nothing.
    void expectSaved(std::function<QString(const Target&, const QString&)> stored) {
        m_mustSave = true;
        m_stored = std::move(stored);
    }
    void endExpectSaved() {
        m_mustSave = false;
        m_stored = nullptr;
    }

    // Run before each input, outside the comparison.
    std::function<void()> prepare;

    // What the target held when the save was pressed (after its own length limit), where the
    // attempt tells it.
    std::optional<QString> held;

    int tried = 0;
    int saved = 0;   // inputs saved as the box held them: the saves do go through
    int refused = 0; // refused with a message (a cell's own or the save's)
    QStringList failures;

private:
    SweepFolder& m_folder;
    MessageRecorder m_boxes;
    qsizetype m_saveMark = 0;
    bool m_cellRefused = false;
    bool m_mustSave = false;
    std::function<QString(const Target&, const QString&)> m_stored;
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

// Where a target's value is kept: the statement that reads it back after a save (empty where the
// box keeps nothing), and the width of its column (0: a number, or no width).
struct Stored {
    QString sql;
    int width = 0;
};

// Why the value `where` reads back is not what the box held: stored as held (or trimmed), or, for a
// number, the same amount (an empty box is zero). Empty when it is.
QString storedFault(shop::Connection& db, const Stored& where, const QString& held) {
    const std::string stored = shop::valueText(db.scalar(where.sql.toStdString()));
    if (where.width > 0 && shop::CharCount(stored) > size_t(where.width)) {
        return QStringLiteral("%1 characters saved where the column holds %2")
            .arg(shop::CharCount(stored))
            .arg(where.width);
    }
    const std::string typed = held.toStdString();
    if (shop::test::StoredAsTyped(typed, stored)) {
        return {};
    }
    const std::string trimmed = shop::Trim(typed);
    const auto amount = shop::Money::parse(trimmed.empty() ? std::string("0") : trimmed);
    const auto storedAmount = shop::Money::parse(stored);
    if (amount && storedAmount && *amount == *storedAmount) {
        return {};
    }
    return QStringLiteral("saved as \"%1\"").arg(QString::fromStdString(shop::Excerpt(stored, 40)));
}

// A bill window with a new bill: the header box filled and Enter into the grid, the first line D1
// (quantity 1, as the code brings it); then the target as typed (a line cell as the grid's editor
// hands it over), saved.
template <class Bill>
void sweepBill(Sweep& sweep, SweepFolder& folder, const QString& window, const QStringList& lineFields,
               const std::function<QLineEdit*(Bill&)>& headerBox, const QString& header,
               const QMap<QString, Stored>& storedAt) {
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
    for (const Target& t : targets) {
        QVERIFY2(storedAt.contains(t.name), qPrintable(window + QLatin1Char(' ') + t.name));
    }
    sweep.expectSaved([&](const Target& target, const QString& held) {
        const Stored where = storedAt.value(target.name);
        return where.sql.isEmpty() ? QString() : storedFault(folder.db(), where, held);
    });
    sweep.run(window, targets, [&](const Target& target, const QString& typed) {
        Bill w;
        w.show();
        w.BtAdd->click();
        QLineEdit* box = headerBox(w);
        box->setFocus();
        box->setText(header);
        QTest::keyClick(box, Qt::Key_Return);
        auto setLine = [&w](const QString& field, const QVariant& value) {
            const QModelIndex index = w.LineModel->index(0, w.LineColumn(field));
            w.DBGrid1->setCurrentIndex(index);
            const bool taken = w.LineModel->setData(index, value, Qt::EditRole);
            QCoreApplication::processEvents();
            return taken;
        };
        QVERIFY(setLine(QStringLiteral("Code"), QStringLiteral("D1")));
        if (target.line()) {
            if (target.field() == QLatin1String("Code") && !typed.trimmed().isEmpty()) {
                // No disc has that code: the picker comes up with it as the search text, and the
                // operator closes it.
                WhenModal<TFrmFindBook>([](TFrmFindBook* picker) { picker->reject(); });
            }
            if (!setLine(target.field(), typed)) {
                sweep.cellRefused();
                return;
            }
            sweep.held = w.LineModel->index(0, w.LineColumn(target.field())).data(Qt::EditRole).toString();
        } else {
            paste(w, target.name, typed);
            sweep.held = w.template findChild<QLineEdit*>(target.name)->text();
        }
        sweep.saving();
        w.BtSave->click();
        QCoreApplication::processEvents();
    });
    sweep.endExpectSaved();
    sweep.prepare = nullptr;
}

// What a sweep tried, and that it met no fault; some inputs must have been saved, or the sweep only
// met windows that refuse everything.
void report(const char* what, const Sweep& sweep, bool someSaved = true) {
    qInfo("%s: %d inputs tried, %d saved, %d refused, %d failures", what, sweep.tried, sweep.saved,
          sweep.refused, int(sweep.failures.size()));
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
        // Where each target's value is kept: the header of the bill saved last, its line, or the
        // member's deposit (set to 500.00 before each rental); an empty statement where the box
        // keeps nothing.
        const QString lastIn = QStringLiteral(" from DetailIn order by rowid desc limit 1");
        sweepBill<TFrmBillIn>(
            sweep, folder, QStringLiteral("进货"), {"Code", "Quantity", "Price", "ReMarks"},
            [](TFrmBillIn& w) -> QLineEdit* { return w.EditSupplier; }, QStringLiteral("华星"),
            {{"EditSupplier", {"select Supplier from BookIn order by rowid desc limit 1", 100}},
             {"line:Code", {"select Code" + lastIn}},
             {"line:Quantity", {"select Quantity" + lastIn}},
             {"line:Price", {"select Price" + lastIn}},
             {"line:ReMarks", {"select ReMarks" + lastIn, 200}}});
        const QString lastOut = QStringLiteral(" from DetailOut order by rowid desc limit 1");
        sweepBill<TFrmBillOut>(
            sweep, folder, QStringLiteral("销售"), {"Code", "Quantity", "Price", "ReMarks"},
            [](TFrmBillOut& w) -> QLineEdit* { return w.EditReader; }, QStringLiteral("M1"),
            {{"EditReader", {"select Rcode from BookOut order by rowid desc limit 1", 20}},
             {"EditName", {}}, // a walk-in's name goes on the receipt only
             {"line:Code", {"select Code" + lastOut}},
             {"line:Quantity", {"select Quantity" + lastOut}},
             {"line:Price", {"select Price" + lastOut}},
             {"line:ReMarks", {"select ReMarks" + lastOut, 200}}});
        const QString lastRent = QStringLiteral(" from DetailBorrow order by rowid desc limit 1");
        sweep.prepare = [&folder] {
            folder.db().exec("update Readerinfo set Deposit = 500 where Code = 'M1'");
        };
        sweepBill<TFrmBillBorrow>(
            sweep, folder, QStringLiteral("租借"), {"Code", "Quantity", "Price"},
            [](TFrmBillBorrow& w) -> QLineEdit* { return w.EditReader; }, QStringLiteral("M1"),
            {{"EditReader", {"select RCode from Borrowinfo order by rowid desc limit 1", 20}},
             {"EditBepay", {"select round(Deposit - 500, 4) from Readerinfo where Code = 'M1'"}},
             {"line:Code", {"select Code" + lastRent}},
             {"line:Quantity", {"select Quantity" + lastRent}},
             {"line:Price", {"select Price" + lastRent}}});
        report("bill windows", sweep);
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
