#pragma once

#include "store/PackedRows.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace store {

class Cursor;

// Who is reading on one connection. The rule is the same on both kinds of ledger:
// - A statement run while another's rows are still being read first takes the rest of that read into memory,
//   so a read never ends early and never silently (a server's connection carries one answer at a time).
// - A stream (an export, a print, a copy, a check: reads too large to hold) owns its connection until its last
//   row: whatever else wants the connection meanwhile waits (the lists' refresh after another seat's news), and a
//   statement run anyway is the program's own mistake, which throws.
class ReadsInProgress {
public:
    // Before `cursor` runs (null: a statement of the connection's own): makes the connection free for it, or throws
    // while a stream holds it.
    void starting(const Cursor* cursor);
    // Makes the connection free whatever reads on it, a stream included: for a rollback, which cannot wait.
    void interrupt();
    // `cursor` has run and has rows to be read.
    void reading(Cursor& cursor) { unfinished_ = &cursor; }
    // `cursor` has read its last row, or goes.
    void finished(const Cursor& cursor);
    bool streaming() const { return stream_ != nullptr; }
    // While a statement waits for another program's lock, the event loop may turn: nothing else may run meanwhile.
    void setWaitingForLock(bool waiting) { waitingForLock_ = waiting; }
    // The connection closes: every cursor on it lets go of it.
    void clear() { unfinished_ = stream_ = nullptr; }

private:
    friend class Cursor;
    Cursor* unfinished_ = nullptr;
    Cursor* stream_ = nullptr;
    bool waitingForLock_ = false;
};

// One statement on the ledger's connection, prepared once and run with its values; its rows are read from
// first to last. Both kinds of ledger are read through it, so everything above sees one shape of value:
// qlonglong for whole numbers, double, QString, QByteArray or null, and Money for amount columns. A step
// that fails throws DbError; a failure never looks like the end of the rows, and nor does another statement run
// meanwhile (see ReadsInProgress).
class Cursor {
public:
    explicit Cursor(ReadsInProgress& reads)
        : reads_(reads) {}
    virtual ~Cursor() { reads_.finished(*this); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Runs the statement (again) with these values; a select then stands before its first row.
    void run(const QVariantList& bindings);
    // Runs it as a stream: it owns the connection until its last row is read or it goes.
    void stream(const QVariantList& bindings);
    // Moves to the next row; false after the last.
    bool next();
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column, bool money) const = 0;
    virtual void appendTo(PackedRows& rows, int column, bool money) const = 0;
    // Rows changed by an insert, update or delete.
    virtual qint64 rowsAffected() const = 0;

    qint64 integer(int column) const { return value(column, false).toLongLong(); }
    bool isStream() const { return stream_; }

protected:
    // Runs the statement; true when it has rows to read.
    virtual bool execute(const QVariantList& bindings) = 0;
    virtual bool step() = 0;
    friend class ReadsInProgress;
    // Takes the rows not yet read into memory, so the connection is free for another statement; next() reads them
    // from there. Nothing to do where the engine reads several statements at once.
    virtual void keepRest() {}

private:
    ReadsInProgress& reads_;
    bool stream_ = false;
};

} // namespace store
