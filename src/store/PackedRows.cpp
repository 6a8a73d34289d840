/*
 * Packs result cells into one byte buffer and later unpacks them as rows of QVariants. Each cell
 * is a one-byte Tag followed by its payload: nothing for null, the raw eight bytes of an integer,
 * money units or double, or a native int length and then that many bytes for text and blobs. The
 * append methods only copy bytes. forEachRow walks the buffer in the same order, so it relies on
 * exactly columns_ cells being appended before each endRow.
 */
#include "store/PackedRows.h"

#include <cstring>

namespace store {

void PackedRows::appendTagged(Tag tag, const void* data, qsizetype size) {
    bytes_.append(char(tag));
    bytes_.append(static_cast<const char*>(data), size);
}

// The length goes first, in the host's own int layout, so the reader knows how far the bytes run.
void PackedRows::appendSized(Tag tag, const void* data, int size) {
    appendTagged(tag, &size, sizeof size);
    bytes_.append(static_cast<const char*>(data), size);
}

void PackedRows::appendNull() {
    bytes_.append(char(Tag::Null));
}

void PackedRows::appendInteger(qint64 value) {
    appendTagged(Tag::Integer, &value, sizeof value);
}

void PackedRows::appendMoney(Money value) {
    const qint64 units = value.units();
    appendTagged(Tag::Money, &units, sizeof units);
}

void PackedRows::appendReal(double value) {
    appendTagged(Tag::Real, &value, sizeof value);
}

void PackedRows::appendText(const char* utf8, int size) {
    appendSized(Tag::Text, utf8, size);
}

void PackedRows::appendBlob(const void* data, int size) {
    appendSized(Tag::Blob, data, size);
}

void PackedRows::forEachRow(const std::function<void(const QVariantList& row)>& visit) const {
    const char* at = bytes_.constData();
    auto take = [&at](auto& value) {
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
    };
    // One list is reused for every row and each cell is overwritten in place, so a visitor that
    // keeps a row must copy it.
    QVariantList row(columns_);
    for (int r = 0; r < rows_; ++r) {
        for (QVariant& cell : row) {
            const auto tag = Tag(*at++);
            switch (tag) {
            case Tag::Null:
                cell = QVariant();
                break;
            case Tag::Integer:
            case Tag::Money: {
                qint64 value = 0;
                take(value);
                cell = tag == Tag::Money ? QVariant::fromValue(Money::fromUnits(value)) : QVariant(qlonglong(value));
                break;
            }
            case Tag::Real: {
                double value = 0;
                take(value);
                cell = value;
                break;
            }
            case Tag::Text:
            case Tag::Blob: {
                int size = 0;
                take(size);
                cell = tag == Tag::Text ? QVariant(QString::fromUtf8(at, size)) : QVariant(QByteArray(at, size));
                at += size;
                break;
            }
            }
        }
        visit(row);
    }
}

} // namespace store
