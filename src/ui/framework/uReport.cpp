/*
 * Prints a bill or a list from a JSON layout. ReportLayout::fromJson reads and checks the layout,
 * and TReport::LoadFromFile keeps it. Prepare then copies the header dataset's first row and every
 * line row, so the datasets are not read again while printing. geometry works out the bands of a
 * page in millimetres of the printable area, paginate splits the rows into pages so the totals and
 * summary land on the last one, and paintPage draws one page with its placeholders expanded.
 * RenderPages drives those steps on whatever device Print, ShowPreview or ExportPdf supplies, and
 * DrawnTexts runs the same drawing into a recorder that keeps only the texts and where they start.
 */
#include "uReport.h"

#include "uAdapters.h"
#include "uDMData.h"
#include "uFunction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cmath>

namespace shop::ui {

namespace {

// Written into every layout file and required on reading; a file whose tag or version differs is
// refused before any other key is read.
constexpr auto FormatTag = "shop-report";
constexpr int FormatVersion = 1;
// Millimetres per typographic point (25.4 mm and 72 points to the inch), about 0.353; turns title
// point sizes into band heights.
constexpr double PointInMm = 25.4 / 72.0;
constexpr double BandGap = 2.0;     // mm between the bands
constexpr double CellPadding = 1.2; // mm inside a cell, left and right
// The recorder device reports this same dpi, so text widths and eliding in DrawnTexts match what
// the PDF gets.
constexpr int PdfResolution = 300;  // dpi of the PDF writer, and of the text recorder that mirrors it

// Pairs the name used in layout files with its paper size; the one table both limits the accepted
// names and maps them in pageLayout.
struct PageSizeName {
    const char* name;
    QPageSize::PageSizeId id;
};
constexpr PageSizeName PageSizes[] = {
    {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter},
};

// Whole units, rounded half away from zero, as the two-decimal text rounds.
QString integerText(shop::Money m) {
    return QString::number(m.roundedToYuan());
}

// Left falls through to the shared left return.
Qt::Alignment qtAlign(ReportAlign align) {
    switch (align) {
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Case-insensitive search giving the first match's index, or -1 when absent; layout and dataset
// field names are matched this way throughout the report.
int indexOfField(const QStringList& names, const QString& field) {
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Field names in dataset order, so an index found here is also the field's index in each copied
// row.
QStringList fieldNamesOf(const shop::Dataset& ds) {
    QStringList names;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        names.append(QString::fromStdString(ds.fieldName(i)));
    }
    return names;
}

// Reading the layout file ------------------------------------------------------------------------

class JsonReader {
public:
    // Holds only the first failure. Each getter returns its fallback after a failure, so reading
    // carries on and fromJson reports that first failure at the end.
    QString error;

    bool ok() const { return error.isEmpty(); }

    // An absent key gives the fallback without complaint; a present one must be a number within
    // lo..hi inclusive, or the error names what with the bounds. Example: fontSize 80 against 4 to
    // 72 fails, and the default stays.
    double number(const QJsonObject& o, const char* key, double fallback, double lo, double hi,
                  const QString& what) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return fallback;
        }
        if (!v.isDouble() || v.toDouble() < lo || v.toDouble() > hi) {
            fail(QStringLiteral("%1应在 %2 到 %3 之间").arg(what).arg(lo).arg(hi));
            return fallback;
        }
        return v.toDouble();
    }
    // A non-string value fails rather than being converted, so a number where text is wanted is an
    // error.
    QString text(const QJsonObject& o, const char* key, const QString& fallback = {}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return fallback;
        }
        if (!v.isString()) {
            fail(QStringLiteral("“%1”应为文字").arg(QLatin1String(key)));
            return fallback;
        }
        return v.toString();
    }
    // Only a real JSON boolean is accepted; 0, 1 or "true" as text fail and give the fallback.
    bool flag(const QJsonObject& o, const char* key, bool fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            return fallback;
        }
        if (!v.isBool()) {
            fail(QStringLiteral("“%1”应为 true 或 false").arg(QLatin1String(key)));
            return fallback;
        }
        return v.toBool();
    }
    // A missing key reads as the text fallback and so matches General, whose name is that same
    // text; a name outside the four formats fails and General is used.
    ReportFormat format(const QJsonObject& o) {
        const QString name = text(o, "format");
        if (auto f = ReportFormatFromName(name)) {
            return *f;
        }
        fail(QStringLiteral("未知的数字格式“%1”").arg(name));
        return ReportFormat::General;
    }
    // A missing key and a value of the wrong type both yield an empty array, so the caller's loop
    // runs zero times; only the wrong type counts as an error.
    QJsonArray array(const QJsonObject& o, const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isArray()) {
            fail(QStringLiteral("“%1”应为列表").arg(QLatin1String(key)));
        }
        return v.toArray();
    }
    // As with array: a missing or mistyped value yields an empty object, whose lookups then all
    // fall back to defaults.
    QJsonObject object(const QJsonValue& v, const QString& what) {
        if (!v.isUndefined() && !v.isObject()) {
            fail(QStringLiteral("%1应为对象").arg(what));
        }
        return v.toObject();
    }
    void fail(const QString& why) {
        if (error.isEmpty()) {
            error = why;
        }
    }
};

} // namespace

// Names ------------------------------------------------------------------------------------------

QString ReportFormatName(ReportFormat format) {
    // These are the exact spellings stored in layout files; General is written as the empty text.
    switch (format) {
    case ReportFormat::Integer:
        return QStringLiteral("0");
    case ReportFormat::TwoDecimals:
        return QStringLiteral("0.00");
    case ReportFormat::YesNo:
        return QStringLiteral("是/否");
    case ReportFormat::General:
        break;
    }
    return {};
}

// Trims the name but compares case-sensitively, unlike alignment names.
std::optional<ReportFormat> ReportFormatFromName(const QString& name) {
    for (ReportFormat f :
         {ReportFormat::General, ReportFormat::Integer, ReportFormat::TwoDecimals, ReportFormat::YesNo}) {
        if (ReportFormatName(f) == name.trimmed()) {
            return f;
        }
    }
    return std::nullopt;
}

QString ReportAlignName(ReportAlign align) {
    switch (align) {
    case ReportAlign::Center:
        return QStringLiteral("center");
    case ReportAlign::Right:
        return QStringLiteral("right");
    case ReportAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

// Case-insensitive after trimming, so " Right " reads as Right.
std::optional<ReportAlign> ReportAlignFromName(const QString& name) {
    for (ReportAlign a : {ReportAlign::Left, ReportAlign::Center, ReportAlign::Right}) {
        if (ReportAlignName(a).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return a;
        }
    }
    return std::nullopt;
}

// The accepted paper names in table order; fromJson rejects any size not in this list, compared
// exactly.
QStringList ReportPageSizes() {
    QStringList names;
    for (const auto& s : PageSizes) {
        names.append(QLatin1String(s.name));
    }
    return names;
}

// Null prints as nothing for every format. YesNo follows the value's truth. Text that parses as
// money takes the Integer or TwoDecimals form and is printed unchanged under General. A whole
// number stays as it is except under TwoDecimals, where 5 goes through Money::fromYuan and
// MoneyText. Any other value is rounded to whole units under Integer and given two decimals
// otherwise, General included.
QString FormatReportValue(const shop::Value& value, ReportFormat format) {
    if (shop::valueIsNull(value)) {
        return {};
    }
    if (format == ReportFormat::YesNo) {
        return shop::valueBool(value) ? QStringLiteral("是") : QStringLiteral("否");
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // A number stored as text still takes the number format; any other text prints as it is.
        if (format != ReportFormat::General) {
            if (auto m = shop::Money::parse(*text)) {
                return format == ReportFormat::Integer ? integerText(*m) : MoneyText(*m);
            }
        }
        return QString::fromStdString(*text);
    }
    if (const auto* n = std::get_if<int64_t>(&value)) {
        return format == ReportFormat::TwoDecimals ? MoneyText(shop::Money::fromYuan(*n))
                                                   : QString::number(*n);
    }
    const shop::Money m = shop::valueMoney(value);
    return format == ReportFormat::Integer ? integerText(m) : MoneyText(m);
}

// Layout files live in a report folder under the program directory, taken from DMData when it
// exists and from the executable's folder otherwise.
QString ReportFilePath(const QString& fileName) {
    const QString programDir = DMData ? DMData->programDir() : QCoreApplication::applicationDirPath();
    return QDir(programDir).filePath(QStringLiteral("report/") + fileName);
}

// Creates the output folder when needed; if it cannot be created or written to, PDFs go to the
// system temporary folder instead.
QString ReportOutputFolder() {
    const QString programDir = DMData ? DMData->programDir() : QCoreApplication::applicationDirPath();
    const QString folder = QDir(programDir).filePath(QStringLiteral("report/output"));
    if (QDir().mkpath(folder) && QFileInfo(folder).isWritable()) {
        return folder;
    }
    return QDir::tempPath();
}

// Every report text uses this face. The family list gives a second CJK family to try, and the
// point size is set as a fraction so layout sizes are kept as given.
QFont ReportFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The layout -------------------------------------------------------------------------------------

std::optional<ReportLayout> ReportLayout::fromJson(const QByteArray& data, QString* error) {
    // Stores the reason only when the caller asked for one, and always returns no layout.
    auto failWith = [error](const QString& why) -> std::optional<ReportLayout> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    // The parser's offset is a position in the data, so the message points the user to where the
    // JSON breaks.
    if (parseError.error != QJsonParseError::NoError) {
        return failWith(
            QStringLiteral("第 %1 个字符处有误（%2）").arg(parseError.offset).arg(parseError.errorString()));
    }
    if (!doc.isObject()) {
        return failWith(QStringLiteral("不是报表格式文件"));
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatTag)) {
        return failWith(QStringLiteral("不是本程序的报表格式"));
    }
    // A missing or non-numeric version reads as 0 and is refused like any other unsupported
    // version.
    if (root.value(QLatin1String("version")).toInt() != FormatVersion) {
        return failWith(
            QStringLiteral("报表格式版本 %1 不受支持").arg(root.value(QLatin1String("version")).toInt()));
    }

    JsonReader r;
    // Starts from ReportLayout's defaults; each key present in the file overrides its field, and
    // each absent key keeps the default.
    ReportLayout layout;

    const QJsonObject page = r.object(root.value(QLatin1String("page")), QStringLiteral("“page”"));
    layout.pageSize = r.text(page, "size", layout.pageSize);
    // Checked against the same table pageLayout uses, exactly and case-sensitively, so a size that
    // passes here always maps to its own paper.
    if (!ReportPageSizes().contains(layout.pageSize)) {
        r.fail(QStringLiteral("未知的纸张“%1”").arg(layout.pageSize));
    }
    const QString orientation = r.text(page, "orientation", QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape")) {
        r.fail(QStringLiteral("纸张方向应为 portrait 或 landscape"));
    }
    // An orientation other than the two names has already failed above; only the exact text
    // landscape sets the flag.
    layout.landscape = orientation == QLatin1String("landscape");
    // Margins are all or nothing: four numbers from 0 to 100 mm in left, top, right, bottom order.
    // Otherwise the defaults stay and the read fails.
    if (page.contains(QLatin1String("margins"))) {
        const QJsonArray m = r.array(page, "margins");
        if (m.size() != 4 || std::any_of(m.begin(), m.end(), [](const QJsonValue& v) {
                return !v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100;
            })) {
            r.fail(QStringLiteral("页边距应为 0 到 100 之间的四个数（左、上、右、下）"));
        } else {
            layout.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        }
    }
    layout.fontSize = r.number(page, "fontSize", layout.fontSize, 4, 72, QStringLiteral("字号"));
    layout.rowHeight = r.number(page, "rowHeight", layout.rowHeight, 2, 50, QStringLiteral("行高"));

    for (const QJsonValue& v : r.array(root, "title")) {
        const QJsonObject o = r.object(v, QStringLiteral("标题行"));
        // A title line without size gets 12 points, and one without bold is bold.
        layout.title.push_back({r.text(o, "text"), r.number(o, "size", 12, 4, 72, QStringLiteral("标题字号")),
                                r.flag(o, "bold", true)});
    }

    const QJsonObject header = r.object(root.value(QLatin1String("header")), QStringLiteral("“header”"));
    // Truncated to a whole count, so 2.7 becomes 2 fields to a row.
    layout.headerPerRow =
        int(r.number(header, "perRow", layout.headerPerRow, 1, 6, QStringLiteral("每行字段数")));
    for (const QJsonValue& v : r.array(header, "fields")) {
        const QJsonObject o = r.object(v, QStringLiteral("表头字段"));
        // The field name is trimmed and must not end up empty. The label is kept exactly, spaces
        // included, because it is printed straight before the value.
        ReportHeaderField f{r.text(o, "label"), r.text(o, "field").trimmed(), r.format(o)};
        if (f.field.isEmpty()) {
            r.fail(QStringLiteral("表头字段“%1”没有字段名").arg(f.label));
        }
        layout.headerFields.push_back(f);
    }

    const QJsonObject table = r.object(root.value(QLatin1String("table")), QStringLiteral("“table”"));
    for (const QJsonValue& v : r.array(table, "columns")) {
        const QJsonObject o = r.object(v, QStringLiteral("明细列"));
        ReportColumn c;
        c.field = r.text(o, "field").trimmed();
        c.title = r.text(o, "title");
        // Width in millimetres from 1 to 1000; columns that together are wider than the paper are
        // scaled down in geometry.
        c.width = r.number(o, "width", c.width, 1, 1000, QStringLiteral("列宽"));
        const QString align = r.text(o, "align", QStringLiteral("left"));
        if (auto a = ReportAlignFromName(align)) {
            c.align = *a;
        } else {
            r.fail(QStringLiteral("未知的对齐方式“%1”").arg(align));
        }
        c.format = r.format(o);
        // A column has no total unless it says so; any column with a total makes hasTotals true
        // and reserves the totals row.
        c.total = r.flag(o, "total", false);
        if (c.field.isEmpty()) {
            r.fail(QStringLiteral("明细列“%1”没有字段名").arg(c.title));
        }
        layout.columns.push_back(c);
    }
    layout.totalsLabel = r.text(table, "totalsLabel", layout.totalsLabel);

    const QJsonObject footer = r.object(root.value(QLatin1String("footer")), QStringLiteral("“footer”"));
    layout.summary = r.text(footer, "summary", layout.summary);
    layout.footerLeft = r.text(footer, "left", layout.footerLeft);
    layout.footerRight = r.text(footer, "right", layout.footerRight);

    // Every key has been read by now; a failure anywhere discards the whole layout, so a half-read
    // layout is never returned.
    if (!r.ok()) {
        return failWith(r.error);
    }
    return layout;
}

// Writes every key, defaults included, in the shape fromJson reads, so a saved layout loads back
// to the same values; margins go in left, top, right, bottom order.
QByteArray ReportLayout::toJson() const {
    QJsonObject page{
        {QStringLiteral("size"), pageSize},
        {QStringLiteral("orientation"), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("margins"),
         QJsonArray{margins.left(), margins.top(), margins.right(), margins.bottom()}},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("rowHeight"), rowHeight},
    };
    QJsonArray titleLines;
    for (const auto& t : title) {
        titleLines.append(QJsonObject{{QStringLiteral("text"), t.text},
                                      {QStringLiteral("size"), t.pointSize},
                                      {QStringLiteral("bold"), t.bold}});
    }
    QJsonArray fields;
    for (const auto& f : headerFields) {
        fields.append(QJsonObject{{QStringLiteral("label"), f.label},
                                  {QStringLiteral("field"), f.field},
                                  {QStringLiteral("format"), ReportFormatName(f.format)}});
    }
    QJsonArray cols;
    for (const auto& c : columns) {
        cols.append(QJsonObject{{QStringLiteral("field"), c.field},
                                {QStringLiteral("title"), c.title},
                                {QStringLiteral("width"), c.width},
                                {QStringLiteral("align"), ReportAlignName(c.align)},
                                {QStringLiteral("format"), ReportFormatName(c.format)},
                                {QStringLiteral("total"), c.total}});
    }
    const QJsonObject root{
        {QStringLiteral("format"), QLatin1String(FormatTag)},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("page"), page},
        {QStringLiteral("title"), titleLines},
        {QStringLiteral("header"),
         QJsonObject{{QStringLiteral("perRow"), headerPerRow}, {QStringLiteral("fields"), fields}}},
        {QStringLiteral("table"),
         QJsonObject{{QStringLiteral("columns"), cols}, {QStringLiteral("totalsLabel"), totalsLabel}}},
        {QStringLiteral("footer"), QJsonObject{{QStringLiteral("summary"), summary},
                                               {QStringLiteral("left"), footerLeft},
                                               {QStringLiteral("right"), footerRight}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A size name missing from the table falls back to A4; the margins are taken as millimetres.
QPageLayout ReportLayout::pageLayout() const {
    QPageSize::PageSizeId id = QPageSize::A4;
    for (const auto& s : PageSizes) {
        if (pageSize == QLatin1String(s.name)) {
            id = s.id;
        }
    }
    return QPageLayout(QPageSize(id), landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

bool ReportLayout::hasTotals() const {
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.total; });
}

// Header field names without repeats, compared case-insensitively; the first spelling seen is
// kept.
QStringList ReportLayout::headerFieldNames() const {
    QStringList names;
    for (const auto& f : headerFields) {
        if (indexOfField(names, f.field) < 0) {
            names.append(f.field);
        }
    }
    return names;
}

// Line field names without repeats, compared case-insensitively, in column order with the first
// spelling kept.
QStringList ReportLayout::lineFieldNames() const {
    QStringList names;
    for (const auto& c : columns) {
        if (indexOfField(names, c.field) < 0) {
            names.append(c.field);
        }
    }
    return names;
}

// Loading and preparing --------------------------------------------------------------------------

bool TReport::LoadFromFile(const QString& path) {
    // Each failure is shown to the user and leaves the layout and file name loaded before
    // untouched; only a fully parsed layout replaces them.
    QFile file(path);
    if (!file.exists()) {
        ShowInfo(QStringLiteral("报表文件不存在：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowInfo(QStringLiteral("报表文件无法读取：\n%1\n%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    QString why;
    auto layout = ReportLayout::fromJson(file.readAll(), &why);
    if (!layout) {
        ShowInfo(QStringLiteral("报表文件格式错误：\n%1\n%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    m_layout = std::move(*layout);
    m_fileName = path;
    m_loaded = true;
    return true;
}

bool TReport::SaveToFile(const QString& path) {
    // Written aside and renamed, so a failed save never leaves half a layout behind.
    QSaveFile file(path);
    // commit puts the written file in place at the path; a failure at any step shows the file's
    // error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_layout.toJson()) < 0 || !file.commit()) {
        ShowInfo(QStringLiteral("报表文件保存失败：\n%1\n%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    // The saved path becomes the layout's file name, so PrintDocName follows it.
    m_fileName = path;
    m_loaded = true;
    return true;
}

// Clears the prepared state first, so a refused call never leaves older data counted as prepared.
// The lines dataset is required and must be open; the header may be null, but when given it must
// be open too.
bool TReport::Prepare(const shop::Dataset* header, const shop::Dataset* lines, const QString& corpName) {
    m_prepared = false;
    if (!m_loaded) {
        ShowInfo(QStringLiteral("报表文件未载入！"));
        return false;
    }
    if (!lines || !lines->isOpen() || (header && !header->isOpen())) {
        ShowInfo(QStringLiteral("报表数据未打开，不能打印！"));
        return false;
    }
    SetData(header, lines, corpName);
    return true;
}

// Copies the values out of the datasets, so later moves or edits in them do not change what
// prints. The time is taken once here, so {Now} and {Today} read the same on every page and in
// every output from this data.
void TReport::SetData(const shop::Dataset* header, const shop::Dataset* lines, const QString& corpName) {
    m_corpName = corpName;
    m_preparedAt = QDateTime::currentDateTime();
    // Earlier data is dropped first, so a call with a null header keeps no header values from a
    // previous bill.
    m_headerNames.clear();
    m_headerRow.clear();
    m_lineNames.clear();
    m_rows.clear();
    // The header dataset of a bill holds its one bill; only its first row is printed.
    if (header && header->isOpen()) {
        m_headerNames = fieldNamesOf(*header);
        // A header with no rows keeps its field names but no values; headerValue then gives
        // default values and header fields print empty.
        if (header->recordCount() > 0) {
            for (int i = 0; i < header->fieldCount(); ++i) {
                m_headerRow.push_back(header->fieldAt(0, i).value());
            }
        }
    }
    if (lines && lines->isOpen()) {
        m_lineNames = fieldNamesOf(*lines);
        m_rows.reserve(size_t(lines->recordCount()));
        for (int row = 0; row < lines->recordCount(); ++row) {
            std::vector<shop::Value> cells;
            cells.reserve(size_t(lines->fieldCount()));
            for (int i = 0; i < lines->fieldCount(); ++i) {
                cells.push_back(lines->fieldAt(row, i).value());
            }
            m_rows.push_back(std::move(cells));
        }
    }
    m_prepared = true;
}

// Lists the layout fields the data lacks. Header fields are looked up among the header's names and
// line fields among the lines' names, and each name is listed once. An empty list means every
// field the layout uses was found.
QStringList TReport::MissingFields() const {
    QStringList missing;
    for (const QString& f : m_layout.headerFieldNames()) {
        if (indexOfField(m_headerNames, f) < 0) {
            missing.append(f);
        }
    }
    for (const QString& f : m_layout.lineFieldNames()) {
        if (indexOfField(m_lineNames, f) < 0 && indexOfField(missing, f) < 0) {
            missing.append(f);
        }
    }
    return missing;
}

shop::Value TReport::headerValue(const QString& field) const {
    const int i = indexOfField(m_headerNames, field);
    // Also covers a header with names but no row, where the index is valid but the row is empty.
    if (i < 0 || size_t(i) >= m_headerRow.size()) {
        return {};
    }
    return m_headerRow[size_t(i)];
}

// Replaces each {Name} placeholder, where Name is a letter or underscore followed by letters,
// digits or underscores. The built-in names match case-sensitively and win over a header field of
// the same name. Other names are looked up among the header fields case-insensitively, and
// anything else is copied back with its braces. Example: "Page {Page} of {Pages}" on page 2 of 5
// gives "Page 2 of 5".
QString TReport::expand(const QString& text, int pageNo, int pageCount) const {
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString out;
    qsizetype from = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the plain text between the previous match and this one before adding the
        // replacement.
        out += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString name = m.captured(1);
        if (name == QLatin1String("CorpName")) {
            out += m_corpName;
        } else if (name == QLatin1String("Now")) {
            out += m_preparedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        } else if (name == QLatin1String("Today")) {
            out += m_preparedAt.toString(QStringLiteral("yyyy-MM-dd"));
        } else if (name == QLatin1String("Page")) {
            out += QString::number(pageNo);
        } else if (name == QLatin1String("Pages")) {
            out += QString::number(pageCount);
        } else if (name == QLatin1String("Rows")) {
            out += QString::number(m_rows.size());
        } else if (indexOfField(m_headerNames, name) >= 0) {
            out += FormatReportValue(headerValue(name), ReportFormat::General);
        } else {
            out += m.captured(0);
        }
    }
    // The tail after the last placeholder, or the whole text when nothing matched.
    out += text.mid(from);
    return out;
}

// Sums the column over every copied row, not just one page's rows; a column whose field the lines
// lack gives empty text.
QString TReport::totalText(const ReportColumn& column) const {
    const int i = indexOfField(m_lineNames, column.field);
    if (i < 0) {
        return {};
    }
    shop::Money sum;
    bool wholeNumbers = true;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const shop::Value& v = m_rows[row][size_t(i)];
        if (shop::valueIsNull(v)) {
            continue;
        }
        // Stays true only while every non-null cell is a whole number; General and YesNo columns
        // use it to choose the form. Example: 3 and 4 give 7 without decimals, while 3 and 2.5
        // give 5.5 in the two-decimal form.
        wholeNumbers = wholeNumbers && std::holds_alternative<int64_t>(v);
        sum += shop::valueMoney(v);
    }
    switch (column.format) {
    case ReportFormat::Integer:
        return integerText(sum);
    case ReportFormat::TwoDecimals:
        return MoneyText(sum);
    case ReportFormat::General:
    case ReportFormat::YesNo:
        break;
    }
    return wholeNumbers ? integerText(sum) : MoneyText(sum);
}

// Page geometry, in millimetres of the printable area -------------------------------------------

struct TReport::Geometry {
    double width = 0;
    double height = 0;
    std::vector<double> titleHeights;
    double tableTop = 0;     // below the title and header bands
    double bodyHeight = 0;   // room for table rows under the column titles
    double totalsHeight = 0; // totals row and summary on the last page
    double tableLeft = 0;
    std::vector<double> columnWidths;
    int rowsPerPage = 1;
};

TReport::Geometry TReport::geometry(double widthMm, double heightMm) const {
    const ReportLayout& l = m_layout;
    Geometry g;
    g.width = widthMm;
    g.height = heightMm;
    double y = 0;
    for (const auto& t : l.title) {
        // A title line is 1.6 times its point size high; a 12 pt line is 12 × 0.353 × 1.6, about
        // 6.8 mm.
        g.titleHeights.push_back(t.pointSize * PointInMm * 1.6);
        y += g.titleHeights.back();
    }
    if (!l.title.empty()) {
        y += BandGap;
    }
    if (!l.headerFields.empty()) {
        const int perRow = std::max(1, l.headerPerRow);
        // Rounds up: 5 header fields at 3 to a row take 2 rows.
        const int rows = (int(l.headerFields.size()) + perRow - 1) / perRow;
        y += rows * l.rowHeight + BandGap;
    }
    g.tableTop = y;
    // The page footer reserves a gap plus one row at the bottom.
    const double footer = BandGap + l.rowHeight;
    // What is left for rows after the title and header bands, the column-title row and the footer.
    // Example: 277 mm high, table top at 30, rows of 6 mm: 277 − 30 − 6 − 8 leaves 233 mm.
    g.bodyHeight = std::max(0.0, heightMm - g.tableTop - l.rowHeight - footer);
    // The epsilon keeps an exact fit from losing a row to rounding. At least one row goes on each
    // page even when none fits, so paging always moves on. With 233 mm and 6 mm rows that is 38.
    g.rowsPerPage = std::max(1, int(std::floor(g.bodyHeight / l.rowHeight + 1e-6)));
    // Room the last page needs under its rows: one row for the totals if any column totals, plus
    // one and a half rows for the summary, matching the half-row gap paintPage leaves above it.
    g.totalsHeight = (l.hasTotals() ? l.rowHeight : 0) + (l.summary.isEmpty() ? 0 : l.rowHeight * 1.5);

    // Columns wider than the paper are narrowed together rather than cut off.
    double total = 0;
    for (const auto& c : l.columns) {
        total += c.width;
    }
    // Example: columns totalling 300 mm on a 190 mm page are scaled by 190/300, while columns
    // totalling 150 mm keep their widths.
    const double scale = total > widthMm && total > 0 ? widthMm / total : 1.0;
    for (const auto& c : l.columns) {
        g.columnWidths.push_back(c.width * scale);
    }
    // Centres the table: 150 mm of columns on a 190 mm page start 20 mm in, and a scaled table
    // starts at 0.
    g.tableLeft = std::max(0.0, (widthMm - total * scale) / 2);
    return g;
}

// Every page but the last holds rowsPerPage rows at most; the last holds the rows that still fit
// above the totals and summary, and is marked last so only it draws them. With no rows there is
// still one page.
std::vector<TReport::PagePlan> TReport::paginate(const Geometry& g) const {
    const int n = int(m_rows.size());
    const double rh = m_layout.rowHeight;
    // Rows that fit on a page that must also hold the totals and summary; it can be 0 when those
    // alone fill the body.
    const int fitWithTotals = std::max(0, int(std::floor((g.bodyHeight - g.totalsHeight) / rh + 1e-6)));
    std::vector<PagePlan> pages;
    int row = 0;
    while (true) {
        const int left = n - row;
        // What remains fits alongside the totals, so this is the last page; it has zero rows when
        // fitWithTotals is 0 and every row is already placed.
        if (left <= fitWithTotals) {
            pages.push_back({row, left, true});
            break;
        }
        int take = std::min(left, g.rowsPerPage);
        // The totals never stand alone on a page when a line can keep them company.
        if (take == left && fitWithTotals >= 1) {
            take = left - 1;
        }
        pages.push_back({row, take, false});
        row += take;
    }
    return pages;
}

// Counts pages from the layout's printable area in millimetres, without painting anything.
int TReport::PageCount() const {
    const QRectF paint = m_layout.pageLayout().paintRect(QPageLayout::Millimeter);
    return int(paginate(geometry(paint.width(), paint.height())).size());
}

// Painting ---------------------------------------------------------------------------------------

namespace {

// Paints nothing: keeps each text run the painter hands over, with where it starts, page by page.
class TextRecorderEngine final : public QPaintEngine {
public:
    // Claims every feature, so QPainter passes drawing calls straight to this engine instead of
    // breaking them down first.
    TextRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // One inner list per page, with texts in the order they were drawn.
    std::vector<std::vector<ReportText>> pages; // positions in device pixels

    void newPage() { pages.emplace_back(); }

    // Each painting starts over with one empty page, and newPage adds the pages after it.
    bool begin(QPaintDevice*) override {
        pages.assign(1, {});
        m_transform = QTransform();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Tracks the painter's transform so item positions can be mapped into device pixels.
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyTransform) {
            m_transform = changed.transform();
        }
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QPointF at = m_transform.map(p);
        // Scales the run's width by the horizontal factor, so m_lastWidth is in the same pixels as
        // the mapped positions.
        const qreal width = item.width() * m_transform.m11();
        std::vector<ReportText>& page = pages.back();
        // A text falls into runs where the font changes; a run that goes on where the last one
        // stopped belongs to the same text.
        if (!page.empty() && std::abs(page.back().pos.y() - at.y()) < 0.5 &&
            std::abs(page.back().pos.x() + m_lastWidth - at.x()) < 1.0) {
            // The run lies within half a pixel of the same baseline and within a pixel of where
            // the last run ended, so it is appended and the end point moves on by its width.
            page.back().text += item.text();
            m_lastWidth += width;
            return;
        }
        // Otherwise a new text starts at the mapped point.
        page.push_back({item.text(), at});
        m_lastWidth = width;
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    // The using lines keep the base class overloads visible beside these overrides; shapes, lines
    // and images draw nothing, since only texts are recorded.
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

private:
    QTransform m_transform;
    qreal m_lastWidth = 0;
};

// A page of the given printable size at the PDF writer's resolution, so texts are measured and
// cut exactly as in the PDF.
class TextRecorderDevice final : public QPaintDevice {
public:
    // The size is the printable area in millimetres, as DrawnTexts passes it.
    explicit TextRecorderDevice(QSizeF sizeMm) : m_sizeMm(sizeMm) {}
    ~TextRecorderDevice() override = default;

    // The engine is mutable because paintEngine is const yet must record into it.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    void newPage() { m_engine.newPage(); }
    const std::vector<std::vector<ReportText>>& pages() const { return m_engine.pages; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            // Pixels at PdfResolution: a 190 mm wide area gives 190 / 25.4 × 300, which rounds to
            // 2244.
            return int(std::lround(m_sizeMm.width() / 25.4 * PdfResolution));
        case PdmHeight:
            return int(std::lround(m_sizeMm.height() / 25.4 * PdfResolution));
        case PdmWidthMM:
            return int(std::lround(m_sizeMm.width()));
        case PdmHeightMM:
            return int(std::lround(m_sizeMm.height()));
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return PdfResolution;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Any other metric is left to the base class.
        return QPaintDevice::metric(metric);
    }

private:
    QSizeF m_sizeMm;
    mutable TextRecorderEngine m_engine;
};

} // namespace

// Each page after the first needs a new page from the device, and a failure there stops rendering.
bool TPagedPrint::Render(QPagedPaintDevice& device) const {
    return RenderPages(device, [&device] { return device.newPage(); });
}

// Sizes the page from the device: its pixels divided by pixels per millimetre give the printable
// area, which drives geometry and paging. Each page is then painted while the one painter stays
// open between pages. Returns false when the painter cannot start, a new page fails, or the
// painter fails to end.
bool TReport::RenderPages(QPaintDevice& device, const std::function<bool()>& newPage) const {
    QPainter p;
    if (!p.begin(&device)) {
        return false;
    }
    // Logical dpi over 25.4 gives pixels per millimetre; a 300 dpi writer gives about 11.81.
    const double pxPerMm = device.logicalDpiX() / 25.4;
    const double pxPerMmY = device.logicalDpiY() / 25.4;
    const Geometry g = geometry(device.width() / pxPerMm, device.height() / pxPerMmY);
    const std::vector<PagePlan> pages = paginate(g);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !newPage()) {
            return false;
        }
        paintPage(p, g, pxPerMm, pages[i], int(i) + 1, int(pages.size()));
    }
    return p.end();
}

// Replays the drawing on a recorder the size of PrintPageLayout's printable area and returns the
// texts page by page, with positions in millimetres of that area; a failed render gives no pages.
std::vector<std::vector<ReportText>> TPagedPrint::DrawnTexts() const {
    const QRectF paint = PrintPageLayout().paintRect(QPageLayout::Millimeter);
    TextRecorderDevice device(paint.size());
    if (!RenderPages(device, [&device] {
            device.newPage();
            return true;
        })) {
        return {};
    }
    std::vector<std::vector<ReportText>> pages = device.pages();
    const double pxPerMm = PdfResolution / 25.4;
    for (auto& page : pages) {
        for (ReportText& t : page) {
            // Divides by the recorder's 300 / 25.4 pixels per millimetre.
            t.pos /= pxPerMm;
        }
    }
    return pages;
}

// k is pixels per millimetre; every position below is worked out in millimetres of the printable
// area and turned into pixels by rect.
void TReport::paintPage(QPainter& p, const Geometry& g, double k, const PagePlan& page, int pageNo,
                        int pageCount) const {
    const ReportLayout& l = m_layout;
    const double rh = l.rowHeight;
    auto rect = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };
    // A text too wide for its cell is cut with a trailing ellipsis, measured with the painter's
    // font on the painter's device, and centred vertically.
    auto drawText = [&p](const QRectF& r, const QString& text, Qt::Alignment align) {
        const QFontMetricsF fm(p.font(), p.device());
        p.drawText(r, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, r.width()));
    };
    // A table cell keeps CellPadding clear on both sides, so a 20 mm cell leaves 17.6 mm for its
    // text.
    auto cellText = [&](double x, double y, double w, const QString& text, Qt::Alignment align) {
        drawText(rect(x + CellPadding, y, w - 2 * CellPadding, rh), text, align);
    };
    QPen pen(Qt::black);
    // A 0.2 mm line at any resolution.
    pen.setWidthF(0.2 * k);
    p.setPen(pen);

    // Title band: centred lines.
    double y = 0;
    for (size_t i = 0; i < l.title.size(); ++i) {
        p.setFont(ReportFont(l.title[i].pointSize, l.title[i].bold));
        drawText(rect(0, y, g.width, g.titleHeights[i]), expand(l.title[i].text, pageNo, pageCount),
                 Qt::AlignHCenter);
        y += g.titleHeights[i];
    }

    // Header band: "label value" cells, perRow to a row.
    p.setFont(ReportFont(l.fontSize, false));
    if (!l.headerFields.empty()) {
        const int perRow = std::max(1, l.headerPerRow);
        const double cellWidth = g.width / perRow;
        const int rows = (int(l.headerFields.size()) + perRow - 1) / perRow;
        // The header band sits just above the table, worked back from tableTop by the gap and its
        // rows, so it starts right after the title band.
        const double top = g.tableTop - BandGap - rows * rh;
        for (size_t i = 0; i < l.headerFields.size(); ++i) {
            const auto& f = l.headerFields[i];
            // Fields fill rows left to right: with 3 to a row, index 4 lands in the second row,
            // second cell.
            const double x = double(int(i) % perRow) * cellWidth;
            const double fy = top + double(int(i) / perRow) * rh;
            // The label is expanded and the value follows it with nothing between; any separator
            // comes from the label's own text.
            drawText(rect(x, fy, cellWidth - CellPadding, rh),
                     expand(f.label, pageNo, pageCount) + FormatReportValue(headerValue(f.field), f.format),
                     Qt::AlignLeft);
        }
    }

    // Line table: column titles on every page, then this page's rows.
    y = g.tableTop;
    // Column titles are bold on a grey fill and repeat on every page.
    p.setFont(ReportFont(l.fontSize, true));
    double x = g.tableLeft;
    for (size_t c = 0; c < l.columns.size(); ++c) {
        const QRectF r = rect(x, y, g.columnWidths[c], rh);
        p.fillRect(r, QColor(230, 230, 230));
        p.drawRect(r);
        cellText(x, y, g.columnWidths[c], l.columns[c].title, Qt::AlignHCenter);
        x += g.columnWidths[c];
    }
    y += rh;
    p.setFont(ReportFont(l.fontSize, false));
    // Looked up once per page; -1 marks a field the lines lack, whose cells are drawn empty but
    // keep their border.
    std::vector<int> fieldIndexes;
    for (const auto& c : l.columns) {
        fieldIndexes.push_back(indexOfField(m_lineNames, c.field));
    }
    for (int row = page.firstRow; row < page.firstRow + page.rowCount; ++row) {
        x = g.tableLeft;
        for (size_t c = 0; c < l.columns.size(); ++c) {
            p.drawRect(rect(x, y, g.columnWidths[c], rh));
            if (fieldIndexes[c] >= 0) {
                cellText(x, y, g.columnWidths[c],
                         FormatReportValue(lineValue(row, fieldIndexes[c]), l.columns[c].format),
                         qtAlign(l.columns[c].align));
            }
            x += g.columnWidths[c];
        }
        y += rh;
    }

    // Only the last page gets the totals, which cover every row; the first column shows the totals
    // label unless it is itself a total column.
    if (page.last && l.hasTotals()) {
        p.setFont(ReportFont(l.fontSize, true));
        x = g.tableLeft;
        for (size_t c = 0; c < l.columns.size(); ++c) {
            p.drawRect(rect(x, y, g.columnWidths[c], rh));
            if (l.columns[c].total) {
                cellText(x, y, g.columnWidths[c], totalText(l.columns[c]), qtAlign(l.columns[c].align));
            } else if (c == 0) {
                cellText(x, y, g.columnWidths[c], l.totalsLabel, Qt::AlignHCenter);
            }
            x += g.columnWidths[c];
        }
        y += rh;
        p.setFont(ReportFont(l.fontSize, false));
    }
    if (page.last && !l.summary.isEmpty()) {
        // Half a row below the table, as totalsHeight reserves, running from the table's left edge
        // to the page's right side.
        drawText(rect(g.tableLeft, y + rh * 0.5, g.width - g.tableLeft, rh),
                 expand(l.summary, pageNo, pageCount), Qt::AlignLeft);
    }

    // Page footer.
    p.setFont(ReportFont(std::max(4.0, l.fontSize - 1), false));
    // The footer is the bottom row of the printable area, in a font one point smaller than the
    // body but never under 4 points.
    const double fy = g.height - rh;
    drawText(rect(0, fy, g.width / 2, rh), expand(l.footerLeft, pageNo, pageCount), Qt::AlignLeft);
    drawText(rect(g.width / 2, fy, g.width / 2, rh), expand(l.footerRight, pageNo, pageCount),
             Qt::AlignRight);
}

// Output -----------------------------------------------------------------------------------------

QString TReport::PrintDocName() const {
    // The layout file's name without its folder and last extension; empty when no file has been
    // loaded or saved.
    return QFileInfo(m_fileName).completeBaseName();
}

// The last title line, expanded as if on page 1 of 1, so page placeholders there read 1.
QString TReport::PrintTitle() const {
    return m_layout.title.empty() ? QString() : expand(m_layout.title.back().text, 1, 1);
}

// The dialog asks for painting again whenever the preview needs it, and each time Render lays the
// pages out for the printer it passes. Returns true when the user accepts the dialog.
bool TPagedPrint::ShowPreview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PrintPageLayout());
    printer.setDocName(PrintDocName());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("报表预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { Render(*target); });
    return dialog.exec() == QDialog::Accepted;
}

// The document name plus a timestamp down to milliseconds, so PDFs saved one after another get
// different names.
QString TPagedPrint::defaultPdfName() const {
    QString base = PrintDocName();
    if (base.isEmpty()) {
        base = QStringLiteral("report");
    }
    return base + QLatin1Char('-') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) +
           QStringLiteral(".pdf");
}

bool TPagedPrint::Print() const {
    if (!ReadyToPrint()) {
        return false;
    }
    // Without a default printer the report goes to a PDF in the output folder instead, and the
    // user is told where it is.
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QString path = QDir(ReportOutputFolder()).filePath(defaultPdfName());
        if (!ExportPdf(path)) {
            return false;
        }
        ShowInfo(
            QStringLiteral("没有找到打印机，报表已存为 PDF 文件：\n%1").arg(QDir::toNativeSeparators(path)));
        return true;
    }
    // High resolution, so the pages are measured at the printer's own resolution.
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setPageLayout(PrintPageLayout());
    printer.setDocName(PrintDocName());
    if (!Render(printer)) {
        ShowInfo(QStringLiteral("打印失败！"));
        return false;
    }
    return true;
}

// The writer lives in its own block, so it is destroyed and the file finished before the file is
// checked.
bool TPagedPrint::ExportPdf(const QString& path) const {
    bool painted = false;
    {
        QPdfWriter writer(path);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(PrintPageLayout());
        writer.setCreator(QCoreApplication::applicationName());
        const QString title = PrintTitle();
        if (!title.isEmpty()) {
            writer.setTitle(title);
        }
        painted = Render(writer);
    }
    // Fails when painting failed or when no file exists at the path afterwards.
    if (!painted || !QFileInfo(path).isFile()) {
        ShowInfo(QStringLiteral("PDF 文件写入失败：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

} // namespace shop::ui
