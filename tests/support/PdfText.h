#pragma once

// For tests that check what a PDF file says: its text, page by page, as poppler's pdftotext reads
// it (scripts/install-deps installs it). Starts a process, so such tests carry the label
// "process".

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace PdfText {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of each page; empty when the file cannot be read.
inline QStringList pages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList list = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!list.isEmpty() && list.last().trimmed().isEmpty())
        list.removeLast();
    return list;
}

inline QString text(const QString &pdf)
{
    return pages(pdf).join(QLatin1Char('\n'));
}

} // namespace PdfText
