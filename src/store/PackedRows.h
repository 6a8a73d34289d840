#pragma once

#include "store/Money.h"

#include <QByteArray>
#include <QVariantList>
#include <functional>

namespace store {

// Result rows as the engine gives them, packed into one buffer: packing costs the thread that steps the
// statement only a copy of bytes, and whoever turns them into values may do so later, on another thread.
class PackedRows {
public:
    // How many rows an export hands on at a time: few enough to keep memory small, enough to make the hand-over
    // cost nothing.
    static constexpr int rowsPerBatch = 512;

    explicit PackedRows(int columns)
        : columns_(columns) {}

    // A row is its `columns` cells appended in order, then endRow().
    void appendNull();
    void appendInteger(qint64 value);
    void appendMoney(Money value);
    void appendReal(double value);
    void appendText(const char* utf8, int size);
    void appendBlob(const void* data, int size);
    void endRow() { ++rows_; }

    int rowCount() const { return rows_; }
    // Each row as values: Money for amounts, qlonglong, double, QString, QByteArray or null.
    void forEachRow(const std::function<void(const QVariantList& row)>& visit) const;

private:
    enum class Tag : char { Null, Integer, Money, Real, Text, Blob };
    void appendTagged(Tag tag, const void* data, qsizetype size);
    void appendSized(Tag tag, const void* data, int size);

    int columns_;
    int rows_ = 0;
    QByteArray bytes_;
};

} // namespace store
