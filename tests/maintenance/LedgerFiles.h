#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small tools for making and inspecting ledger files outside the program's own connection.
namespace ledger_files {

QByteArray readBytes(const QString& file);
// What the open ledger holds, to compare before and after: the file's bytes, or on a server ledger every row of
// every table in the order written, read on a connection of its own (the program's may be closed).
QByteArray ledgerState(const QString& file);
// The first column of every row of a select on the ledger: the file, or the server ledger on a connection of its
// own.
QStringList ledgerColumn(const QString& file, const QString& sql);
void writeBytes(const QString& file, const QByteArray& bytes);

// Runs statements (separated by ';') on a database file through its own handle.
void execute(const QString& file, const QString& sql);
// The first column of every row of a select on a database file.
QStringList fileColumn(const QString& file, const QString& sql);

int pageSize(const QString& file);
int rootPage(const QString& file, const QString& table);
// Writes `bytes` at `offset` of a file, leaving its length.
void overwrite(const QString& file, qint64 offset, const QByteArray& bytes);

// Runs a statement on the open ledger through DM1's connection.
void run(const QString& sql);
// Adds `count` receivable entries dated `date`, each with a remark of `remarkLength` characters.
void addReceivables(int count, const QString& date, int remarkLength = 10);

} // namespace ledger_files
