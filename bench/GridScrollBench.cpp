// Scrolling the program's dataset grid through a long list, against a bare grid in the same run.
//
// The grid: a QTableView set up as the disc picker sets up its grid (whole rows selected, rows 22
// pixels high, no row header, the picker's six columns and widths through ApplyGridColumns and the
// grid delegate) over TDatasetModel and the picker's Dataset (its statement; the smaller lists are
// the same statement's first rows). The bare grid: the same view settings and size over a minimal
// QAbstractTableModel of as many rows and columns that returns fixed texts, and the plain delegate.
//
// One iteration is one step; every step is painted in full before it counts as done (the view's
// viewport repainted, then whatever the step posted handled):
//   - LineDown: the Down key in the grid;
//   - PageDown: the PageDown key;
//   - Jump: the scroll bar set to a random position (fixed seed);
//   - Ends: Ctrl+End and Ctrl+Home in turn;
//   - Drag: the scroll bar's slider held and moved from the top to the bottom in 200 steps;
//   - Reset: no scrolling, the model starting over and the first row made current, as after a key
//     in the picker's box that changed the number of rows (what the view adds to the filter's cost).
// Counters per step: median and worst wall time ("median_ms", "worst_ms"; the worst step is the
// stutter), the same in thread CPU time ("cpu_median_ms", "cpu_worst_ms"), the model's data()
// calls ("data_calls", mean), the rows they asked for ("rows_read", the most in one step), the
// model's resets and layout changes ("resets", per step), and on the grid the ratio of its medians
// to the bare grid's ("ratio", "cpu_ratio"). "show_ms" ("show_cpu_ms"): the model set on the view and
// its first paint.
//
// Run: build/bin/gridscrollbench (QT_QPA_PLATFORM defaults to offscreen). SHOP_BENCH_DB names a
// database to read as it is (made with `shoptool demo <db> --discs 1000000`); without it one is
// made in a temporary folder with SHOP_BENCH_DISCS discs (default 1,000,000; a few minutes).
// SHOP_BENCH_SHOTS=<folder> saves each benchmark's grid as it was after its last step, to see that
// it drew the rows.

#include "DemoCatalogue.h"
#include "bills/uFindBook.h"
#include "catalogue/Lookups.h"
#include "data/Dataset.h"
#include "framework/uDatasetModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using shop::ui::GridColumn;
using shop::ui::TDatasetModel;

DemoCatalogue& db() {
    static DemoCatalogue instance("grid", 1'000'000);
    return instance;
}

// The picker's list of `rows` discs, opened once per size for the whole run.
shop::Dataset& pickerList(int rows) {
    static std::map<int, std::unique_ptr<shop::Dataset>> lists;
    auto& list = lists[rows];
    if (!list) {
        list = std::make_unique<shop::Dataset>();
        if (rows >= int(db().discs)) {
            *list = shop::OpenBookLookup(db().conn);
        } else {
            list->open(db().conn, pickerList(int(db().discs)).sql() + " limit ?", {rows});
        }
    }
    return *list;
}

// What the models were asked during a step.
struct Asked {
    int64_t dataCalls = 0;
    int lowest = std::numeric_limits<int>::max();
    int highest = -1;
    void row(int r) {
        ++dataCalls;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    int rows() const { return highest < lowest ? 0 : highest - lowest + 1; }
};

class CountedGridModel : public TDatasetModel {
public:
    using TDatasetModel::TDatasetModel;
    mutable Asked asked;
    QVariant data(const QModelIndex& index, int role) const override {
        asked.row(index.row());
        return TDatasetModel::data(index, role);
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
};

// The baseline: as many rows and columns, fixed texts of the picker's kind.
class BareModel : public QAbstractTableModel {
public:
    BareModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    mutable Asked asked;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        asked.row(index.row());
        if (role != Qt::DisplayRole) {
            return {};
        }
        static const QString texts[] = {QStringLiteral("D0012345"), QStringLiteral("示例光碟的中文名称"),
                                        QStringLiteral("3"),        QStringLiteral("2"),
                                        QStringLiteral("影视"),     QStringLiteral("动作片")};
        return texts[index.column() % 6];
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    int m_rows;
    int m_columns;
};

// The view settings of the picker's grid.
void setUpGrid(QTableView& view) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setTabKeyNavigation(false);
    view.verticalHeader()->setDefaultSectionSize(22);
    view.verticalHeader()->setVisible(false);
    view.horizontalHeader()->setSectionsMovable(false);
    view.resize(628, 372); // the picker's grid: about 15 rows shown
}

enum class Step { LineDown, PageDown, Jump, Ends, Drag, Reset };
constexpr int DragSteps = 200;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Medians {
    double wall = 0;
    double cpu = 0;
};
std::map<std::pair<int, int>, Medians>& bareMedians() {
    static std::map<std::pair<int, int>, Medians> medians;
    return medians;
}

void sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &release);
}

void runSteps(benchmark::State& state, const std::string& title, Step step, int rows, bool grid) {
    std::unique_ptr<QAbstractItemModel> model;
    Asked* asked = nullptr;
    std::function<void()> reset;
    QTableView view;
    setUpGrid(view);
    shop::Dataset* list = nullptr;
    if (grid) {
        list = &pickerList(rows);
        auto m = std::make_unique<CountedGridModel>();
        m->setDataset(list);
        m->setColumns(shop::ui::TFrmFindBook::Columns());
        asked = &m->asked;
        reset = [m = m.get()] { m->reset(); };
        model = std::move(m);
    } else {
        auto m = std::make_unique<BareModel>(rows, int(shop::ui::TFrmFindBook::Columns().size()));
        asked = &m->asked;
        reset = [m = m.get()] { m->reset(); };
        model = std::move(m);
    }
    int resets = 0;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(model.get(), &QAbstractItemModel::layoutChanged, [&resets] { ++resets; });

    const auto shown = std::chrono::steady_clock::now();
    const double shownCpu = threadCpuMs();
    view.setModel(model.get());
    if (grid) {
        shop::ui::ApplyGridColumns(&view, *static_cast<TDatasetModel*>(model.get()));
    } else {
        const auto cols = shop::ui::TFrmFindBook::Columns();
        for (int i = 0; i < int(cols.size()); ++i) {
            view.setColumnWidth(i, cols[size_t(i)].width);
        }
    }
    view.show();
    view.setCurrentIndex(model->index(0, 0));
    QApplication::processEvents();
    view.viewport()->repaint();
    const double showMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown).count();
    const double showCpuMs = threadCpuMs() - shownCpu;
    if (!view.viewport()->isVisible()) {
        state.SkipWithError("the grid is not shown");
        return;
    }

    QScrollBar* bar = view.verticalScrollBar();
    std::mt19937 random(20);
    std::vector<double> wall;
    std::vector<double> cpu;
    double dataCalls = 0;
    int rowsRead = 0;
    int64_t done = 0;
    resets = 0;
    for (auto _ : state) {
        *asked = {};
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuMs();
        switch (step) {
        case Step::LineDown:
            sendKey(&view, Qt::Key_Down);
            break;
        case Step::PageDown:
            sendKey(&view, Qt::Key_PageDown);
            break;
        case Step::Jump:
            bar->setValue(std::uniform_int_distribution<int>(0, bar->maximum())(random));
            break;
        case Step::Ends:
            sendKey(&view, done % 2 ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
            break;
        case Step::Drag: {
            const int at = int(done % DragSteps);
            if (at == 0) {
                bar->setSliderPosition(0);
                bar->setSliderDown(true);
            }
            bar->setSliderPosition(int(int64_t(bar->maximum()) * (at + 1) / DragSteps));
            if (at + 1 == DragSteps) {
                bar->setSliderDown(false);
            }
            break;
        }
        case Step::Reset:
            // As the picker after a key in its box changed the number of rows: the model starts
            // over and the first row becomes current.
            reset();
            view.setCurrentIndex(model->index(0, 0));
            view.scrollTo(model->index(0, 0));
            break;
        }
        view.viewport()->repaint();
        QApplication::processEvents();
        cpu.push_back(threadCpuMs() - c0);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        dataCalls += double(asked->dataCalls);
        rowsRead = std::max(rowsRead, asked->rows());
        ++done;
    }
    const Medians m{median(wall), median(cpu)};
    state.counters["median_ms"] = m.wall;
    state.counters["worst_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["cpu_median_ms"] = m.cpu;
    state.counters["cpu_worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["data_calls"] = dataCalls / double(done);
    state.counters["rows_read"] = rowsRead;
    state.counters["resets"] = double(resets) / double(done);
    state.counters["show_ms"] = showMs;
    state.counters["show_cpu_ms"] = showCpuMs;
    state.counters["rows"] = model->rowCount();
    const auto key = std::make_pair(int(step), rows);
    if (!grid) {
        bareMedians()[key] = m;
    } else if (auto bare = bareMedians().find(key); bare != bareMedians().end()) {
        state.counters["ratio"] = bare->second.wall > 0 ? m.wall / bare->second.wall : 0;
        state.counters["cpu_ratio"] = bare->second.cpu > 0 ? m.cpu / bare->second.cpu : 0;
    }
    if (const char* shots = std::getenv("SHOP_BENCH_SHOTS")) {
        const std::string file = std::string(shots) + "/" + title + ".png";
        view.grab().save(QString::fromStdString(file));
    }
    // The view goes before the model it shows.
    view.setModel(nullptr);
}

void registerAll() {
    const std::pair<Step, const char*> steps[] = {{Step::LineDown, "LineDown"}, {Step::PageDown, "PageDown"},
                                                  {Step::Jump, "Jump"},         {Step::Ends, "Ends"},
                                                  {Step::Drag, "Drag"},         {Step::Reset, "Reset"}};
    for (const auto& [step, name] : steps) {
        for (const int rows : {10'000, 100'000, 1'000'000}) {
            for (const bool grid : {false, true}) {
                const std::string title =
                    std::string(name) + (grid ? "-grid-" : "-bare-") + std::to_string(rows);
                benchmark::RegisterBenchmark(title.c_str(),
                                             [title, step, rows, grid](benchmark::State& state) {
                                                 runSteps(state, title, step, std::min(rows, int(db().discs)),
                                                          grid);
                                             })
                    ->Iterations(step == Step::Drag ? 2 * DragSteps : 200)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
