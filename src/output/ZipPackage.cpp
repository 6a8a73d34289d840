/*
 * Compresses workbook parts with raw deflate and packs them into a zip archive. Deflater wraps one
 * zlib stream. BackgroundDeflate queues chunks from write through a Handoff to its own thread,
 * which keeps the CRC and both sizes and appends the compressed bytes to a temporary file.
 * deflatePart does the same in memory for a small part. writeZip writes each part's local header
 * and data, gathers the central directory, and ends with the end record; a BackgroundDeflate part
 * is only complete once finish has returned it.
 */
#include "output/ZipPackage.h"

#include "output/TableExport.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace output {

namespace {

// The fastest level: a sheet is large and repetitive, so it still shrinks well.
constexpr int deflateLevel = 1;
constexpr std::size_t queuedChunks = 8; // keeps memory bounded when the disk is slower than the rows

// Zip fields are little-endian; only the low 16 bits of the value are written.
void putLe16(QByteArray& out, quint32 value) {
    const quint16 le = qToLittleEndian(quint16(value));
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void putLe32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// A short write is reported as ExportError with the device's error text.
void put(QIODevice& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("写入文件失败：%1").arg(out.errorString()));
}

} // namespace

class Deflater {
public:
    Deflater() {
        // Negative window bits select raw deflate with no zlib header or trailer, the form zip
        // stores.
        if (deflateInit2(&stream, deflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ExportError(QStringLiteral("无法压缩EXCEL文件"));
    }
    ~Deflater() { deflateEnd(&stream); }
    // Deflates `input` (all of it, or the rest with `last`) and passes every piece of output on.
    template <typename Sink> void feed(const QByteArray& input, bool last, Sink&& sink) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        // Output goes out in 64 KiB pieces.
        char out[1 << 16];
        int result = Z_OK;
        // Loops while zlib fills the whole output buffer, since more may be pending; with last it
        // also goes on until Z_STREAM_END, so the final block is written.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                throw ExportError(QStringLiteral("无法压缩EXCEL文件"));
            sink(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
    }

private:
    z_stream stream{};
};

// crc32(0, nullptr, 0) yields the CRC's initial value.
BackgroundDeflate::BackgroundDeflate(const QString& file)
    : out_(file)
    , deflater_(std::make_unique<Deflater>())
    , crc_(quint32(crc32(0, nullptr, 0)))
    , chunks_([this](QByteArray& chunk) { deflateChunk(chunk, false); }, queuedChunks) {
    if (!out_.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("无法创建临时文件：%1").arg(out_.errorString()));
}

BackgroundDeflate::~BackgroundDeflate() = default;

void BackgroundDeflate::write(QByteArray chunk) {
    chunks_.push(std::move(chunk));
}

// Called on the Handoff thread for queued chunks, and by finish for the closing call once the
// queue has drained.
void BackgroundDeflate::deflateChunk(const QByteArray& chunk, bool last) {
    crc_ = quint32(crc32(crc_, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size())));
    size_ += quint64(chunk.size());
    deflater_->feed(chunk, last, [this](const char* data, qsizetype size) {
        if (out_.write(data, size) != size)
            throw ExportError(QStringLiteral("写入临时文件失败：%1").arg(out_.errorString()));
        compressedSize_ += quint64(size);
    });
}

DeflatedPart BackgroundDeflate::finish(const QByteArray& name) {
    chunks_.finish();
    // An empty final chunk with Z_FINISH closes the stream; it leaves the CRC and size unchanged.
    deflateChunk({}, true);
    if (!out_.flush())
        throw ExportError(QStringLiteral("写入临时文件失败：%1").arg(out_.errorString()));
    // data stays empty and file is set, so writeZip copies the bytes from the temporary file.
    return {name, crc_, size_, compressedSize_, {}, out_.fileName()};
}

DeflatedPart deflatePart(const QByteArray& name, const QByteArray& data) {
    DeflatedPart part{name,
                      quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
                      quint64(data.size()),
                      0,
                      {},
                      {}};
    Deflater deflater;
    deflater.feed(data, true, [&](const char* bytes, qsizetype size) { part.data.append(bytes, size); });
    part.compressedSize = quint64(part.data.size());
    return part;
}

void writeZip(QIODevice& out, const QList<DeflatedPart>& parts) {
    const QDateTime now = QDateTime::currentDateTime();
    // DOS time: hour in bits 11 to 15, minute in bits 5 to 10, seconds halved; 14:30:59 gives
    // 14<<11 | 30<<5 | 29. The date holds years since 1980, and earlier years become 0.
    const quint32 dosTime = quint32(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
    const quint32 dosDate =
        quint32(std::max(now.date().year() - 1980, 0) << 9 | now.date().month() << 5 | now.date().day());
    constexpr quint32 utf8Names = 0x0800;
    constexpr quint32 deflated = 8;
    // Sizes and offsets have only 32 bits in these records.
    constexpr quint32 limit = 0xFFFFFFFFu;

    QByteArray directory;
    quint64 offset = 0;
    // Fields shared by the local header and the central directory entry, from version through
    // extra-field length.
    auto common = [&](QByteArray& header, const DeflatedPart& part) {
        putLe16(header, 20); // version needed to extract
        putLe16(header, utf8Names);
        putLe16(header, deflated);
        putLe16(header, dosTime);
        putLe16(header, dosDate);
        putLe32(header, part.crc);
        putLe32(header, quint32(part.compressedSize));
        putLe32(header, quint32(part.size));
        putLe16(header, quint32(part.name.size()));
        putLe16(header, 0); // extra field
    };
    for (const DeflatedPart& part : parts) {
        if (part.size >= limit || part.compressedSize >= limit || offset >= limit)
            throw ExportError(QStringLiteral("表格太大，无法写入EXCEL文件"));
        QByteArray local;
        putLe32(local, 0x04034b50);
        common(local, part);
        put(out, local + part.name);
        if (part.file.isEmpty()) {
            put(out, part.data);
        } else {
            QFile data(part.file);
            if (!data.open(QIODevice::ReadOnly))
                throw ExportError(data.errorString());
            while (!data.atEnd())
                put(out, data.read(1 << 20));
        }
        putLe32(directory, 0x02014b50);
        putLe16(directory, 20); // made by
        common(directory, part);
        putLe16(directory, 0); // comment
        putLe16(directory, 0); // disk
        putLe16(directory, 0); // internal attributes
        putLe32(directory, 0); // external attributes
        // The offset of this part's local header, counted from the start of out.
        putLe32(directory, quint32(offset));
        directory += part.name;
        // Advances by the 30-byte local header, the name and the compressed bytes; after the last
        // part this is where the directory begins.
        offset += quint64(local.size() + part.name.size()) + part.compressedSize;
    }
    // The end record holds the directory's place in 32 bits as well.
    if (offset >= limit)
        throw ExportError(QStringLiteral("表格太大，无法写入EXCEL文件"));
    QByteArray end;
    // End record: disk numbers 0, the entry count for this disk and in all, the directory's size
    // and offset, and an empty comment.
    putLe32(end, 0x06054b50);
    putLe16(end, 0);
    putLe16(end, 0);
    putLe16(end, quint32(parts.size()));
    putLe16(end, quint32(parts.size()));
    putLe32(end, quint32(directory.size()));
    putLe32(end, quint32(offset));
    putLe16(end, 0);
    put(out, directory + end);
}

} // namespace output
