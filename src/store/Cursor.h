#pragma once

#include "store/PackedRows.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace store {

// One statement on the ledger's connection, prepared once and run with its values; its rows are read from
// first to last. Both kinds of ledger are read through it, so everything above sees one shape of value:
// qlonglong for whole numbers, double, QString, QByteArray or null, and Money for amount columns. A step
// that fails throws DbError; a failure never looks like the end of the rows.
class Cursor {
public:
    virtual ~Cursor() = default;

    // Runs the statement (again) with these values; a select then stands before its first row.
    virtual void run(const QVariantList& bindings) = 0;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column, bool money) const = 0;
    virtual void appendTo(PackedRows& rows, int column, bool money) const = 0;
    // Rows changed by an insert, update or delete.
    virtual qint64 rowsAffected() const = 0;

    qint64 integer(int column) const { return value(column, false).toLongLong(); }
};

} // namespace store
