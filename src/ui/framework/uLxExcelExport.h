#pragma once

#include "app/XlsxExport.h"

#include <QObject>
#include <QString>

#include <vector>

class QTableView;

namespace shop::ui {

// Exports a grid to an Excel workbook: the grid's shown columns in their shown order, titles in
// row 1, the dataset's rows from row 2, typed cells and fitted widths. The workbook is written to
// the documents folder and opened with the desktop's application for .xlsx; where there is none,
// the operator is told where the file is. Callers create one for the call and free it after.
//
// The list windows and the query windows treat null cells differently; one class serves both
// through NullCells: the list windows set nrWriteEmpty, the query windows keep the default.
class TLxExcelExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ExcelVisible READ ExcelVisible WRITE SetExcelVisible)
    Q_PROPERTY(QString WorksheetName READ WorksheetName WRITE SetWorksheetName)
    Q_PROPERTY(TNullCells NullCells READ NullCells WRITE SetNullCells)

public:
    enum TNullCells { nrWriteEmpty, nrSkipCell };
    Q_ENUM(TNullCells)

    explicit TLxExcelExport(QObject* parent = nullptr);

    // Does nothing when the grid does not show an open dataset.
    void ExportGrid(QTableView* grid);

    // The grid's shown columns in shown order (hidden ones left out): field name, title, and how
    // the grid shows the values (money, a factor with all its decimals, yes/no).
    static std::vector<shop::ExportColumn> GridColumns(const QTableView* grid);

    // Whether the workbook is opened after the export; when not, the operator is told its path.
    bool ExcelVisible() const { return m_excelVisible; }
    void SetExcelVisible(bool v) { m_excelVisible = v; }
    // Empty means "导出数据".
    QString WorksheetName() const { return m_worksheetName; }
    void SetWorksheetName(const QString& v) { m_worksheetName = v; }
    TNullCells NullCells() const { return m_nullCells; }
    void SetNullCells(TNullCells v) { m_nullCells = v; }

    // Where workbooks go; empty (the default) means the user's documents folder, or the temp
    // folder when that cannot be made.
    QString OutputFolder() const { return m_outputFolder; }
    void SetOutputFolder(const QString& v) { m_outputFolder = v; }

private:
    // "导出数据-yyyyMMdd-hhmmss.xlsx" in the output folder, numbered on when that file exists.
    QString NewFilePath() const;

    bool m_excelVisible = true;
    QString m_worksheetName;
    TNullCells m_nullCells = nrSkipCell;
    QString m_outputFolder;
};

} // namespace shop::ui
