#include "data/engine/SqlText.h"

namespace SqlText {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c.unicode() > 127;
}

// Accepts only unquoted words, so a column or alias written as "from" or [order] never counts as a
// keyword.
bool is(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    const int n = int(sql.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        const int start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql.at(i++);
            }
            out.append({c == QLatin1Char('\'') ? Token::String : Token::QuotedName, text, start,
                        i - start, depth});
            continue;
        }
        // PostgreSQL's dollar quoting ($$...$$, $tag$...$tag$): a function body is one string.
        if (c == QLatin1Char('$') && i + 1 < n) {
            int k = i + 1;
            if (isWordStart(sql.at(k))) {
                while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_')))
                    ++k;
            }
            if (k < n && sql.at(k) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, k - i + 1);
                const int close = int(sql.indexOf(tag, k + 1));
                const int end = close < 0 ? n : close + int(tag.size());
                out.append({Token::String, sql.mid(k + 1, (close < 0 ? n : close) - k - 1), start,
                            end - start, depth});
                i = end;
                continue;
            }
        }
        if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out.append({Token::Word, sql.mid(start, i - start), start, i - start, depth});
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('.')))
                ++i;
            out.append({Token::Number, sql.mid(start, i - start), start, i - start, depth});
            continue;
        }
        if (c == QLatin1Char('?')) {
            ++i;
            while (i < n && sql.at(i).isDigit())
                ++i;
            out.append({Token::Param, sql.mid(start, i - start), start, i - start, depth});
            continue;
        }
        // PostgreSQL's cast ("'5'::integer") is an operator, not a named parameter.
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out.append({Token::Punct, QStringLiteral("::"), start, 2, depth});
            i += 2;
            continue;
        }
        if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
            i + 1 < n && isWordStart(sql.at(i + 1))) {
            ++i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out.append({Token::Param, sql.mid(start, i - start), start, i - start, depth});
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        out.append({Token::Punct, QString(c), start, 1, depth});
        if (c == QLatin1Char(')') && depth > 0) {
            --depth;
            out.last().depth = depth;
        }
        ++i;
    }
    return out;
}

QStringList splitStatements(const QString &script)
{
    const QVector<Token> tokens = tokenize(script);
    QStringList out;
    int stmtStart = 0;  // character position
    int firstToken = 0; // token index of the statement's start
    int block = 0;      // BEGIN/CASE ... END nesting inside CREATE TRIGGER
    bool trigger = false;
    for (int k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (k == firstToken) {
            trigger = false;
            block = 0;
            // CREATE [TEMP|TEMPORARY] TRIGGER
            int j = k;
            if (j < tokens.size() && is(tokens.at(j), "CREATE")) {
                ++j;
                if (j < tokens.size() &&
                    (is(tokens.at(j), "TEMP") || is(tokens.at(j), "TEMPORARY")))
                    ++j;
                trigger = j < tokens.size() && is(tokens.at(j), "TRIGGER");
            }
        }
        if (trigger && t.depth == 0) {
            if (is(t, "BEGIN") || is(t, "CASE"))
                ++block;
            else if (is(t, "END") && block > 0)
                --block;
        }
        if (t.kind == Token::Punct && t.text == QLatin1String(";") && t.depth == 0 && block == 0) {
            if (k > firstToken)
                out.append(script.mid(stmtStart, t.pos - stmtStart).trimmed());
            stmtStart = t.pos + 1;
            firstToken = k + 1;
        }
    }
    if (firstToken < tokens.size())
        out.append(script.mid(stmtStart).trimmed());
    return out;
}

QString mainVerb(const QString &statement)
{
    const QVector<Token> tokens = tokenize(statement);
    int k = 0;
    while (k < tokens.size() && tokens.at(k).kind == Token::Punct &&
           tokens.at(k).text == QLatin1String("("))
        ++k;
    if (k >= tokens.size() || tokens.at(k).kind != Token::Word)
        return QString();
    const int depth = tokens.at(k).depth;
    if (!is(tokens.at(k), "WITH"))
        return tokens.at(k).text.toUpper();
    // The clause's queries stand in parentheses; the statement's own word follows them.
    static const QStringList verbs{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                   QStringLiteral("VALUES"), QStringLiteral("REPLACE"),
                                   QStringLiteral("MERGE"),  QStringLiteral("TABLE")};
    for (int i = k + 1; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.kind == Token::Word && t.depth == depth && verbs.contains(t.text.toUpper()))
            return t.text.toUpper();
    }
    return QString();
}

Params params(const QString &statement)
{
    Params p;
    for (const Token &t : tokenize(statement)) {
        if (t.kind != Token::Param)
            continue;
        // Each occurrence counts, so "?1 + ?1" adds two. Names starting with @ or $ are tokens of
        // the same kind but are not reported.
        if (t.text.startsWith(QLatin1Char('?'))) {
            ++p.positional;
        } else if (t.text.startsWith(QLatin1Char(':'))) {
            const QString name = t.text.mid(1);
            if (!p.named.contains(name))
                p.named.append(name);
        }
    }
    return p;
}

SingleTableSelect singleTableSelect(const QString &sql)
{
    SingleTableSelect r;
    const QVector<Token> tokens = tokenize(sql);
    if (tokens.isEmpty() || !is(tokens.first(), "SELECT"))
        return r;
    int k = 1;
    if (k < tokens.size() && is(tokens.at(k), "DISTINCT"))
        return r;
    if (k < tokens.size() && is(tokens.at(k), "ALL"))
        ++k;
    const int insertPos = tokens.at(k - 1).pos + tokens.at(k - 1).len;

    int from = -1;
    for (int j = k; j < tokens.size(); ++j) {
        const Token &t = tokens.at(j);
        if (t.depth != 0)
            continue;
        for (const char *w :
             {"GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "WINDOW", "JOIN", "VALUES"}) {
            if (is(t, w))
                return r;
        }
        if (from < 0 && is(t, "FROM"))
            from = j;
        else if (from >= 0 && t.kind == Token::Punct && t.text == QLatin1String(","))
            return r;
    }
    if (from < 0 || from + 1 >= tokens.size())
        return r;
    int j = from + 1;
    const auto isName = [](const Token &t) {
        return t.kind == Token::Word || t.kind == Token::QuotedName;
    };
    if (!isName(tokens.at(j)))
        return r;
    QString table = tokens.at(j).text;
    ++j;
    if (j + 1 < tokens.size() && tokens.at(j).kind == Token::Punct &&
        tokens.at(j).text == QLatin1String(".")) {
        if (table.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 ||
            !isName(tokens.at(j + 1)))
            return r;
        table = tokens.at(j + 1).text;
        j += 2;
    }
    if (j < tokens.size() && tokens.at(j).kind == Token::Punct)
        return r; // a table-valued function or something else we do not write back to
    QString alias;
    const auto isClause = [](const Token &t) {
        for (const char *w : {"WHERE", "ORDER", "LIMIT", "INDEXED", "NOT"}) {
            if (is(t, w))
                return true;
        }
        return false;
    };
    if (j < tokens.size() && is(tokens.at(j), "AS")) {
        if (j + 1 >= tokens.size() || !isName(tokens.at(j + 1)))
            return r;
        alias = tokens.at(j + 1).text;
        j += 2;
    } else if (j < tokens.size() && isName(tokens.at(j)) && !isClause(tokens.at(j))) {
        alias = tokens.at(j).text;
        ++j;
    }
    if (j < tokens.size() && !isClause(tokens.at(j)))
        return r;
    r.ok = true;
    r.table = table;
    r.qualifier = quoteName(alias.isEmpty() ? table : alias);
    r.insertPos = insertPos;
    return r;
}

QString quoteName(const QString &name)
{
    QString s = name;
    // Inner quotes are doubled before the outer pair is added, which tokenize undoes when reading
    // the name back: a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace SqlText
