// The command about reports: report.

#include "app/tools/CliRun.h"
#include "app/tools/CliSupport.h"

#include "common/Translate.h"
#include "data/engine/Query.h"
#include "reports/ReportExport.h"
#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"

#include <QDir>
#include <QFileInfo>

using namespace CliSupport;

namespace {

ReportPdfWriter &pdfWriter()
{
    static ReportPdfWriter writer;
    return writer;
}

} // namespace

void setReportPdfWriter(ReportPdfWriter writer)
{
    pdfWriter() = std::move(writer);
}

namespace CliRun {

// report DIR TEMPLATE --from DATE --to DATE [--employee ID] OUT: a report template rendered with
// the same variables and filter as the reports window, written by OUT's extension.
int report(const CliCall &call, QTextStream &out, QTextStream &err)
{
    const QStringList &positional = call.positional;
    const QString fromText = call.value(QStringLiteral("--from"));
    const QString toText = call.value(QStringLiteral("--to"));
    const QString employee = call.value(QStringLiteral("--employee"));
    if (positional.size() != 3 || fromText.isEmpty() || toText.isEmpty())
        return call.usageError(err);
    const QDate from = QDate::fromString(fromText, QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(toText, QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid()) {
        err << "rostavo-cli: dates are written yyyy-MM-dd, as 2024-05-06.\n";
        return 2;
    }
    if (from > to) {
        err << "rostavo-cli: "
            << TranslateText(QStringLiteral("The From date should be earlier "
                                            "than the To date."))
            << '\n';
        return 1;
    }
    const QString output = positional.at(2);
    const bool pdf =
        QFileInfo(output).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    if (!pdf && !ReportExport::isTextFormat(output)) {
        err << "rostavo-cli: reports are written as PDF, HTML, CSV or ODT files; give OUT one of "
               "the extensions .pdf, .html, .csv or .odt.\n";
        return 2;
    }
    if (pdf && !pdfWriter()) {
        err << "rostavo-cli: PDF output is not available here.\n";
        return 1;
    }
    int rc = 0;
    auto s = openFolder(positional.at(0), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        // A template file, or the name of one in the folder's reports folder.
        QString path = positional.at(1);
        if (!QFileInfo(path).isFile()) {
            const QString named =
                s->config.ReportsPath + path +
                (path.endsWith(ReportTemplate::Extension) ? QString() : ReportTemplate::Extension);
            if (QFileInfo(named).isFile() || !path.contains(QLatin1Char('/')))
                path = named;
        }
        if (!QFileInfo(path).isFile()) {
            err << "rostavo-cli: " << TranslateText(QStringLiteral("Missing report file:")) << ' '
                << QDir::toNativeSeparators(path) << ".\n";
            return 1;
        }
        if (!employee.isEmpty()) {
            Query q(s->dm->DB);
            q.setSql(QStringLiteral(
                "SELECT \"EmployeeID\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"));
            q.bindValue(0, employee);
            q.open();
            if (q.recordCount() == 0) {
                err << "rostavo-cli: there is no employee \"" << employee << "\".\n";
                return 1;
            }
        }
        const ReportTemplate report = ReportTemplate::load(path);
        const RenderedReport rendered = RunReportTemplate(
            s->dm->DB, report, {from, to, employee, QDateTime::currentDateTime(), s->dm.get()});
        QString error;
        const bool written = pdf ? pdfWriter()(rendered, output, &error)
                                 : ReportExport::writeFile(rendered, output, &error);
        if (!written) {
            err << "rostavo-cli: " << error << '\n';
            return 1;
        }
        out << "Wrote " << QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()) << " ("
            << (report.title.isEmpty() ? QFileInfo(path).completeBaseName() : report.title) << ", "
            << rendered.detailCount << " rows).\n";
        return 0;
    });
}

} // namespace CliRun
