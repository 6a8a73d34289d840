#pragma once

#include "masterdata/Workbook.h"

#include <QByteArray>

namespace masterdata {

// The reader program: beside the running program unless set (tests, benchmarks).
QString workbookReaderProgram();
void setWorkbookReaderProgram(const QString& path);

// What the reader program may spend on one workbook before it is stopped.
struct ReaderLimits {
    qint64 memoryBytes; // address space
    int milliseconds;   // wall time
};
// A larger file may take longer; memory is the same for all.
ReaderLimits readerLimitsFor(qint64 fileSize);

// Reads the worksheet in the reader program under ReaderLimits, so a damaged file that crashes a reader library
// or sends it into a runaway costs that program only. Reports through `progress` while it waits. Throws
// WorkbookError with the reason, or ImportCancelled.
Worksheet readWorksheetSafely(const QString& path, const QString& typedName, const Progress& progress = {});

namespace detail {
// What the reader program writes back: the worksheet or the message why it could not be read.
QByteArray encodeWorksheet(const Worksheet& sheet);
QByteArray encodeFailure(const QString& message);
// The reader program's work: reads argv[1] (file) and argv[2] (sheet name) and writes the result to stdout.
int runWorkbookReader(int argc, char** argv);
} // namespace detail

} // namespace masterdata
