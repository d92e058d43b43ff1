#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A small reading of SQL text: enough to split a script into statements, to find a statement's
// parameters and to recognise a SELECT of one table whose rows can be written back.
namespace SqlText {

struct Token
{
    enum Kind { Word, QuotedName, String, Number, Param, Punct };
    Kind kind;
    QString text; // a QuotedName unquoted; a Param as written ("?", "?2", ":name")
    int pos;
    int len;
    int depth; // parentheses around it
};

QVector<Token> tokenize(const QString &sql);

// Statements split at ";" outside quotes, comments and trigger bodies; empty ones dropped.
QStringList splitStatements(const QString &script);

// The word that says what a statement does, upper-cased: its first word, or after a WITH clause
// the word of the statement the clause belongs to ("WITH x AS (...) DELETE ..." gives DELETE);
// empty when there is none.
QString mainVerb(const QString &statement);

struct Params
{
    int positional = 0; // "?" and "?N" placeholders
    QStringList named;  // ":name" placeholders without the colon, each once, in order
};
Params params(const QString &statement);

// A SELECT of plain rows of one table: what to insert after the select keyword to also read the
// row id, and the table.
struct SingleTableSelect
{
    bool ok = false;
    QString table;
    QString qualifier; // alias, or the table name quoted
    int insertPos = -1;
};
SingleTableSelect singleTableSelect(const QString &sql);

QString quoteName(const QString &name);

} // namespace SqlText
