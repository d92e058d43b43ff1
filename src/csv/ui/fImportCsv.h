#pragma once

#include "csv/CsvReader.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <functional>

class Database;
class Prompter;
class TEditStringGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

// The "Import Text Wizard": brings the records of a delimited text file into one table. Four
// pages (delimiter, file origin and qualifier; dates/times/numbers; target table; arranging the
// columns); the file's delimiter, date order, time format and date delimiter are guessed first.
// The file is read with the one CSV reader; a file that is not UTF-8 is read in the origin chosen
// (never with replacement characters). Finish imports the arranged rows in one transaction, as
// `rostavo-cli import` does; a refused value is shown (the line of the file, field, value) and
// nothing is imported.
class TfrmImportCSV : public QDialog
{
    Q_OBJECT

public:
    // The results: OK after an import, Cancel, Abort when the file dialog was cancelled.
    enum Result { ResultCancel = QDialog::Rejected, ResultOK = QDialog::Accepted, ResultAbort = 3 };

    TfrmImportCSV(Database &db, Prompter &prompter, QWidget *parent = nullptr);
    ~TfrmImportCSV() override;

    // The table chosen in the list when the wizard opens (none when it is not there).
    void setTableName(const QString &name);
    // Asks for the file; the default shows the open-file dialog. Empty: cancelled.
    std::function<QString(QWidget *parent)> chooseFile;

    // Fills the lists and boxes from the system's formats, shows the first page and asks for the
    // file. False (result Abort) when the user cancelled the file dialog.
    bool prepare();
    // Reads the file and makes the guesses (the steps after choosing it).
    void loadFile(const QString &fileName);
    // prepare() and then the modal loop; the wizard's result.
    int run();

    // The wizard state.
    QChar fieldDelimiter() const { return m_delimiter; }
    bool firstRowHasNames() const { return m_firstRowNames; }
    QString dateFormat() const { return m_dateFormat; }
    QString timeFormat() const { return m_timeFormat; }
    QChar decimalChar() const { return m_decimal; }
    QString targetTable() const { return m_tableName; }
    const QList<Csv::Record> &fileRecords() const { return m_records; }
    QString fileText() const { return m_text; }
    int pageIndex() const;

    // Controls, named as the tests and the translator find them.
    QStackedWidget *pages;
    QPushButton *btnCancel, *btnBack, *btnNext, *btnFinish;
    QRadioButton *rbTab, *rbSemicolon, *rbComma, *rbSpace, *rbOther;
    QLineEdit *edtOther;
    QComboBox *cboQualifier;
    QComboBox *cboFileOrigin;
    QCheckBox *chkFirstRow;
    QTableWidget *grdPreview;
    QComboBox *cboDateOrder;
    QLineEdit *edtDateDelimiter;
    QComboBox *cboTimeFormat;
    QLineEdit *edtTimeDelimiter, *edtDecimal;
    QCheckBox *chkFourDigitYears, *chkLeadingZeros;
    QListWidget *lstTables;
    QTableWidget *grdTable;
    TEditStringGrid *grdArrange;
    QMenu *mnuColumns;
    QAction *actInsertBefore, *actInsertAfter, *actDeleteColumn;

public Q_SLOTS:
    void btnNextClick();
    void btnBackClick();
    void btnFinishClick();
    void rgDelimiterClick();

private:
    void buildPages();
    void decodeText();
    void guessDelimiter();
    void readRecords();
    QChar qualifierChoice() const;
    int delimiterChoice() const;
    void setDelimiterFromChoice();
    void guessFormats();
    void fillGrid(QTableWidget *grid, int limit, bool titleRow);
    void showTargetTable();
    void showColumnMenu(const QPoint &globalPos);

    Database &m_db;
    Prompter &m_prompter;
    QString m_initialTable;
    QByteArray m_bytes;
    QString m_text;
    QString m_decodeError;
    QString m_readError;
    QList<Csv::Record> m_records;
    QChar m_delimiter;
    bool m_delimiterChosen = false;
    bool m_firstRowNames = false;
    QChar m_qualifier = QLatin1Char('"');
    QString m_dateOrder;
    QString m_dateFormat;
    QChar m_dateDelimiter = QLatin1Char('/');
    QChar m_timeDelimiter = QLatin1Char(':');
    QString m_timeFormat;
    QChar m_decimal = QLatin1Char('.');
    QString m_tableName;
};
