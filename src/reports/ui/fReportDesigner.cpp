#include "reports/ui/fReportDesigner.h"

#include "common/Prompter.h"
#include "data/engine/EngineError.h"
#include "reports/ReportExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels set in the constructor, and the last entry serves as the
// number of columns. A new field needs a place in both, and in addColumnRow() and
// currentTemplate().
enum ColumnField { CCaption, CExpression, CWidth, CAlign, CFormat, CTotal, CFieldCount };
enum GroupField { GExpression, GHeader, GFooter, GNewPage, GTotals, GFieldCount };

// The order must be that of ColumnAlign, because the enum value is used as an index into this list
// and the index is cast back to the enum.
const QStringList Aligns{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
// The blank first entry stands for no format. The words are lower case because parse() lowers what
// it reads and choice() looks for an exact match.
const QStringList Formats{QString(),
                          QStringLiteral("date"),
                          QStringLiteral("time"),
                          QStringLiteral("datetime"),
                          QStringLiteral("weekday"),
                          QStringLiteral("decimal"),
                          QStringLiteral("currency")};
const QStringList Totals{QString(),
                         QStringLiteral("sum"),
                         QStringLiteral("count"),
                         QStringLiteral("avg"),
                         QStringLiteral("min"),
                         QStringLiteral("max")};

// Blank lines at the end are dropped and those in between kept: "a", blank, "b", blank gives "a",
// blank, "b". An empty box gives an empty list rather than one empty line, so toText() leaves the
// band out.
QStringList linesOf(const QPlainTextEdit *edit)
{
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// A value that is not in the list selects the first entry. The index is set before the caller
// connects any signal, so the first selection does not count as an edit.
QComboBox *choice(const QStringList &items, const QString &current, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    const int i = int(items.indexOf(current));
    box->setCurrentIndex(i < 0 ? 0 : i);
    return box;
}

// A box about three lines high for a band. Tab moves on to the next field instead of going into
// the text, where it would end up in the printed line.
QPlainTextEdit *bandEdit(QWidget *parent, const char *name)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * 3 + 12);
    return e;
}

} // namespace

TfrmReportDesigner::TfrmReportDesigner(const ReportTemplate &report, const QString &path,
                                       const QString &reportsFolder, Database &db,
                                       const ReportRequest &request, Prompter &prompter,
                                       QWidget *parent)
    : QDialog(parent), m_path(path), m_folder(reportsFolder), m_db(db), m_request(request),
      m_prompter(prompter), m_base(report), m_previewTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(400);
    connect(m_previewTimer, &QTimer::timeout, this, &TfrmReportDesigner::refreshPreview);

    auto *tabs = new QTabWidget(this);
    // The report: title, data, bands.
    auto *reportPage = new QWidget(tabs);
    auto *form = new QFormLayout(reportPage);
    edtTitle = new QLineEdit(reportPage);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    cboOrientation =
        choice({QStringLiteral("Portrait"), QStringLiteral("Landscape")}, QString(), reportPage);
    cboOrientation->setObjectName(QStringLiteral("cboOrientation"));
    tabSql = new QTabWidget(reportPage);
    tabSql->setObjectName(QStringLiteral("tabSql"));
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    const auto sqlEdit = [this, &mono](const char *name) {
        auto *e = new QPlainTextEdit(tabSql);
        e->setObjectName(QLatin1String(name));
        e->setTabChangesFocus(true);
        e->setFont(mono);
        tabSql->addTab(e, QString());
        return e;
    };
    edtSql = sqlEdit("edtSql");
    edtServerSql = sqlEdit("edtServerSql");
    edtSubSql = sqlEdit("edtSubSql");
    edtServerSubSql = sqlEdit("edtServerSubSql");
    // The tab names them on screen; a screen reader is told in full.
    edtSql->setAccessibleName(QStringLiteral("SQL of the main data set"));
    edtServerSql->setAccessibleName(QStringLiteral("SQL of the main data set, PostgreSQL server"));
    edtSubSql->setAccessibleName(QStringLiteral("SQL of the second data set"));
    edtServerSubSql->setAccessibleName(
        QStringLiteral("SQL of the second data set, PostgreSQL server"));
    btnTestSql = new QPushButton(QStringLiteral("&Test SQL"), reportPage);
    btnTestSql->setObjectName(QStringLiteral("btnTestSql"));
    chkTimesheet = new QCheckBox(QStringLiteral("Weekly &timesheet from the SQL (key, date and "
                                                "time, hours)"),
                                 reportPage);
    chkTimesheet->setObjectName(QStringLiteral("chkTimesheet"));
    edtReportTitle = bandEdit(reportPage, "edtReportTitle");
    edtPageHeader = bandEdit(reportPage, "edtPageHeader");
    edtSummary = bandEdit(reportPage, "edtSummary");
    chkSummaryTotals = new QCheckBox(QStringLiteral("Totals row at the end"), reportPage);
    chkSummaryTotals->setObjectName(QStringLiteral("chkSummaryTotals"));
    edtPageFooter = bandEdit(reportPage, "edtPageFooter");
    auto *sqlButtons = new QHBoxLayout;
    sqlButtons->addWidget(chkTimesheet, 1);
    sqlButtons->addWidget(btnTestSql);
    // Tab in the order they stand: the timesheet box before the button beside it.
    setTabOrder(edtSql, chkTimesheet);
    setTabOrder(chkTimesheet, btnTestSql);
    setTabOrder(btnTestSql, edtReportTitle);
    form->addRow(QStringLiteral("T&itle:"), edtTitle);
    form->addRow(QStringLiteral("&Orientation:"), cboOrientation);
    form->addRow(QStringLiteral("&SQL:"), tabSql);
    form->addRow(QString(), sqlButtons);
    form->addRow(QStringLiteral("Report title:"), edtReportTitle);
    form->addRow(QStringLiteral("Page header:"), edtPageHeader);
    form->addRow(QStringLiteral("Summary:"), edtSummary);
    form->addRow(QString(), chkSummaryTotals);
    form->addRow(QStringLiteral("Page footer:"), edtPageFooter);
    auto *hint = new QLabel(
        QStringLiteral("One line per printed line. Put expressions in square brackets: "
                       "[EmployeeID], [FormatDec(Sum(Hours))], [varDateFrom], page [Page] of "
                       "[TotalPages]."),
        reportPage);
    hint->setWordWrap(true);
    form->addRow(hint);
    tabs->addTab(reportPage, QStringLiteral("&Report"));

    // Columns.
    auto *columnPage = new QWidget(tabs);
    auto *columnLayout = new QVBoxLayout(columnPage);
    grdColumns = new QTableWidget(0, CFieldCount, columnPage);
    grdColumns->setAccessibleName(QStringLiteral("Columns"));
    grdColumns->setObjectName(QStringLiteral("grdColumns"));
    grdColumns->setHorizontalHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Expression"),
                                           QStringLiteral("Width"), QStringLiteral("Align"),
                                           QStringLiteral("Format"), QStringLiteral("Total")});
    grdColumns->horizontalHeader()->setSectionResizeMode(CExpression, QHeaderView::Stretch);
    grdColumns->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    btnAddColumn = new QPushButton(QStringLiteral("&Add"), columnPage);
    btnAddColumn->setObjectName(QStringLiteral("btnAddColumn"));
    btnRemoveColumn = new QPushButton(QStringLiteral("Re&move"), columnPage);
    btnRemoveColumn->setObjectName(QStringLiteral("btnRemoveColumn"));
    btnColumnUp = new QPushButton(QStringLiteral("&Up"), columnPage);
    btnColumnUp->setObjectName(QStringLiteral("btnColumnUp"));
    btnColumnDown = new QPushButton(QStringLiteral("&Down"), columnPage);
    btnColumnDown->setObjectName(QStringLiteral("btnColumnDown"));
    auto *columnButtons = new QHBoxLayout;
    for (QPushButton *b : {btnAddColumn, btnRemoveColumn, btnColumnUp, btnColumnDown})
        columnButtons->addWidget(b);
    columnButtons->addStretch(1);
    columnLayout->addWidget(grdColumns, 1);
    columnLayout->addLayout(columnButtons);
    tabs->addTab(columnPage, QStringLiteral("&Columns"));

    // Groups.
    auto *groupPage = new QWidget(tabs);
    auto *groupLayout = new QVBoxLayout(groupPage);
    grdGroups = new QTableWidget(0, GFieldCount, groupPage);
    grdGroups->setAccessibleName(QStringLiteral("Groups"));
    grdGroups->setObjectName(QStringLiteral("grdGroups"));
    grdGroups->setHorizontalHeaderLabels({QStringLiteral("Group on"), QStringLiteral("Header"),
                                          QStringLiteral("Footer"), QStringLiteral("New page"),
                                          QStringLiteral("Totals")});
    grdGroups->horizontalHeader()->setSectionResizeMode(GHeader, QHeaderView::Stretch);
    grdGroups->horizontalHeader()->setSectionResizeMode(GFooter, QHeaderView::Stretch);
    btnAddGroup = new QPushButton(QStringLiteral("A&dd group"), groupPage);
    btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
    btnRemoveGroup = new QPushButton(QStringLiteral("Remo&ve group"), groupPage);
    btnRemoveGroup->setObjectName(QStringLiteral("btnRemoveGroup"));
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(btnAddGroup);
    groupButtons->addWidget(btnRemoveGroup);
    groupButtons->addStretch(1);
    groupLayout->addWidget(grdGroups, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("Rows with the same value form a group: "
                                                     "let the SQL order the rows by it."),
                                      groupPage));
    groupLayout->addLayout(groupButtons);
    tabs->addTab(groupPage, QStringLiteral("&Groups"));

    txtPreview = new QTextBrowser(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setAccessibleName(QStringLiteral("Preview"));
    auto *splitter = new QSplitter(this);
    splitter->addWidget(tabs);
    splitter->addWidget(txtPreview);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setDefault(true); // Enter in a field saves the template
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSaveAs = new QPushButton(QStringLiteral("Save &As..."), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnSaveAs);
    buttons->addWidget(btnClose);
    auto *column = new QVBoxLayout(this);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);
    resize(1150, 720);

    load(report);

    for (QLineEdit *e : {edtTitle})
        connect(e, &QLineEdit::textChanged, this, &TfrmReportDesigner::changed);
    for (QPlainTextEdit *e : {edtSql, edtServerSql, edtSubSql, edtServerSubSql, edtReportTitle,
                              edtPageHeader, edtSummary, edtPageFooter})
        connect(e, &QPlainTextEdit::textChanged, this, &TfrmReportDesigner::changed);
    for (QCheckBox *c : {chkTimesheet, chkSummaryTotals})
        connect(c, &QCheckBox::toggled, this, &TfrmReportDesigner::changed);
    connect(cboOrientation, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::changed);
    connect(grdColumns, &QTableWidget::itemChanged, this, &TfrmReportDesigner::changed);
    connect(grdGroups, &QTableWidget::itemChanged, this, &TfrmReportDesigner::changed);
    connect(btnTestSql, &QPushButton::clicked, this, &TfrmReportDesigner::btnTestSqlClick);
    connect(btnAddColumn, &QPushButton::clicked, this, [this]() {
        addColumnRow(ReportColumn{QStringLiteral("New column"), QStringLiteral("''"), 10,
                                  ColumnAlign::Left, QString(), QString()});
        grdColumns->selectRow(grdColumns->rowCount() - 1);
        changed();
    });
    connect(btnRemoveColumn, &QPushButton::clicked, this, [this]() {
        const int row = grdColumns->currentRow();
        if (row >= 0) {
            grdColumns->removeRow(row);
            changed();
        }
    });
    connect(btnColumnUp, &QPushButton::clicked, this, [this]() { moveColumn(-1); });
    connect(btnColumnDown, &QPushButton::clicked, this, [this]() { moveColumn(1); });
    connect(btnAddGroup, &QPushButton::clicked, this, [this]() {
        ReportGroup g;
        g.expression = QStringLiteral("EmployeeID");
        g.header << QStringLiteral("[EmployeeID]");
        addGroupRow(g);
        changed();
    });
    connect(btnRemoveGroup, &QPushButton::clicked, this, [this]() {
        const int row = grdGroups->currentRow();
        if (row >= 0) {
            grdGroups->removeRow(row);
            changed();
        }
    });
    connect(btnSave, &QPushButton::clicked, this, [this]() { save(); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this]() { saveAs(); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmReportDesigner::reject);

    refreshPreview();
}

void TfrmReportDesigner::load(const ReportTemplate &report)
{
    m_loading = true;
    edtTitle->setText(report.title);
    cboOrientation->setCurrentIndex(report.landscape ? 1 : 0);
    edtSql->setPlainText(report.variable(QStringLiteral("SQL")));
    edtServerSql->setPlainText(report.variable(QStringLiteral("SQL.postgresql")));
    edtSubSql->setPlainText(report.variable(QStringLiteral("SubSQL")));
    edtServerSubSql->setPlainText(report.variable(QStringLiteral("SubSQL.postgresql")));
    chkTimesheet->setChecked(report.variable(QStringLiteral("Timesheet")) == QLatin1String("true"));
    edtReportTitle->setPlainText(report.reportTitle.join(QLatin1Char('\n')));
    edtPageHeader->setPlainText(report.pageHeader.join(QLatin1Char('\n')));
    edtSummary->setPlainText(report.summary.join(QLatin1Char('\n')));
    chkSummaryTotals->setChecked(report.summaryTotals);
    edtPageFooter->setPlainText(report.pageFooter.join(QLatin1Char('\n')));
    grdColumns->setRowCount(0);
    for (const ReportColumn &c : report.columns)
        addColumnRow(c);
    grdGroups->setRowCount(0);
    for (const ReportGroup &g : report.groups)
        addGroupRow(g);
    setWindowTitle(
        QStringLiteral("Report Designer - ") +
        (m_path.isEmpty() ? QStringLiteral("new report") : QFileInfo(m_path).completeBaseName()));
    m_loading = false;
    markRunningSql();
    tabSql->setCurrentWidget(
        EngineSqlName(m_db, report, QStringLiteral("SQL")) == QLatin1String("SQL") ? edtSql
                                                                                   : edtServerSql);
}

void TfrmReportDesigner::markRunningSql()
{
    // Which statement of each data set runs on this folder follows the text: on a server the
    // server's variant as soon as it holds any.
    const ReportTemplate t = currentTemplate();
    const QString main = EngineSqlName(m_db, t, QStringLiteral("SQL"));
    const QString second = EngineSqlName(m_db, t, QStringLiteral("SubSQL"));
    const QString runs = QStringLiteral(" (runs here)");
    tabSql->setTabText(0, QStringLiteral("Main data set") +
                              (main == QLatin1String("SQL") ? runs : QString()));
    tabSql->setTabText(1, QStringLiteral("Main, PostgreSQL server") +
                              (main != QLatin1String("SQL") ? runs : QString()));
    tabSql->setTabText(2, QStringLiteral("Second data set") +
                              (second == QLatin1String("SubSQL") ? runs : QString()));
    tabSql->setTabText(3, QStringLiteral("Second, PostgreSQL server") +
                              (second != QLatin1String("SubSQL") ? runs : QString()));
}

// Appends one row: three items for the texts and the width, three combo boxes for the choices.
// Callers that add a row on the user's behalf call changed() themselves.
void TfrmReportDesigner::addColumnRow(const ReportColumn &column)
{
    // The former value is put back at the end instead of false, because load() and moveColumn()
    // call this while they have the flag set themselves.
    const bool was = m_loading;
    m_loading = true;
    const int row = grdColumns->rowCount();
    grdColumns->insertRow(row);
    grdColumns->setItem(row, CCaption, new QTableWidgetItem(column.caption));
    grdColumns->setItem(row, CExpression, new QTableWidgetItem(column.expression));
    // Stored as a number and not as text, so the grid opens a number editor for the cell. The item
    // still reads as text, which currentTemplate() relies on.
    auto *width = new QTableWidgetItem;
    width->setData(Qt::EditRole, column.width);
    grdColumns->setItem(row, CWidth, width);
    // Widgets in cells do not raise the grid's itemChanged, so each box needs its own connection
    // to changed().
    const auto combo = [this](const QStringList &items, const QString &current) {
        QComboBox *box = choice(items, current, grdColumns);
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmReportDesigner::changed);
        return box;
    };
    // The alignment is an enum value used as an index into Aligns, while format and total are
    // looked up by their text.
    grdColumns->setCellWidget(row, CAlign, combo(Aligns, Aligns.at(int(column.align))));
    grdColumns->setCellWidget(row, CFormat, combo(Formats, column.format));
    grdColumns->setCellWidget(row, CTotal, combo(Totals, column.total));
    m_loading = was;
}

// Appends one row for a group, with the same saving of m_loading as in addColumnRow().
void TfrmReportDesigner::addGroupRow(const ReportGroup &group)
{
    const bool was = m_loading;
    m_loading = true;
    const int row = grdGroups->rowCount();
    grdGroups->insertRow(row);
    grdGroups->setItem(row, GExpression, new QTableWidgetItem(group.expression));
    // Several header lines share one cell, divided by line ends; currentTemplate() splits them
    // again.
    grdGroups->setItem(row, GHeader, new QTableWidgetItem(group.header.join(QLatin1Char('\n'))));
    grdGroups->setItem(row, GFooter, new QTableWidgetItem(group.footer.join(QLatin1Char('\n'))));
    for (const auto &[field, on] :
         {std::pair{int(GNewPage), group.newPage}, std::pair{int(GTotals), group.totals}}) {
        auto *item = new QTableWidgetItem;
        // The item is checkable but not editable, so the user can tick it but not type a text
        // beside the box.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        grdGroups->setItem(row, field, item);
    }
    m_loading = was;
}

// Moves the current column up with -1 or down with 1. The grid is rebuilt from the template
// because a row also holds combo boxes, which do not move along with its items.
void TfrmReportDesigner::moveColumn(int by)
{
    const int row = grdColumns->currentRow();
    const int to = row + by;
    // Stops when there is no current row or the target lies outside the grid: the first row cannot
    // go up, the last cannot go down.
    if (row < 0 || to < 0 || to >= grdColumns->rowCount())
        return;
    // The row numbers fit the list because currentTemplate() gives exactly one column for each
    // row. It leaves out no column, unlike groups, and this has to stay so.
    ReportTemplate t = currentTemplate();
    t.columns.move(row, to);
    m_loading = true;
    grdColumns->setRowCount(0);
    for (const ReportColumn &c : t.columns)
        addColumnRow(c);
    m_loading = false;
    // Rebuilding lost the selection. Selecting the new place lets the user press the same button
    // again and move the column further.
    grdColumns->selectRow(to);
    changed();
}

ReportTemplate TfrmReportDesigner::currentTemplate() const
{
    ReportTemplate t = m_base;
    t.title = edtTitle->text();
    t.landscape = cboOrientation->currentIndex() == 1;
    for (const auto &[name, edit] :
         {std::pair{"SQL", edtSql}, std::pair{"SQL.postgresql", edtServerSql},
          std::pair{"SubSQL", edtSubSql}, std::pair{"SubSQL.postgresql", edtServerSubSql}}) {
        const QString text = edit->toPlainText().trimmed();
        if (text.isEmpty() && QLatin1String(name) != QLatin1String("SQL"))
            t.removeVariable(QLatin1String(name));
        else
            t.setVariable(QLatin1String(name), text);
    }
    t.setVariable(QStringLiteral("Timesheet"),
                  chkTimesheet->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
    t.reportTitle = linesOf(edtReportTitle);
    t.pageHeader = linesOf(edtPageHeader);
    t.summary = linesOf(edtSummary);
    t.summaryTotals = chkSummaryTotals->isChecked();
    t.pageFooter = linesOf(edtPageFooter);
    t.columns.clear();
    const auto text = [](QTableWidget *grid, int row, int column) {
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QString();
    };
    const auto combo = [](QTableWidget *grid, int row, int column) {
        const auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, column));
        return box ? box->currentText() : QString();
    };
    for (int r = 0; r < grdColumns->rowCount(); ++r) {
        ReportColumn c;
        c.caption = text(grdColumns, r, CCaption);
        c.expression = text(grdColumns, r, CExpression);
        c.width = qBound(1, text(grdColumns, r, CWidth).toInt(), 1000);
        c.align = ColumnAlign(qMax(0, int(Aligns.indexOf(combo(grdColumns, r, CAlign)))));
        c.format = combo(grdColumns, r, CFormat);
        c.total = combo(grdColumns, r, CTotal);
        t.columns << c;
    }
    t.groups.clear();
    for (int r = 0; r < grdGroups->rowCount(); ++r) {
        ReportGroup g;
        g.expression = text(grdGroups, r, GExpression).trimmed();
        if (g.expression.isEmpty())
            continue;
        const auto lines = [](const QString &s) {
            return s.isEmpty() ? QStringList() : s.split(QLatin1Char('\n'));
        };
        g.header = lines(text(grdGroups, r, GHeader));
        g.footer = lines(text(grdGroups, r, GFooter));
        g.newPage = grdGroups->item(r, GNewPage)->checkState() == Qt::Checked;
        g.totals = grdGroups->item(r, GTotals)->checkState() == Qt::Checked;
        t.groups << g;
    }
    return t;
}

void TfrmReportDesigner::changed()
{
    if (m_loading)
        return;
    m_dirty = true;
    markRunningSql();
    m_previewTimer->start();
}

void TfrmReportDesigner::refreshPreview()
{
    m_previewTimer->stop();
    const ReportTemplate t = currentTemplate();
    QString failure;
    QString heading = QStringLiteral("The report cannot be laid out:");
    try {
        // Nothing runs until each statement reads as one statement that only reads: its result
        // columns are worked out, read-only, before a row is fetched.
        for (const char *name : {"SQL", "SubSQL"}) {
            const QString sql = EngineSql(m_db, t, QLatin1String(name));
            if (sql.isEmpty())
                continue;
            try {
                ReportResultFields(m_db, sql);
            } catch (...) {
                heading = QStringLiteral("The preview waits for SQL that is one statement and "
                                         "only reads:");
                throw;
            }
        }
        const RenderedReport report = RunReportTemplate(m_db, t, m_request);
        m_previewHtml = ReportExport::toHtml(report);
    } catch (const EngineError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        m_previewHtml = QStringLiteral("<p style=\"color: #b00020\"><b>") +
                        heading.toHtmlEscaped() + QStringLiteral("</b><br>") +
                        failure.toHtmlEscaped() + QStringLiteral("</p>");
    }
    txtPreview->setHtml(m_previewHtml);
}

void TfrmReportDesigner::btnTestSqlClick()
{
    ReportTemplate t = currentTemplate();
    if (EngineSql(m_db, t, QStringLiteral("SQL")).isEmpty()) {
        m_prompter.information(QStringLiteral("The SQL is empty."));
        return;
    }
    try {
        const PreparedReport p = PrepareReportData(m_db, t, m_request);
        m_prompter.information(QStringLiteral("The SQL gives %1 rows with the fields %2.")
                                   .arg(p.main.rows.size())
                                   .arg(p.main.fields.join(QStringLiteral(", "))));
    } catch (const EngineError &e) {
        m_prompter.error(e.message());
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromUtf8(e.what()));
    }
}

// Both ways of saving end here. Path, unsaved mark and title change only after the file is
// written, so after a failure the dialog still counts as unsaved and keeps its former path.
bool TfrmReportDesigner::writeTo(const QString &path)
{
    QString error;
    if (!currentTemplate().save(path, &error)) {
        m_prompter.error(error);
        return false;
    }
    m_path = path;
    m_dirty = false;
    setWindowTitle(QStringLiteral("Report Designer - ") + QFileInfo(path).completeBaseName());
    return true;
}

// Returns false when the user cancels as well as when writing fails; reject() depends on that to
// stay open.
bool TfrmReportDesigner::saveAs()
{
    // When chooseSaveFile is set, it picks the path in place of the file dialog. An empty path
    // from either means cancelled.
    QString path = chooseSaveFile
                       ? chooseSaveFile(this, m_folder)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"), m_folder,
                                                      ReportTemplate::FileFilter);
    if (path.isEmpty())
        return false;
    // A name without a suffix gets the template's own, so "Hours" becomes "Hours.rtpl". Any other
    // suffix stays as typed: "Hours.txt" is saved under that name.
    if (QFileInfo(path).suffix().isEmpty())
        path += ReportTemplate::Extension;
    return writeTo(path);
}

// A new report has no path yet and has to ask for one; after the first save, writeTo() has set it.
bool TfrmReportDesigner::save()
{
    return m_path.isEmpty() ? saveAs() : writeTo(m_path);
}

// The Close button comes here, and QDialog also sends the Escape key and the window's close button
// this way, so the question covers every usual way out.
void TfrmReportDesigner::reject()
{
    if (m_dirty) {
        const Prompter::Answer a = m_prompter.askYesNoCancel(
            QStringLiteral("Save the changes to the report?"), QStringLiteral("Confirmation"));
        // Stays open on Cancel, and also when the answer was Yes but saving was cancelled or
        // failed, so no edits are lost then. No closes the dialog and drops the changes.
        if (a == Prompter::Cancel || (a == Prompter::Yes && !save()))
            return;
    }
    QDialog::reject();
}
