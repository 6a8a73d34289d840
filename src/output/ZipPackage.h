#pragma once

#include "output/Handoff.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>

namespace output {

// A part already deflated (raw deflate), with what the archive records of it.
struct DeflatedPart {
    QByteArray name;
    quint32 crc = 0;
    quint64 size = 0;
    quint64 compressedSize = 0;
    // The deflated bytes, in memory or in a file.
    QByteArray data;
    QString file;
};

class Deflater;

// Deflates a stream on a thread of its own into a file, while the caller goes on producing it: a large sheet
// is compressed on the second core as its rows are read instead of after them. Throws ExportError.
class BackgroundDeflate {
public:
    explicit BackgroundDeflate(const QString& file);
    ~BackgroundDeflate();
    BackgroundDeflate(const BackgroundDeflate&) = delete;
    BackgroundDeflate& operator=(const BackgroundDeflate&) = delete;

    void write(QByteArray chunk);
    // Waits for the last chunk and returns the part as the archive records it.
    DeflatedPart finish(const QByteArray& name);

private:
    void deflateChunk(const QByteArray& chunk, bool last);

    QFile out_;
    std::unique_ptr<Deflater> deflater_;
    quint32 crc_ = 0;
    quint64 size_ = 0;
    quint64 compressedSize_ = 0;
    Handoff<QByteArray> chunks_; // last: its thread uses everything above
};

// Deflates a small part at once.
DeflatedPart deflatePart(const QByteArray& name, const QByteArray& data);

// Writes a zip archive of these parts to `out` (without Zip64: parts up to 4 GB).
void writeZip(QIODevice& out, const QList<DeflatedPart>& parts);

} // namespace output
