#include "csv/ui/fImportCsv.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "common/ui/OverrideWaitCursor.h"
#include "csv/CsvEncoding.h"
#include "csv/CsvImport.h"
#include "csv/ImportGuess.h"
#include "csv/ui/EditStringGrid.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Table.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Upper limit on the file lines shown in the first page's preview; the arranging grid passes 0 to
// fillGrid() instead and gets all of them.
constexpr int PreviewLines = 25;
// Zero-based index of the fourth page. It must follow the number of pages added in buildPages(),
// as Next and Finish are switched by it.
constexpr int LastPage = 3;

// The label is created without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel *wrapped(const QString &text)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

// Guards at(0), which must not be called on an empty string. An emptied one-character box thus
// yields the fallback: "" with '/' gives '/', while ";" gives ';'.
QChar firstChar(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

} // namespace

// Keeps references to the database and the prompter, so both must outlive the dialog. No table is
// read here; that waits for prepare().
TfrmImportCSV::TfrmImportCSV(Database &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_db(db), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmImportCSV"));
    setWindowTitle(QStringLiteral("Import Text Wizard"));
    buildPages();
    // A replaceable function, so a caller can supply a file name without a dialog being shown.
    // Whatever replaces it must return an empty string for a cancelled choice, since prepare()
    // takes that as the sign to abort.
    chooseFile = [](QWidget *owner) {
        QFileDialog dialog(owner);
        dialog.setNameFilters({QStringLiteral("Text files (*.txt *.csv *.tab *.asc)"),
                               QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
}

TfrmImportCSV::~TfrmImportCSV() = default;

void TfrmImportCSV::buildPages()
{
    auto *main = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    main->addWidget(pages, 1);

    // Page 1: the delimiter.
    auto *p1 = new QWidget;
    auto *l1 = new QVBoxLayout(p1);
    l1->addWidget(wrapped(QStringLiteral(
        "What delimiter separates the fields? Select the appropriate delimiter and see how your "
        "text is affected in the preview below.")));
    auto *group = new QGroupBox(QStringLiteral("Choose the delimiter that separates your fields"));
    auto *gl = new QHBoxLayout(group);
    rbTab = new QRadioButton(QStringLiteral("Tab"));
    rbSemicolon = new QRadioButton(QStringLiteral("Semicolon"));
    rbComma = new QRadioButton(QStringLiteral("Comma"));
    rbSpace = new QRadioButton(QStringLiteral("Space"));
    rbOther = new QRadioButton(QStringLiteral("Other"));
    edtOther = new QLineEdit;
    edtOther->setAccessibleName(QStringLiteral("Other delimiter"));
    edtOther->setMaxLength(1);
    edtOther->setMaximumWidth(30);
    auto *delimiters = new QButtonGroup(this);
    int id = 0;
    for (QRadioButton *rb : {rbTab, rbSemicolon, rbComma, rbSpace, rbOther}) {
        delimiters->addButton(rb, id++);
        gl->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, &TfrmImportCSV::rgDelimiterClick);
    }
    gl->addWidget(edtOther);
    l1->addWidget(group);
    auto *row = new QHBoxLayout;
    auto *qualifierLabel = new QLabel(QStringLiteral("Text &Qualifier:"));
    cboQualifier = new QComboBox;
    cboQualifier->addItems({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("{none}")});
    qualifierLabel->setBuddy(cboQualifier);
    chkFirstRow = new QCheckBox(QStringLiteral("First &Row Contains Field Names"));
    row->addWidget(qualifierLabel);
    row->addWidget(cboQualifier);
    auto *originLabel = new QLabel(QStringLiteral("File &origin:"));
    cboFileOrigin = new QComboBox;
    cboFileOrigin->setObjectName(QStringLiteral("cboFileOrigin"));
    // UTF-8 when the bytes are UTF-8, else the system's code page; or an encoding named here.
    cboFileOrigin->addItem(QStringLiteral("UTF-8, else this system's code page"), QString());
    for (const QString &name : CsvEncodings()) {
        if (name != QLatin1String("UTF-8"))
            cboFileOrigin->addItem(name, name);
    }
    originLabel->setBuddy(cboFileOrigin);
    row->addWidget(originLabel);
    row->addWidget(cboFileOrigin);
    row->addStretch();
    row->addWidget(chkFirstRow);
    l1->addLayout(row);
    connect(cboQualifier, &QComboBox::currentIndexChanged, this, [this]() {
        m_qualifier = qualifierChoice();
        readRecords();
        fillGrid(grdPreview, PreviewLines, false);
    });
    connect(cboFileOrigin, &QComboBox::activated, this, [this]() {
        decodeText();
        guessDelimiter();
        setDelimiterFromChoice();
        readRecords();
        guessFormats();
        fillGrid(grdPreview, PreviewLines, false);
    });
    grdPreview = new QTableWidget;
    grdPreview->setAccessibleName(QStringLiteral("Preview"));
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->horizontalHeader()->hide();
    grdPreview->verticalHeader()->hide();
    l1->addWidget(grdPreview, 1);
    pages->addWidget(p1);

    // Page 2: dates, times and numbers.
    auto *p2 = new QWidget;
    auto *l2 = new QVBoxLayout(p2);
    l2->addWidget(wrapped(QStringLiteral("What date, time and number formats do your fields use? "
                                         "Select the appropriate format options.")));
    auto *formats = new QGroupBox(QStringLiteral("Dates, Times and Numbers"));
    auto *fl = new QFormLayout(formats);
    cboDateOrder = new QComboBox;
    cboDateOrder->setEditable(true);
    cboDateOrder->addItems({QStringLiteral("DMY"), QStringLiteral("DYM"), QStringLiteral("MDY"),
                            QStringLiteral("MYD"), QStringLiteral("YDM"), QStringLiteral("YMD")});
    cboDateOrder->setCurrentIndex(-1);
    edtDateDelimiter = new QLineEdit(QStringLiteral("/"));
    edtDateDelimiter->setMaxLength(1);
    cboTimeFormat = new QComboBox;
    cboTimeFormat->setEditable(true);
    cboTimeFormat->addItems(ImportGuess::TimeFormatCandidates());
    cboTimeFormat->setEditText(QStringLiteral("hh:mm:ss.zzz ampm"));
    edtTimeDelimiter = new QLineEdit(QStringLiteral(":"));
    edtTimeDelimiter->setMaxLength(1);
    edtDecimal = new QLineEdit(QStringLiteral("."));
    edtDecimal->setMaxLength(1);
    chkFourDigitYears = new QCheckBox(QStringLiteral("Four Digit &Years"));
    chkLeadingZeros = new QCheckBox(QStringLiteral("Leading &Zeros In Dates"));
    fl->addRow(QStringLiteral("Date &Order:"), cboDateOrder);
    fl->addRow(QStringLiteral("Date De&limiter:"), edtDateDelimiter);
    fl->addRow(QStringLiteral("Time Format:"), cboTimeFormat);
    fl->addRow(QStringLiteral("Time Deli&miter:"), edtTimeDelimiter);
    fl->addRow(QStringLiteral("Decimal Sym&bol:"), edtDecimal);
    fl->addRow(chkFourDigitYears);
    fl->addRow(chkLeadingZeros);
    l2->addWidget(formats);
    l2->addStretch();
    pages->addWidget(p2);

    // Page 3: the target table.
    auto *p3 = new QWidget;
    auto *l3 = new QVBoxLayout(p3);
    l3->addWidget(wrapped(QStringLiteral("Where would you like to store your data? Select the "
                                         "desired table from the list below.")));
    lstTables = new QListWidget;
    lstTables->setAccessibleName(QStringLiteral("Table"));
    l3->addWidget(lstTables, 1);
    pages->addWidget(p3);

    // Page 4: arranging the columns beneath the table's own grid.
    auto *p4 = new QWidget;
    auto *l4 = new QVBoxLayout(p4);
    l4->addWidget(wrapped(QStringLiteral("The table you will import into is below. Ensure that "
                                         "the CSV data is in the right format for this table.")));
    grdTable = new QTableWidget;
    grdTable->setAccessibleName(QStringLiteral("The table's fields"));
    grdTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTable->verticalHeader()->hide();
    l4->addWidget(grdTable, 1);
    l4->addWidget(wrapped(QStringLiteral(
        "Right click to add or delete columns. Drag columns to the correct position.")));
    grdArrange = new TEditStringGrid;
    grdArrange->setObjectName(QStringLiteral("grdArrange"));
    grdArrange->setAccessibleName(QStringLiteral("The file's columns"));
    grdArrange->SortOnTitleClick = TEditStringGrid::tcNone;
    grdArrange->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArrange->horizontalHeader()->setSectionsMovable(true);
    grdArrange->setContextMenuPolicy(Qt::CustomContextMenu);
    grdArrange->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    l4->addWidget(grdArrange, 1);
    mnuColumns = new QMenu(this);
    actInsertBefore = mnuColumns->addAction(QStringLiteral("Insert column &before"));
    actInsertAfter = mnuColumns->addAction(QStringLiteral("Insert column &after"));
    actDeleteColumn = mnuColumns->addAction(QStringLiteral("&Delete column"));
    connect(actInsertBefore, &QAction::triggered, this,
            [this]() { grdArrange->insertColumnBefore(std::max(0, grdArrange->activeColumn())); });
    connect(actInsertAfter, &QAction::triggered, this,
            [this]() { grdArrange->insertColumnAfter(grdArrange->activeColumn()); });
    connect(actDeleteColumn, &QAction::triggered, this,
            [this]() { grdArrange->deleteColumn(grdArrange->activeColumn()); });
    connect(grdArrange, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        showColumnMenu(grdArrange->viewport()->mapToGlobal(pos));
    });
    connect(grdArrange->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                const int col = grdArrange->horizontalHeader()->logicalIndexAt(pos);
                if (col >= 0)
                    grdArrange->horizontalHeader()->sectionPressed(col);
                showColumnMenu(grdArrange->horizontalHeader()->mapToGlobal(pos));
            });
    pages->addWidget(p4);

    // The buttons.
    auto *buttons = new QHBoxLayout;
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnBack = new QPushButton(QStringLiteral("&Back"));
    btnNext = new QPushButton(QStringLiteral("&Next"));
    btnFinish = new QPushButton(QStringLiteral("&Finish"));
    btnBack->setEnabled(false);
    btnFinish->setEnabled(false);
    btnNext->setDefault(true);
    buttons->addStretch();
    for (QPushButton *b : {btnCancel, btnBack, btnNext, btnFinish}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBack, &QPushButton::clicked, this, &TfrmImportCSV::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmImportCSV::btnNextClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmImportCSV::btnFinishClick);
    resize(640, 520);
}

// Both ways of opening the menu, from the cells and from the titles, end here, so the actions are
// enabled anew for the column active at that moment. popup() returns at once; the chosen action
// arrives later through its triggered signal.
void TfrmImportCSV::showColumnMenu(const QPoint &globalPos)
{
    const bool any = grdArrange->activeColumn() >= 0;
    actDeleteColumn->setEnabled(any);
    actInsertAfter->setEnabled(any);
    mnuColumns->popup(globalPos);
}

// Only remembers the name. prepare() looks it up when it fills the list, so a call after that has
// no effect until prepare() runs again.
void TfrmImportCSV::setTableName(const QString &name)
{
    m_initialTable = name;
}

int TfrmImportCSV::pageIndex() const
{
    return pages->currentIndex();
}

// The order matters: the system's formats go into the controls first, and loadFile() comes last so
// that guesses from the file's own contents can replace them. An EngineError from an unreadable
// file passes through to the caller.
bool TfrmImportCSV::prepare()
{
    // 1. The tables that may take an import, sorted without regard to case.
    QStringList names = m_db.tableNames();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    lstTables->clear();
    lstTables->addItems(names);
    // The names were added to the list in this same order, so the index is also the row. The
    // comparison is exact, including case; a name that is not found gives -1 and leaves the list
    // without a choice.
    const int initial = int(names.indexOf(m_initialTable));
    if (initial >= 0)
        lstTables->setCurrentRow(initial);

    // 2. The date order the system writes.
    const QString pattern = LocaleFormats::shortDateFormat();
    // findText() gives -1 for an order that is not in the list, which leaves the box empty instead
    // of showing a wrong order.
    cboDateOrder->setCurrentIndex(cboDateOrder->findText(ImportGuess::DateOrderOfPattern(pattern)));

    // 3. The first page.
    pages->setCurrentIndex(0);
    btnBack->setEnabled(false);
    btnNext->setEnabled(true);
    btnFinish->setEnabled(false);

    // 4. The system's separators and the two check boxes.
    edtDateDelimiter->setText(QString(firstChar(
        QString(ImportGuess::SeparatorOfPattern(pattern)).remove(QChar()), QLatin1Char('/'))));
    edtTimeDelimiter->setText(QString(firstChar(
        QString(ImportGuess::SeparatorOfPattern(LocaleFormats::longTimeFormat())).remove(QChar()),
        QLatin1Char(':'))));
    edtDecimal->setText(QLocale::system().decimalPoint());
    // For example "dd/MM/yyyy" ticks both boxes and "d/M/yy" neither.
    chkFourDigitYears->setChecked(pattern.contains(QLatin1String("yyyy")));
    // Month letters are capitals in these patterns, so they are lowered before the search for
    // "mm". The month alone decides about leading zeros; the day part is not looked at.
    QString monthLowered = pattern;
    monthLowered.replace(QLatin1Char('M'), QLatin1Char('m'));
    chkLeadingZeros->setChecked(monthLowered.contains(QLatin1String("mm")));

    // 5. The file.
    const QString file = chooseFile ? chooseFile(this) : QString();
    if (file.isEmpty()) {
        // The dialog was never executed, so its result has to be set by hand for callers that use
        // prepare() without run().
        setResult(ResultAbort);
        return false;
    }
    loadFile(file);
    return true;
}

void TfrmImportCSV::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EngineError(EngineCode::ReadFailure,
                          QStringLiteral("Cannot read the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    m_bytes = file.readAll();
    decodeText();
    guessDelimiter();
    setDelimiterFromChoice();
    readRecords();
    guessFormats();
    fillGrid(grdPreview, PreviewLines, false);
}

void TfrmImportCSV::guessDelimiter()
{
    // From the text once it reads: a file that needs its origin chosen first is guessed then.
    if (!m_delimiterChosen && m_decodeError.isEmpty()) {
        switch (ImportGuess::GuessDelimiter(m_text)) {
        case ImportGuess::Delimiter::Tab:
            rbTab->setChecked(true);
            break;
        case ImportGuess::Delimiter::Semicolon:
            rbSemicolon->setChecked(true);
            break;
        case ImportGuess::Delimiter::Comma:
            rbComma->setChecked(true);
            break;
        case ImportGuess::Delimiter::Space:
            rbSpace->setChecked(true);
            break;
        case ImportGuess::Delimiter::Other:
            rbOther->setChecked(true);
            break;
        }
        m_delimiterChosen = true;
    }
}

void TfrmImportCSV::decodeText()
{
    // Never shown or imported with replacement characters: a file that is not UTF-8 is read in
    // the origin chosen, or said to need one.
    m_text.clear();
    m_decodeError.clear();
    try {
        m_text = DecodeCsvBytes(m_bytes, cboFileOrigin->currentData().toString());
    } catch (const EngineError &e) {
        m_decodeError = e.message();
        m_prompter.error(e.message() + QLatin1Char(' ') +
                             QStringLiteral("Choose the file's origin on this page."),
                         QStringLiteral("Error"));
    }
}

void TfrmImportCSV::readRecords()
{
    m_records.clear();
    m_readError.clear();
    if (!m_decodeError.isEmpty())
        return;
    try {
        m_records = Csv::readAll(m_text, m_delimiter, m_qualifier);
    } catch (const Csv::ReadError &e) {
        m_readError = e.message();
        m_prompter.error(e.message(), QStringLiteral("Error"));
    }
}

QChar TfrmImportCSV::qualifierChoice() const
{
    const QString text = cboQualifier->currentText();
    if (text == QLatin1String("{none}") || text.isEmpty())
        return QChar();
    return text.at(0);
}

// With no button checked the answer is Other. It is returned as an int because the header does not
// include the declaration of the enumeration; callers cast it back.
int TfrmImportCSV::delimiterChoice() const
{
    if (rbTab->isChecked())
        return int(ImportGuess::Delimiter::Tab);
    if (rbSemicolon->isChecked())
        return int(ImportGuess::Delimiter::Semicolon);
    if (rbComma->isChecked())
        return int(ImportGuess::Delimiter::Comma);
    if (rbSpace->isChecked())
        return int(ImportGuess::Delimiter::Space);
    return int(ImportGuess::Delimiter::Other);
}

// For Other with an empty box m_delimiter keeps its former value, so the preview does not change
// until a character has been typed and a button is clicked. btnNextClick() handles the empty box
// differently, by filling in a comma.
void TfrmImportCSV::setDelimiterFromChoice()
{
    const auto choice = ImportGuess::Delimiter(delimiterChoice());
    if (choice != ImportGuess::Delimiter::Other)
        m_delimiter = ImportGuess::DelimiterChar(choice);
    else if (!edtOther->text().isEmpty())
        m_delimiter = edtOther->text().at(0);
}

void TfrmImportCSV::guessFormats()
{
    const ImportGuess::Formats f = ImportGuess::GuessFormats(m_records);
    // The system's order while the dates read in it: a file of days up to the 12th reads in
    // either order, and this system's own export writes its order (in digits and forms the
    // guess may not read at all).
    const QString system = ImportGuess::DateOrderOfPattern(LocaleFormats::shortDateFormat());
    if (!f.dateOrders.isEmpty()) {
        cboDateOrder->setCurrentIndex(
            cboDateOrder->findText(f.dateOrders.contains(system) ? system : f.dateOrders.first()));
    }
    if (!f.timeFormats.isEmpty())
        cboTimeFormat->setEditText(f.timeFormats.first());
    edtDateDelimiter->setText(f.dateSeparator);
}

void TfrmImportCSV::fillGrid(QTableWidget *grid, int limit, bool titleRow)
{
    grid->clearContents();
    const int records = limit > 0 ? std::min(limit, int(m_records.size())) : int(m_records.size());
    // As many columns as the longest line has: a value beyond the table's fields must reach
    // the import, which refuses it, rather than fall off the grid unseen.
    int cols = 0;
    for (int i = 0; i < records; ++i)
        cols = std::max(cols, int(m_records.at(i).fields.size()));
    const bool namesOnTop = titleRow && m_firstRowNames;
    grid->setColumnCount(cols);
    grid->setRowCount(records); // with names on top, an empty row follows the last line
    for (int c = 0; c < cols; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    auto *arrange = qobject_cast<TEditStringGrid *>(grid);
    for (int i = 0; i < records; ++i) {
        const Csv::Record &record = m_records.at(i);
        const int row = namesOnTop ? i - 1 : i;
        if (row >= 0 && arrange)
            arrange->setRowLine(row, record.line); // errors name the lines of the file
        for (int c = 0; c < cols; ++c) {
            const Csv::Field field = record.fields.value(c);
            if (row < 0) {
                grid->setHorizontalHeaderItem(c, new QTableWidgetItem(field.text));
            } else if (!field.text.isEmpty() || field.quoted) {
                auto *item = new QTableWidgetItem(field.text);
                // A quoted empty field is an empty text, not no value.
                item->setData(TEditStringGrid::QuotedRole, field.quoted);
                grid->setItem(row, c, item);
            }
            if (grid->columnWidth(c) < 8 * int(field.text.size()))
                grid->setColumnWidth(c, 8 * int(field.text.size()));
        }
    }
}

void TfrmImportCSV::rgDelimiterClick()
{
    m_delimiterChosen = true;
    grdPreview->horizontalHeader()->setDefaultSectionSize(64);
    setDelimiterFromChoice();
    readRecords();
    fillGrid(grdPreview, PreviewLines, false);
}

// Shows the table's present records in the formats of the system, for comparison with the columns
// arranged below it. The whole table is copied into the grid, so the time taken grows with its
// size.
void TfrmImportCSV::showTargetTable()
{
    // Removes the titles along with the cells, as the table chosen before may have had other
    // fields.
    grdTable->clear();
    Table table(m_db, m_tableName);
    table.open();
    const QList<FieldDef> &fields = table.fields();
    grdTable->setColumnCount(int(fields.size()));
    QStringList titles;
    for (const FieldDef &f : fields)
        titles << f.name;
    grdTable->setHorizontalHeaderLabels(titles);
    const int rows = table.recordCount();
    grdTable->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = table.valueAt(r, c);
            QString text;
            // A password is shown as eight asterisks whatever its length, so not even the length
            // can be read from the grid. A missing value stays blank. The test goes by field name,
            // without regard to case, and comes before the tests by type so that none of them can
            // show the value.
            if (fields.at(c).name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
                text = v.isValid() ? QStringLiteral("********") : QString();
            else if (v.typeId() == QMetaType::QDate)
                text = LocaleFormats::formatShortDate(v.toDate());
            else if (v.typeId() == QMetaType::QTime)
                text = LocaleFormats::formatLongTime(v.toTime());
            else if (v.typeId() == QMetaType::QDateTime)
                text = LocaleFormats::formatShortDate(v.toDateTime().date()) + QLatin1Char(' ') +
                       LocaleFormats::formatLongTime(v.toDateTime().time());
            else if (v.typeId() == QMetaType::Bool)
                text = BoolText(v.toBool());
            else
                text = v.toString();
            grdTable->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    table.close();
}

void TfrmImportCSV::btnNextClick()
{
    const int page = pages->currentIndex();
    switch (page) {
    case 0: {
        if (edtOther->text().isEmpty())
            edtOther->setText(QStringLiteral(","));
        const auto choice = ImportGuess::Delimiter(delimiterChoice());
        const QChar chosen = ImportGuess::DelimiterChar(choice, edtOther->text());
        m_qualifier = qualifierChoice();
        m_firstRowNames = chkFirstRow->isChecked();
        if (chosen != m_delimiter) {
            m_delimiter = chosen;
            readRecords();
        }
        // A file that could not be read is mended here (its origin, the qualifier) first.
        if (!m_decodeError.isEmpty() || !m_readError.isEmpty()) {
            m_prompter.error(m_decodeError.isEmpty() ? m_readError : m_decodeError,
                             QStringLiteral("Error"));
            return;
        }
        break;
    }
    case 1: {
        m_dateOrder = cboDateOrder->currentText().toLower();
        m_dateDelimiter = firstChar(edtDateDelimiter->text(), QLatin1Char('/'));
        m_timeDelimiter = firstChar(edtTimeDelimiter->text(), QLatin1Char(':'));
        m_dateFormat =
            ImportGuess::BuildDateFormat(m_dateOrder, m_dateDelimiter, chkLeadingZeros->isChecked(),
                                         chkFourDigitYears->isChecked());
        m_timeFormat = ImportGuess::BuildTimeFormat(cboTimeFormat->currentText(), m_timeDelimiter);
        if (!edtDecimal->text().isEmpty())
            m_decimal = edtDecimal->text().at(0);
        break;
    }
    case 2: {
        QListWidgetItem *item = lstTables->currentItem();
        if (!item || !item->isSelected())
            return; // no table chosen: stay on the page
        m_tableName = item->text();
        if (!m_db.tableNames().contains(m_tableName))
            return;
        showTargetTable();
        grdArrange->setRowCount(0);
        fillGrid(grdArrange, 0, true);
        grdArrange->Modified = false;
        break;
    }
    default:
        break;
    }
    if (page < LastPage) {
        pages->setCurrentIndex(page + 1);
        btnBack->setEnabled(true);
    }
    btnNext->setEnabled(pages->currentIndex() != LastPage);
    btnFinish->setEnabled(pages->currentIndex() == LastPage);
}

// Changes the page only; values already taken into the members stay until Next is pressed on their
// page again.
void TfrmImportCSV::btnBackClick()
{
    const int page = pages->currentIndex();
    if (page == 0)
        return;
    pages->setCurrentIndex(page - 1);
    btnNext->setEnabled(true);
    btnFinish->setEnabled(false);
    // Going from page 1 to page 0 gives 0 > 0, so Back is switched off on the first page.
    btnBack->setEnabled(page - 1 > 0);
}

void TfrmImportCSV::btnFinishClick()
{
    if (!m_db.tableNames().contains(m_tableName)) {
        m_prompter.error(QStringLiteral("Error: table ") + m_tableName + QStringLiteral(" ") +
                         QStringLiteral("not found."));
        reject();
        return;
    }
    CsvImportOptions options;
    options.useHeaders = m_firstRowNames;
    options.dateFormat = m_dateFormat;
    options.timeFormat = m_timeFormat;
    options.decimalChar = m_decimal;
    // The arranged rows themselves, each with the line of the file it came from.
    QList<Csv::Record> records;
    if (m_firstRowNames) {
        Csv::Record names;
        names.line = m_records.isEmpty() ? 1 : m_records.first().line;
        for (const QString &title : grdArrange->titles())
            names.fields << Csv::Field{title, false};
        // Columns past the names of the file's first line (a longer line below) have no name:
        // their values are refused as values beyond the named fields, as the command line does.
        while (!names.fields.isEmpty() && names.fields.last().text.trimmed().isEmpty())
            names.fields.removeLast();
        records << names;
    }
    for (int r = 0; r < grdArrange->rowCount(); ++r) {
        Csv::Record record;
        record.line = grdArrange->rowLine(r);
        bool empty = true;
        for (int c = 0; c < grdArrange->columnCount(); ++c) {
            const Csv::Field cell{grdArrange->cell(c, r), grdArrange->cellQuoted(c, r)};
            empty = empty && cell.text.isEmpty() && !cell.quoted;
            record.fields << cell;
        }
        // A row of empty cells (a blank line, the row added below the last) holds no record.
        if (!empty)
            records << record;
    }
    try {
        OverrideWaitCursor cursor;
        WaitCursorGuard busy(&cursor);
        ImportCsvRecords(m_db, m_tableName, records, options);
    } catch (const EngineError &e) {
        // Nothing was imported: the wizard stays on its page, so that the columns can be
        // arranged anew and the import tried again.
        m_prompter.error(e.message(), QStringLiteral("Error"));
        return;
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromLocal8Bit(e.what()), QStringLiteral("Error"));
        return;
    }
    accept();
}

// Returns ResultAbort without showing the wizard when no file was chosen; otherwise exec() gives
// OK after accept() and Cancel after reject().
int TfrmImportCSV::run()
{
    if (!prepare())
        return ResultAbort;
    return exec();
}
