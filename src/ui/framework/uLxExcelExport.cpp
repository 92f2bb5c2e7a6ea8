/*
 * Writes the rows behind a grid into a new .xlsx file and then opens it or reports where it is.
 * GridColumns turns the grid's shown columns into export columns, NewFilePath picks a file name
 * that is not yet taken, and ExportGrid hands the dataset, those columns and the options to
 * shop::exportXlsx under a busy cursor. An output folder left empty resolves to documents, or temp
 * when documents can't be used. Only grids whose model is a TDatasetModel over an open dataset are
 * exported.
 */
#include "uLxExcelExport.h"

#include "GridRoles.h"
#include "uDatasetModel.h"
#include "uFunction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>

namespace shop::ui {

namespace {

// A long list takes a while to write; the busy cursor says so and is given back on every path.
struct BusyCursor {
    // The override cursor is set on construction and restored in the destructor, so it is restored
    // even when the scope is left early.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is blocked so a cursor is never restored twice for one set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString documentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is created if needed and used only when it is writable; otherwise files
    // go to the temp folder.
    if (!docs.isEmpty() && QDir().mkpath(docs) && QFileInfo(docs).isWritable()) {
        return docs;
    }
    return QDir::tempPath();
}

} // namespace

TLxExcelExport::TLxExcelExport(QObject* parent) : QObject(parent) {}

std::vector<shop::ExportColumn> TLxExcelExport::GridColumns(const QTableView* grid) {
    std::vector<shop::ExportColumn> columns;
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) {
        return columns;
    }
    const auto* datasetModel = qobject_cast<const TDatasetModel*>(model);
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || grid->isColumnHidden(logical)) {
            continue;
        }
        shop::ExportKind kind = shop::ExportKind::Plain;
        // Kinds come only from a TDatasetModel, and only for column indices it holds; any other
        // model exports every column as Plain.
        if (datasetModel && size_t(logical) < datasetModel->columns().size()) {
            switch (datasetModel->columns()[size_t(logical)].kind) {
            case GridColumn::Kind::Factor:
                kind = shop::ExportKind::Factor;
                break;
            case GridColumn::Kind::YesNo:
            case GridColumn::Kind::CheckBox:
                kind = shop::ExportKind::YesNo;
                break;
            // Integer columns, like plain ones, export as Plain.
            case GridColumn::Kind::Plain:
            case GridColumn::Kind::Integer:
                break;
            }
        }
        // The field name is read through FieldNameRole and the title through the display role.
        columns.push_back(
            {model->headerData(logical, Qt::Horizontal, FieldNameRole).toString().toStdString(),
             model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), kind});
    }
    return columns;
}

QString TLxExcelExport::NewFilePath() const {
    const QDir folder(m_outputFolder.isEmpty() ? documentsFolder() : m_outputFolder);
    const QString stem = QStringLiteral("导出数据-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = folder.filePath(stem + QStringLiteral(".xlsx"));
    // Two exports in the same second give "…-hhmmss.xlsx" and then "…-hhmmss-2.xlsx"; numbering
    // counts up until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder.filePath(stem + QStringLiteral("-%1.xlsx").arg(n));
    }
    return path;
}

void TLxExcelExport::ExportGrid(QTableView* grid) {
    const auto* model = grid ? qobject_cast<const TDatasetModel*>(grid->model()) : nullptr;
    shop::Dataset* dataset = model ? model->dataset() : nullptr;
    if (!dataset || !dataset->isOpen()) {
        return;
    }
    const QString path = NewFilePath();
    shop::XlsxExportOptions options;
    options.sheetName = m_worksheetName.toStdString();
    // nrWriteEmpty maps to writing empty cells; any other value skips null cells.
    options.nulls = m_nullCells == nrWriteEmpty ? shop::NullRule::WriteEmpty : shop::NullRule::SkipCell;

    shop::Result<void> written;
    {
        // The busy cursor covers only the write, so the messages below appear with the normal
        // cursor.
        BusyCursor busy;
        written = shop::exportXlsx(path.toStdString(), *dataset, GridColumns(grid), options);
    }
    if (!written) {
        ShowInfo(QString::fromStdString(written.error().message));
        return;
    }
    // The path is shown when opening is turned off and also when the desktop can't open the file.
    if (!m_excelVisible || !OpenUrl(QUrl::fromLocalFile(path))) {
        ShowInfo(QStringLiteral("已导出到：") + QDir::toNativeSeparators(path));
    }
}

} // namespace shop::ui
