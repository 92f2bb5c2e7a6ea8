#pragma once

// The shop's report engine: a layout file of our own (JSON text under report/, keeping the .rmf
// names the windows ask for) filled from a header dataset and a line dataset (a bill) or from one
// list dataset (a list window), then previewed, printed or written as PDF with QPainter.

#include "data/Dataset.h"
#include "data/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QWidget;

namespace shop::ui {

enum class ReportAlign { Left, Center, Right };

// How a cell is printed. General: integers as they are, reals with two decimals, texts as they are.
enum class ReportFormat { General, Integer, TwoDecimals, YesNo };

// One centred line of the title band. The text may hold placeholders (below).
struct ReportTitleLine {
    QString text;
    double pointSize = 12;
    bool bold = true;
};

// One "label value" cell of the header band (a bill's header row).
struct ReportHeaderField {
    QString label; // printed as it stands, e.g. "单号："
    QString field;
    ReportFormat format = ReportFormat::General;
};

// One column of the line table.
struct ReportColumn {
    QString field;
    QString title;
    double width = 25; // mm
    ReportAlign align = ReportAlign::Left;
    ReportFormat format = ReportFormat::General;
    bool total = false; // summed in the totals row on the last page
};

// Texts of the title band, the header band, the summary and the page footer may use placeholders:
// {CorpName} the shop name, {Now} the time the report was prepared (yyyy-mm-dd hh:mm), {Today}
// its date, {Page} and {Pages}, {Rows} the number of lines, and {Field} for any field of the
// header row. Unknown placeholders are printed as they stand.
struct ReportLayout {
    QString pageSize = QStringLiteral("A4"); // A3, A4, A5, B5, Letter
    bool landscape = false;
    QMarginsF margins{15, 12, 15, 12}; // mm: left, top, right, bottom
    double fontSize = 10;              // pt, header band and table
    double rowHeight = 7;              // mm, one table row or header row

    std::vector<ReportTitleLine> title;
    int headerPerRow = 3;
    std::vector<ReportHeaderField> headerFields;
    std::vector<ReportColumn> columns;

    QString totalsLabel = QStringLiteral("合计");
    QString summary;                                        // under the totals, last page only
    QString footerLeft = QStringLiteral("打印时间：{Now}"); // every page
    QString footerRight = QStringLiteral("第 {Page} 页 / 共 {Pages} 页");

    // A broken text gives nothing and says why in `error`.
    static std::optional<ReportLayout> fromJson(const QByteArray& data, QString* error = nullptr);
    QByteArray toJson() const;

    QPageLayout pageLayout() const;
    bool hasTotals() const;
    // The field names the layout reads, without repeats.
    QStringList headerFieldNames() const;
    QStringList lineFieldNames() const;
};

// Names used in the layout file and offered by the design window.
QString ReportFormatName(ReportFormat format); // "", "0", "0.00", "是/否"
std::optional<ReportFormat> ReportFormatFromName(const QString& name);
QString ReportAlignName(ReportAlign align); // "left", "center", "right"
std::optional<ReportAlign> ReportAlignFromName(const QString& name);
QStringList ReportPageSizes();
// One cell as the report prints it.
QString FormatReportValue(const shop::Value& value, ReportFormat format);

// One piece of text a report page draws: its text and the start of its baseline, in millimetres
// from the top left corner of the printable area.
struct ReportText {
    QString text;
    QPointF pos;
};

// report/<fileName> beside the program.
QString ReportFilePath(const QString& fileName);
// Where Print() writes its PDF when the machine has no printer: report/output/ beside the program,
// else the temporary folder.
QString ReportOutputFolder();
// The printing face at a size; pinned, as the fallback would pick Japanese glyph forms.
QFont ReportFont(double pointSize, bool bold);

// Something printed page by page (a report, a printed grid): preview, print, PDF, and the texts
// its pages draw, all from one painting of the pages.
class TPagedPrint {
public:
    virtual ~TPagedPrint() = default;

    // Preview with QPrintPreviewDialog; true when the operator printed from it.
    bool ShowPreview(QWidget* parent = nullptr) const;
    // The default printer; without one, a PDF under ReportOutputFolder() whose path is shown.
    bool Print() const;
    // Writes the pages as PDF; shows "PDF 文件写入失败：..." and returns false when it cannot.
    bool ExportPdf(const QString& path) const;
    // Paints every page on a device whose painter is not yet begun (a printer or a PDF writer).
    bool Render(QPagedPaintDevice& device) const;
    // The texts each page draws, in drawing order, laid out as ExportPdf() lays them out. A PDF
    // reader's text extraction loses glyphs and spaces, so this is how the printed words are read
    // back.
    std::vector<std::vector<ReportText>> DrawnTexts() const;

protected:
    virtual QPageLayout PrintPageLayout() const = 0;
    // The document's name for the print queue and the PDF file ("report" when empty).
    virtual QString PrintDocName() const = 0;
    virtual QString PrintTitle() const { return {}; }
    virtual bool ReadyToPrint() const { return true; }
    // Paints all pages; `newPage` starts the next one.
    virtual bool RenderPages(QPaintDevice& device, const std::function<bool()>& newPage) const = 0;

private:
    QString defaultPdfName() const;
};

// A report: load a layout, prepare it over datasets, then preview, print or export it. The
// prepared rows are a copy, so the datasets may move on or close afterwards.
class TReport : public TPagedPrint {
public:
    // Shows "报表文件不存在：..." or "报表文件格式错误：..." and returns false when it cannot load.
    bool LoadFromFile(const QString& path);
    // Shows "报表文件保存失败：..." and returns false when it cannot write.
    bool SaveToFile(const QString& path);
    const QString& FileName() const { return m_fileName; }

    const ReportLayout& Layout() const { return m_layout; }
    void SetLayout(ReportLayout layout) {
        m_layout = std::move(layout);
        m_loaded = true;
    }

    // Takes the rows of `lines` (and the first row of `header`, nullptr for a list report) without
    // moving their cursors. Shows a message and returns false when no layout is loaded or a dataset
    // given is not open.
    bool Prepare(const shop::Dataset* header, const shop::Dataset* lines, const QString& corpName);
    bool IsPrepared() const { return m_prepared; }
    // The same without messages: the design window fills its preview with whatever it has.
    void SetData(const shop::Dataset* header, const shop::Dataset* lines, const QString& corpName);

    // Field names of the prepared datasets (what a layout can print).
    const QStringList& HeaderFieldNames() const { return m_headerNames; }
    const QStringList& LineFieldNames() const { return m_lineNames; }
    // Fields the layout names that the prepared datasets lack (printed empty).
    QStringList MissingFields() const;
    int LineCount() const { return int(m_rows.size()); }

    // Pages of the layout's own page (a printer with wider minimum margins may need more).
    int PageCount() const;

protected:
    QPageLayout PrintPageLayout() const override { return m_layout.pageLayout(); }
    QString PrintDocName() const override;
    QString PrintTitle() const override;
    bool ReadyToPrint() const override { return m_prepared; }
    bool RenderPages(QPaintDevice& device, const std::function<bool()>& newPage) const override;

private:
    struct Geometry;
    struct PagePlan {
        int firstRow = 0;
        int rowCount = 0;
        bool last = false;
    };
    Geometry geometry(double widthMm, double heightMm) const;
    std::vector<PagePlan> paginate(const Geometry& g) const;
    void paintPage(QPainter& p, const Geometry& g, double pxPerMm, const PagePlan& page, int pageNo,
                   int pageCount) const;
    QString expand(const QString& text, int pageNo, int pageCount) const;
    shop::Value headerValue(const QString& field) const;
    shop::Value lineValue(int row, int fieldIndex) const { return m_rows[size_t(row)][size_t(fieldIndex)]; }
    QString totalText(const ReportColumn& column) const;

    QString m_fileName;
    ReportLayout m_layout;
    bool m_loaded = false;
    bool m_prepared = false;
    QString m_corpName;
    QDateTime m_preparedAt;
    QStringList m_headerNames;
    std::vector<shop::Value> m_headerRow; // empty when there is no header row
    QStringList m_lineNames;
    std::vector<std::vector<shop::Value>> m_rows;
};

} // namespace shop::ui
