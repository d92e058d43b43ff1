#pragma once

// The commands of rostavo-cli, one function each, for the table of commands (CliTable.cpp). Each
// takes the command's arguments (without its name) and returns the exit code.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Cli {

int runVersion(const QStringList &args, QTextStream &out, QTextStream &err);
int runInit(const QStringList &args, QTextStream &out, QTextStream &err);
int runCopyToServer(const QStringList &args, QTextStream &out, QTextStream &err);
int runGenerate(const QStringList &args, QTextStream &out, QTextStream &err);
int runAutoschedule(const QStringList &args, QTextStream &out, QTextStream &err);
int runUnderstaffed(const QStringList &args, QTextStream &out, QTextStream &err);
int runRotate(const QStringList &args, QTextStream &out, QTextStream &err);
int runPunch(const QStringList &args, QTextStream &out, QTextStream &err);
int runIcs(const QStringList &args, QTextStream &out, QTextStream &err);
int runExplain(const QStringList &args, QTextStream &out, QTextStream &err);
int runExport(const QStringList &args, QTextStream &out, QTextStream &err);
int runImport(const QStringList &args, QTextStream &out, QTextStream &err);
int runBackup(const QStringList &args, QTextStream &out, QTextStream &err);
int runRestore(const QStringList &args, QTextStream &out, QTextStream &err);
int runUpgrade(const QStringList &args, QTextStream &out, QTextStream &err);
int runReport(const QStringList &args, QTextStream &out, QTextStream &err);

// init DIR --server CONNECTION [--demo] (CliServer.cpp).
int initOnServer(const QString &dir, const QString &connection, bool demo, QTextStream &out,
                 QTextStream &err);

// What --help prints: the table's usage lines and summaries.
void printHelp(QTextStream &out);

} // namespace Cli
