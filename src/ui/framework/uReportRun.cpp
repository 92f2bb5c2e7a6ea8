/*
 * Loads a report file and, depending on the requested action, either opens the designer over
 * unprepared data or prepares the report and then previews or prints it.
 */
#include "uReportRun.h"

#include "uDMData.h"
#include "uReport.h"
#include "uReportDesign.h"

namespace shop::ui {

bool RunReport(ReportAction how, const QString& fileName, const shop::Dataset* header,
               const shop::Dataset* lines, QWidget* parent) {
    const QString path = ReportFilePath(fileName);
    TReport report;
    if (!report.LoadFromFile(path)) {
        return false;
    }
    // Without a data module the corporation name stays empty.
    const QString corpName = DMData ? QString::fromStdString(DMData->session().SysCorpName) : QString();
    if (how == ReportAction::Design) {
        // The designer previews whatever data there is; a bill not yet saved simply shows none.
        report.SetData(header, lines, corpName);
        TFrmReportDesign design(report, path, parent);
        design.exec();
        // Designing reports success whatever the designer's outcome; only a failed load stops it.
        return true;
    }
    if (!report.Prepare(header, lines, corpName)) {
        return false;
    }
    if (how == ReportAction::Preview) {
        report.ShowPreview(parent);
        return true;
    }
    return report.Print();
}

} // namespace shop::ui
