#pragma once

#include <QString>

class QWidget;

namespace shop {
class Dataset;
}

namespace shop::ui {

enum class ReportAction { Print, Preview, Design };

// The print button's three commands over a report file under report/: load it, fill it from the
// header data (nullptr for a list report) and the line data, then print, preview or open the
// designer. Loading and preparing say themselves what went wrong; nothing happens after that.
// Returns true when the report was printed, previewed or designed.
bool RunReport(ReportAction how, const QString& fileName, const shop::Dataset* header,
               const shop::Dataset* lines, QWidget* parent);

} // namespace shop::ui
