#pragma once

// The report design window: edits a report layout with a live preview and saves it to its file.

#include "uBase.h"
#include "uReport.h"

#include <QPrinter>
#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace shop::ui {

class TFrmReportDesign : public TFrmBase {
    Q_OBJECT
public:
    // `report` is copied: its layout is edited here, its prepared rows fill the preview and its field
    // names are the choices offered. Saving writes to `path`.
    TFrmReportDesign(const TReport& report, const QString& path, QWidget* parent = nullptr);

    const ReportLayout& Layout() const { return m_layout; }
    bool IsModified() const { return m_modified; }
    bool WasSaved() const { return m_saved; }
    // Repaints the preview now (edits schedule it shortly after the last change).
    void RefreshPreview();

    QLabel* LbFile;
    QTabWidget* PageControl;
    // 页面
    QComboBox* CbPageSize;
    QComboBox* CbOrientation;
    QDoubleSpinBox* EdMarginLeft;
    QDoubleSpinBox* EdMarginTop;
    QDoubleSpinBox* EdMarginRight;
    QDoubleSpinBox* EdMarginBottom;
    QDoubleSpinBox* EdFontSize;
    QDoubleSpinBox* EdRowHeight;
    QTableWidget* GridTitle;
    // 表头
    QSpinBox* EdPerRow;
    QTableWidget* GridHeader;
    // 明细
    QTableWidget* GridColumns;
    QLineEdit* EdTotalsLabel;
    // 页脚
    QLineEdit* EdSummary;
    QLineEdit* EdFooterLeft;
    QLineEdit* EdFooterRight;

    QPrintPreviewWidget* Preview;
    QPushButton* BtSave;
    QPushButton* BtPreview;
    QPushButton* BtClose;

    // Columns of the three grids.
    enum TitleColumn { TitleText, TitleSize, TitleBold };
    enum HeaderColumn { HeaderLabel, HeaderField, HeaderFormat };
    enum LineColumn { LineField, LineTitle, LineWidth, LineAlign, LineFormat, LineTotal };

public slots:
    void reject() override;

private:
    enum class ListKind { Title, Header, Columns };
    enum class ListAction { Add, Remove, Up, Down };

    QWidget* buildPageTab();
    QWidget* buildHeaderTab();
    QWidget* buildLinesTab();
    QWidget* buildFooterTab();
    QWidget* listButtons(ListKind kind, const char* namePrefix);
    QTableWidget* listGrid(const char* name, const QStringList& titles);
    QComboBox* fieldCombo(const QStringList& names, const QString& current);
    QComboBox* formatCombo(ReportFormat current);

    void loadAll();
    void rebuildTitle();
    void rebuildHeader();
    void rebuildColumns();
    void doList(ListKind kind, ListAction action);
    void itemEdited(ListKind kind, int row, int column);
    // Every edit ends here: the layout goes to the report and the preview follows.
    void changed();
    void save();

    TReport m_report;
    ReportLayout m_layout;
    QString m_path;
    QStringList m_headerChoices;
    QStringList m_lineChoices;
    bool m_modified = false;
    bool m_saved = false;
    bool m_filling = false; // grids are being filled from the layout: their signals are no edits
    QTimer* m_previewTimer;
    // The preview paints through this printer; it only reads it while painting.
    QPrinter m_printer{QPrinter::HighResolution};
};

// Loads report/<file> (or any path) and runs the design window over the datasets (either may be
// nullptr or closed: the window then offers the layout's own field names). True when it saved.
bool DesignReport(const QString& path, const shop::Dataset* header, const shop::Dataset* lines,
                  const QString& corpName, QWidget* parent = nullptr);

} // namespace shop::ui
