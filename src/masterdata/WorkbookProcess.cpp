/*
 * Reads a worksheet in a separate reader program and brings it back as bytes. The parent side
 * checks the reader program, starts it with resource limits and collects its standard output under
 * a size cap, a wall clock and the progress callback, then decodes the reply. The child side,
 * runWorkbookReader, reads the file in-process and writes either the encoded sheet or a failure
 * message. Both sides share the magic, the two kinds and the stream version, so the encoders and
 * decode must change together.
 */
#include "masterdata/WorkbookProcess.h"

#include "masterdata/WorkbookFormats.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <new>
#include <sys/resource.h>

namespace masterdata {

namespace {

// Every reply begins with this mark and then one of the two kinds below; decode tells a sheet from
// a failure by the kind.
constexpr quint32 magic = 0x51574252; // "QWBR"
constexpr quint8 sheetKind = 1;
constexpr quint8 failureKind = 2;
// Fixed on both ends so the child and the parent serialize QString and the integers identically.
constexpr auto streamVersion = QDataStream::Qt_6_4;

// Far above what a sheet of merchants sends back; more is a runaway.
constexpr qint64 largestOutput = 256ll * 1024 * 1024;

// A function-local static, so it is built on first use; an empty path means the default program.
QString& readerOverride() {
    static QString path;
    return path;
}

// A failure reply with a readable, non-empty message is rethrown as it stands, since the child
// already wrote it in full. Any other mark or kind, a stream error or trailing bytes becomes the
// same "incomplete result" error.
Worksheet decode(const QByteArray& bytes, const QString& path) {
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 mark = 0;
    quint8 kind = 0;
    in >> mark >> kind;
    if (mark == magic && kind == failureKind) {
        QString message;
        in >> message;
        if (in.status() == QDataStream::Ok && !message.isEmpty())
            throw WorkbookError(message);
    }
    const WorkbookError garbled = detail::damaged(path, QStringLiteral("读取程序的结果不完整"));
    if (mark != magic || kind != sheetKind)
        throw garbled;
    Worksheet sheet;
    quint32 rows = 0;
    in >> sheet.name >> rows;
    // The counts come from a process that read a damaged file: trust them only as far as the data goes.
    for (quint32 r = 0; r < rows && in.status() == QDataStream::Ok; ++r) {
        quint32 cells = 0;
        in >> cells;
        SheetRow row;
        for (quint32 c = 0; c < cells && in.status() == QDataStream::Ok; ++c) {
            qint32 column = 0;
            QString text;
            in >> column >> text;
            // A column outside the .xlsx range is refused before row.set receives it.
            if (column < 0 || column >= detail::xlsxMaxColumns)
                throw garbled;
            row.set(column, text);
        }
        sheet.rows.push_back(std::move(row));
    }
    // atEnd also rejects a reply longer than its own counts describe.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw garbled;
    return sheet;
}

// Waits without a timeout so the child has ended before the caller throws.
void stop(QProcess& child) {
    child.kill();
    child.waitForFinished(-1);
}

} // namespace

// The default is "workbook_reader" in the directory of the running executable.
QString workbookReaderProgram() {
    if (!readerOverride().isEmpty())
        return readerOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/workbook_reader");
}

void setWorkbookReaderProgram(const QString& path) {
    readerOverride() = path;
}

// Example: a 10 MB file is 10485760 / 1024 = 10240 extra, so 11740 ms; the clamp caps the wall
// time at 61.5 s. Memory is always 192 MiB.
ReaderLimits readerLimitsFor(qint64 fileSize) {
    // A sound workbook reads at several megabytes a second; a damaged one is refused by the readers' own
    // checks long before this, except where a library itself runs away.
    const qint64 extra = std::clamp<qint64>(fileSize / 1024, 0, 60000);
    return {192ll * 1024 * 1024, int(1500 + extra)};
}

Worksheet readWorksheetSafely(const QString& path, const QString& typedName, const Progress& progress) {
    const QString program = workbookReaderProgram();
    if (!QFileInfo(program).isExecutable())
        throw WorkbookError(
            QStringLiteral("找不到读取EXCEL文件的程序“%1”！请重新安装本软件。").arg(QDir::toNativeSeparators(program)));
    const ReaderLimits limits = readerLimitsFor(QFileInfo(path).size());

    QProcess child;
    child.setProgram(program);
    child.setArguments({path, typedName});
    child.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before the reader starts. With 11740 ms the CPU soft limit is 12 s and the
    // hard limit 13 s. Core dumps are switched off.
    child.setChildProcessModifier([memory = limits.memoryBytes, seconds = limits.milliseconds / 1000 + 1] {
        const rlimit space{rlim_t(memory), rlim_t(memory)};
        setrlimit(RLIMIT_AS, &space);
        // Should this program die meanwhile, the reader still stops.
        const rlimit cpu{rlim_t(seconds), rlim_t(seconds + 1)};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1))
        throw WorkbookError(QStringLiteral("无法启动读取EXCEL文件的程序“%1”（%2）！")
                                .arg(QDir::toNativeSeparators(program), child.errorString()));

    const QString stage = QStringLiteral("正在读取EXCEL文件……");
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Each pass waits at most 40 ms and drains stdout, so the pipe never fills and blocks the
    // child. A false return from progress cancels.
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(40);
        output += child.readAllStandardOutput();
        if (output.size() > largestOutput) {
            stop(child);
            throw detail::damaged(path, QStringLiteral("内容超过 %1 MB").arg(largestOutput >> 20));
        }
        if (clock.elapsed() > limits.milliseconds) {
            stop(child);
            // Example: 11740 ms is shown with three significant digits as "11.7".
            throw detail::damaged(path, QStringLiteral("读取超过 %1 秒").arg(limits.milliseconds / 1000.0, 0, 'g', 3));
        }
        if (progress && !progress(stage, 0, 0)) {
            stop(child);
            throw ImportCancelled();
        }
    }
    // Collects what arrived between the last read and the exit.
    output += child.readAllStandardOutput();
    // A child killed by a limit ends as a crash, and a usage or write failure exits 1. A failure
    // reply still exits 0, so the reader's own message reaches decode.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw detail::damaged(path, QStringLiteral("读取程序异常退出"));
    return decode(output, path);
}

namespace detail {

// Writes magic, kind, sheet name, row count, and then per row a cell count followed by (column,
// text) pairs, the exact order decode reads.
QByteArray encodeWorksheet(const Worksheet& sheet) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << magic << sheetKind << sheet.name << quint32(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
        out << quint32(row.cells().size());
        for (const SheetRow::Cell& cell : row.cells())
            out << qint32(cell.column) << cell.text;
    }
    return bytes;
}

QByteArray encodeFailure(const QString& message) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << magic << failureKind << message;
    return bytes;
}

// WorkbookError and bad_alloc, such as a refused allocation under the address-space limit, become
// failure replies. Any other exception is not caught here and ends the process abnormally. It
// returns 0 only when the whole reply was written and flushed.
int runWorkbookReader(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: workbook_reader <workbook> <sheet>\n", stderr);
        return 2;
    }
    // Undoes the local 8-bit file-name encoding that QFile::encodeName applies in the readers.
    const QString path = QFile::decodeName(argv[1]);
    QByteArray result;
    try {
        result = encodeWorksheet(readWorksheet(path, QString::fromUtf8(argv[2])));
    } catch (const WorkbookError& error) {
        result = encodeFailure(error.message());
    } catch (const std::bad_alloc&) {
        result = encodeFailure(damaged(path, QStringLiteral("读取所需内存超出上限")).message());
    }
    return std::fwrite(result.constData(), 1, std::size_t(result.size()), stdout) == std::size_t(result.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

} // namespace detail

} // namespace masterdata
