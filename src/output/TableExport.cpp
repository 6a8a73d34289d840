/*
 * Writes an ExportTable to one file as tab-separated text, CSV, HTML, RTF, XLS or XLSX. writeTable
 * opens a QSaveFile, makeWriter picks the TableWriter for the format, and the writer gets begin
 * once, then every data row, then the optional closing row and finish. Data rows come in batches
 * from the table's BatchSource and go through a Handoff whose callback feeds them to the writer.
 * The two spreadsheet writers hold back the first rows until column widths and date columns are
 * measured, then stream the rest. inBatches turns a row-by-row visitor into such batches.
 */
#include "output/TableExport.h"

#include "output/Handoff.h"
#include "output/SheetCell.h"
#include "output/XlsWriter.h"
#include "output/XlsxWriter.h"
#include "store/Money.h"
#include "store/PackedRows.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <memory>
#include <optional>

namespace output {

namespace {

// A few batches of rows at most wait for the writer's thread.
constexpr std::size_t queuedBatches = 8;

// Spreadsheet programs read Chinese in a UTF-8 text file correctly only with the byte-order mark.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Call order: begin once, row for each data row, closingRow at most once, then finish once; begin
// already receives the closing row so a writer can measure it before any data row arrives.
class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual void begin(const QStringList& titles, const QVariantList& closingRow) = 0;
    virtual void row(const QVariantList& cells) = 0;
    // The footer that closes the table, e.g. counts and totals.
    virtual void closingRow(const QVariantList& cells) { row(cells); }
    virtual void finish() = 0;
};

// Titles go through the same row path as data cells, so they get the same quoting and escaping.
QVariantList asCells(const QStringList& texts) {
    QVariantList cells;
    for (const QString& text : texts)
        cells << text;
    return cells;
}

// A text cell that would turn into a formula when a spreadsheet program opens a file without cell types.
bool isFormulaLike(const QVariant& cell, const QString& text) {
    // Cells that store::isFigure accepts (numbers and amounts) are never marked, whatever their
    // text starts with.
    return !store::isFigure(cell) && startsLikeFormula(text);
}

// Tab-separated text or CSV: UTF-8 after the byte-order mark, one CRLF-terminated line per row,
// the titles as the first line.
class DelimitedWriter : public TableWriter {
public:
    DelimitedWriter(QIODevice& out, QChar separator)
        : out_(out)
        , separator_(separator) {}
    void begin(const QStringList& titles, const QVariantList&) override {
        out_.write(byteOrderMark);
        row(asCells(titles));
    }
    void row(const QVariantList& cells) override {
        QString line;
        // For the cells "a,b" and 3 with a comma separator, the line becomes "\"a,b\",3" followed
        // by CRLF.
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += separator_;
            QString text = cellText(cells[i]);
            // The file then holds the apostrophe, but a name like "=1+1" stays a name.
            if (isFormulaLike(cells[i], text))
                text.prepend(u'\'');
            line += field(std::move(text));
        }
        line += QStringLiteral("\r\n");
        out_.write(line.toUtf8());
    }
    void finish() override {}

private:
    // With tabs the text is never quoted: tab, CR and LF become spaces so a cell cannot break the
    // line. With commas the field is quoted when it holds the separator, a quote or a line break,
    // or has a leading or trailing space, and inner quotes are doubled, so He said "hi" becomes
    // "He said ""hi""".
    QString field(QString text) const {
        if (separator_ == u'\t')
            return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        const bool needsQuotes = text.contains(separator_) || text.contains(u'"') || text.contains(u'\n') ||
                                 text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ');
        return needsQuotes ? u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"' : text;
    }

    QIODevice& out_;
    QChar separator_;
};

// An HTML page holding one bordered table: titles as th cells, data rows as centred td cells, the
// closing row in bold.
class HtmlWriter : public TableWriter {
public:
    HtmlWriter(QIODevice& out, const QString& name)
        : out_(out)
        , name_(name) {}
    void begin(const QStringList& titles, const QVariantList&) override {
        out_.write(byteOrderMark);
        out_.write(
            QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>%1</title>\r\n"
                           "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>")
                .arg(name_.toHtmlEscaped())
                .toUtf8());
        QString line;
        // Titles are plain strings, so only the formula check is needed, without the figure test
        // used for data cells.
        for (const QString& title : titles)
            line += QStringLiteral("<th%1>%2</th>")
                        .arg(startsLikeFormula(title) ? textMark : QString(), title.toHtmlEscaped());
        out_.write((line + QStringLiteral("</tr>\r\n")).toUtf8());
    }
    void row(const QVariantList& cells) override { writeRow(cells, false); }
    void closingRow(const QVariantList& cells) override { writeRow(cells, true); }
    void finish() override { out_.write("</table>\r\n</body>\r\n</html>\r\n"); }

private:
    // How spreadsheet programs are told that a cell of an HTML table is text and not a formula: x:str and the
    // style for Excel, sdnum for LibreOffice.
    inline static const QString textMark =
        QStringLiteral(" x:str sdnum=\"2052;0;@\" style=\"mso-number-format:'\\@'\"");

    // The formula check runs on the unescaped text, because escaping would turn a leading & or <
    // into an entity. An empty cell gets a non-breaking space instead of nothing, and bold only
    // wraps non-empty text.
    void writeRow(const QVariantList& cells, bool bold) {
        QString line = QStringLiteral("<tr>");
        for (const QVariant& cell : cells) {
            const QString plain = cellText(cell);
            QString text = plain.toHtmlEscaped();
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            else if (bold)
                text = QStringLiteral("<b>%1</b>").arg(text);
            line += QStringLiteral("<td align=\"center\"%1>%2</td>")
                        .arg(isFormulaLike(cell, plain) ? textMark : QString(), text);
        }
        out_.write((line + QStringLiteral("</tr>\r\n")).toUtf8());
    }

    QIODevice& out_;
    QString name_;
};

class RtfWriter : public TableWriter {
public:
    explicit RtfWriter(QIODevice& out)
        : out_(out) {}
    void begin(const QStringList& titles, const QVariantList&) override {
        // Every row, including rows with fewer or more cells, gets cell boundaries for this many
        // columns.
        columns_ = int(titles.size());
        out_.write("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                   "\\viewkind4\\uc1\\f0\\fs20\r\n");
        writeRow(asCells(titles), true);
    }
    void row(const QVariantList& cells) override { writeRow(cells, false); }
    void closingRow(const QVariantList& cells) override { writeRow(cells, true); }
    void finish() override { out_.write("\\pard\\par\r\n}\r\n"); }

private:
    static void unicode(QByteArray& out, char16_t u) {
        // RTF's \u takes a signed 16-bit number; surrogate pairs go as two.
        out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    // Characters map one UTF-16 unit at a time: RTF's special characters get a backslash, tab
    // becomes \tab, line breaks become \line, other control characters become their control
    // pictures (U+001B gives U+241B), the rest of ASCII goes as is.
    static QByteArray escaped(const QString& text) {
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                out += "\\tab ";
            } else if (u == u'\n' || u == u'\r') {
                out += "\\line ";
                // A CR followed by LF yields a single \line, not two.
                if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else if (u < 32 || u == 127) {
                // Other control characters would vanish: they show as their control pictures (␀, ␛, ␡).
                unicode(out, u == 127 ? char16_t(0x2421) : char16_t(0x2400 + u));
            } else if (u < 128) {
                out += char(u);
            } else {
                unicode(out, u);
            }
        }
        return out;
    }
    void writeRow(const QVariantList& cells, bool bold) {
        // \cellx takes each cell's right edge, so edges accumulate: with three columns they fall
        // at 1800, 3600 and 5400 twips.
        constexpr int cellWidth = 1800; // twips
        QByteArray line = "\\trowd\\trgaph60";
        for (int i = 1; i <= columns_; ++i)
            line += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                    "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                    QByteArray::number(i * cellWidth);
        line += "\r\n";
        for (const QVariant& cell : cells)
            line += QByteArray("\\pard\\intbl\\qc") + (bold ? "\\b " : " ") + escaped(cellText(cell)) +
                    (bold ? "\\b0" : "") + "\\cell\r\n";
        line += "\\row\r\n";
        out_.write(line);
    }

    QIODevice& out_;
    int columns_ = 0;
};

// A cell as a spreadsheet stores it.
struct SheetValue {
    enum class Kind { Empty, Text, Number };
    enum class Form { Double, Integer, TenThousandths }; // how a number is written exactly
    Kind kind = Kind::Empty;
    CellStyle style = CellStyle::Text;
    QString text;
    // The double is what the XLS writer stores; the XLSX writer uses exact instead when form is
    // Integer or TenThousandths.
    double number = 0;
    Form form = Form::Double;
    qint64 exact = 0;
};

// Spreadsheet dates are day counts from this day: 1900-01-01 gives 2, and 1900-03-01 gives 61.
const QDate spreadsheetEpoch(1899, 12, 30);

// "2026-03-04", read by hand: a date column holds a million of them.
std::optional<QDate> isoDate(QStringView text) {
    // Needs exactly ten characters with dashes at positions 4 and 7 and digits elsewhere;
    // "2026-03-04" fills parts with 2026, 3 and 4, and QDate rejects impossible days such as
    // 2026-02-30.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

CellStyle moneyStyle(store::Money money) {
    const std::int64_t units = money.units();
    // Picks the fewest decimals that show the units exactly: 123400 units give Money2, 123450 give
    // Money3, 123456 give Money4.
    return units % 100 == 0 ? CellStyle::Money2 : units % 10 == 0 ? CellStyle::Money3 : CellStyle::Money4;
}

SheetValue dateValue(const QDate& date) {
    const qint64 days = spreadsheetEpoch.daysTo(date);
    return {SheetValue::Kind::Number, CellStyle::Date, {}, double(days), SheetValue::Form::Integer, days};
}

// Order matters: null is Empty, Money is checked before the plain types, integer types keep the
// exact value, and only then does text decide. Empty text is Empty too, so no cell is written for
// it. Text that starts like a formula gets LiteralText.
SheetValue sheetValue(const QVariant& cell, bool dateColumn) {
    SheetValue value;
    if (cell.isNull())
        return value;
    if (cell.metaType() == QMetaType::fromType<store::Money>()) {
        const auto money = cell.value<store::Money>();
        return {SheetValue::Kind::Number,         moneyStyle(money), {}, money.toDouble(),
                SheetValue::Form::TenThousandths, money.units()};
    }
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return {SheetValue::Kind::Number, CellStyle::Number,         {},
                cell.toDouble(),          SheetValue::Form::Integer, cell.toLongLong()};
    case QMetaType::Double:
        return {SheetValue::Kind::Number, CellStyle::Number, {}, cell.toDouble(), SheetValue::Form::Double, 0};
    case QMetaType::QDate:
        return dateValue(cell.toDate());
    default:
        break;
    }
    const QString text = cellText(cell);
    if (text.isEmpty())
        return value;
    // Only in a column measured as dates, so a date-like string in a mixed column stays text.
    if (dateColumn) {
        if (const auto date = isoDate(text))
            return dateValue(*date);
    }
    return {SheetValue::Kind::Text,
            startsLikeFormula(text) ? CellStyle::LiteralText : CellStyle::Text,
            text,
            0,
            SheetValue::Form::Double,
            0};
}

// How wide a cell reads in character widths of a digit.
int shownWidth(const QVariant& cell) {
    // The sheet shows amounts with two decimals at least, as people read them.
    if (cell.metaType() == QMetaType::fromType<store::Money>())
        return int(cell.value<store::Money>().toDisplayString().size());
    // Ten is the length of yyyy-MM-dd.
    if (cell.typeId() == QMetaType::QDate)
        return 10;
    // Only the start of a long text matters: the width is capped anyway.
    return displayWidth(cellText(cell).left(120));
}

// Spreadsheets: the first rows are held back until the column widths and the date columns are known from
// them, the titles and the closing row; then everything streams.
class SpreadsheetWriter : public TableWriter {
public:
    // The width list covers the longer of titles and closing row; the closing row widens columns
    // but, not being a data row, does not vote on date columns.
    void begin(const QStringList& titles, const QVariantList& closingRow) override {
        titles_ = titles;
        widths_.fill(0, std::max(titles.size(), closingRow.size()));
        dates_.fill(DateColumn::Unknown, widths_.size());
        for (int c = 0; c < titles.size(); ++c)
            widths_[c] = displayWidth(titles[c].left(120));
        measure(closingRow, false);
    }
    // Until the sheet starts, each row is measured and held; the 1000th held row starts the sheet,
    // which writes every held row, and later rows go straight to write.
    void row(const QVariantList& cells) override {
        if (started_) {
            write(cells, false);
            return;
        }
        measure(cells, true);
        held_ << cells;
        if (held_.size() >= measuredRows)
            start();
    }
    // With fewer than measuredRows data rows the sheet starts here, so the closing row still comes
    // after all held rows.
    void closingRow(const QVariantList& cells) override {
        if (!started_)
            start();
        write(cells, true);
    }
    void finish() override {
        // A table without data rows still gets its titles written.
        if (!started_)
            start();
        finishSheet();
    }

protected:
    virtual void startSheet(const QList<double>& widths) = 0;
    virtual void beginRow() = 0;
    virtual void cell(int column, const SheetValue& value, bool bold) = 0;
    virtual void endRow() = 0;
    virtual void finishSheet() = 0;

private:
    static constexpr int measuredRows = 1000;
    static constexpr int widestColumn = 60;
    enum class DateColumn { Unknown, Yes, No };

    // A column grows to its widest cell. Date detection ignores empty cells and figures; once a
    // non-empty text cell is not a date the column stays No, so a column ends Yes only if every
    // such cell seen was a date, e.g. "2026-03-04" then "n/a" gives No.
    void measure(const QVariantList& cells, bool dataRow) {
        if (cells.size() > widths_.size()) {
            widths_.resize(cells.size());
            dates_.resize(cells.size(), DateColumn::Unknown);
        }
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& value = cells[c];
            widths_[c] = std::max(widths_[c], shownWidth(value));
            if (!dataRow || value.isNull() || store::isFigure(value) || dates_[c] == DateColumn::No)
                continue;
            const bool date = value.typeId() == QMetaType::QDate || isoDate(cellText(value)).has_value();
            if (!cellText(value).isEmpty())
                dates_[c] = date ? DateColumn::Yes : DateColumn::No;
        }
    }
    // Widths get a floor of 4 and 2 characters of margin, capped at 60: a measured 2 becomes 6, a
    // measured 70 becomes 60. The titles then go out as the first, bold row.
    void start() {
        started_ = true;
        QList<double> widths;
        for (const int width : std::as_const(widths_))
            widths << double(std::min(std::max(width, 4) + 2, widestColumn));
        startSheet(widths);
        beginRow();
        for (int c = 0; c < titles_.size(); ++c)
            cell(c, SheetValue{SheetValue::Kind::Text, CellStyle::Text, titles_[c]}, true);
        endRow();
        for (const QVariantList& cells : std::as_const(held_))
            write(cells, false);
        held_.clear();
    }
    void write(const QVariantList& cells, bool bold) {
        beginRow();
        for (int c = 0; c < cells.size(); ++c) {
            // Rows after the start can be longer than the measured ones, hence the bounds check on
            // dates_.
            const SheetValue value = sheetValue(cells[c], c < dates_.size() && dates_[c] == DateColumn::Yes);
            if (value.kind != SheetValue::Kind::Empty)
                cell(c, value, bold);
        }
        endRow();
    }

    QStringList titles_;
    QList<int> widths_;
    QList<DateColumn> dates_;
    QList<QVariantList> held_;
    bool started_ = false;
};

// The whole XLS workbook is built in memory by XlsWriter and written as one compound file only in
// finishSheet; row_ is the sheet row, 0 being the titles.
class XlsTableWriter : public SpreadsheetWriter {
public:
    XlsTableWriter(QIODevice& out, const QString& name, qint64 rows)
        : out_(out)
        , workbook_(name) {
        // Titles and closing row take two of the sheet's rows.
        if (rows + 2 > output::XlsWriter::maxRows)
            throw ExportError(
                QStringLiteral("共有%1行数据，EXCEL表格(*.XLS)最多只能保存%2行，请选择“EXCEL 2007表格”或CSV格式导出。")
                    .arg(rows)
                    .arg(output::XlsWriter::maxRows - 2));
    }

protected:
    void startSheet(const QList<double>& widths) override {
        for (int c = 0; c < widths.size(); ++c)
            workbook_.setColumnWidth(c, widths[c]);
    }
    // XlsWriter addresses each cell by row and column, so a row needs no opening.
    void beginRow() override {}
    void cell(int column, const SheetValue& value, bool bold) override {
        if (value.kind == SheetValue::Kind::Number)
            workbook_.number(row_, column, value.number, value.style, bold);
        else
            workbook_.text(row_, column, value.text, value.style, bold);
    }
    void endRow() override { ++row_; }
    void finishSheet() override { out_.write(workbook_.compoundFile()); }

private:
    QIODevice& out_;
    output::XlsWriter workbook_;
    int row_ = 0;
};

// XlsxWriter needs the column widths when it is built, so it is created in startSheet and the
// optional stays empty until then; amounts and integers go out through their exact values.
class XlsxTableWriter : public SpreadsheetWriter {
public:
    XlsxTableWriter(QIODevice& out, const QString& name)
        : out_(out)
        , name_(name) {}

protected:
    void startSheet(const QList<double>& widths) override { workbook_.emplace(name_, widths); }
    void beginRow() override { workbook_->beginRow(); }
    void cell(int column, const SheetValue& value, bool bold) override {
        if (value.kind == SheetValue::Kind::Text)
            workbook_->text(column, value.text, value.style, bold);
        else if (value.form == SheetValue::Form::TenThousandths)
            workbook_->decimal(column, value.exact, value.style, bold);
        else if (value.form == SheetValue::Form::Integer)
            workbook_->integer(column, value.exact, value.style, bold);
        else
            workbook_->number(column, value.number, value.style, bold);
    }
    void endRow() override { workbook_->endRow(); }
    void finishSheet() override { workbook_->finish(out_); }

private:
    QIODevice& out_;
    QString name_;
    std::optional<XlsxWriter> workbook_;
};

// One writer per format, each writing to the same open device.
std::unique_ptr<TableWriter> makeWriter(const ExportTable& table, ExportFormat format, QIODevice& out) {
    switch (format) {
    case ExportFormat::Text:
        return std::make_unique<DelimitedWriter>(out, u'\t');
    case ExportFormat::Csv:
        return std::make_unique<DelimitedWriter>(out, u',');
    case ExportFormat::Html:
        return std::make_unique<HtmlWriter>(out, table.name);
    case ExportFormat::Rtf:
        return std::make_unique<RtfWriter>(out);
    case ExportFormat::Xls:
        return std::make_unique<XlsTableWriter>(out, table.name, table.rowCount);
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>(out, table.name);
    }
    return {};
}

} // namespace

// Doubles use 15 significant digits, so 0.1 + 0.2 reads "0.3" and 1e20 reads "1e+20"; Money uses
// its own display string.
QString cellText(const QVariant& cell) {
    if (cell.isNull())
        return {};
    if (cell.metaType() == QMetaType::fromType<store::Money>())
        return cell.value<store::Money>().toDisplayString();
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'g', 15);
    return cell.toString();
}

BatchSource inBatches(std::function<void(const RowVisitor&)> forEachRow) {
    // Rows collect in a list of at most PackedRows::rowsPerBatch; a full list is handed on at
    // once, the remainder at the end, and a source without rows never calls the sink.
    return [forEachRow = std::move(forEachRow)](const BatchSink& sink) {
        QList<QVariantList> rows;
        auto handOver = [&] {
            const auto count = rows.size();
            // std::exchange moves the list into the batch's visitor, so the batch owns its rows
            // and rows starts empty for the next batch.
            sink({count, [taken = std::exchange(rows, {})](const RowVisitor& visit) {
                      for (const QVariantList& cells : taken)
                          visit(cells);
                  }});
        };
        forEachRow([&](const QVariantList& cells) {
            rows << cells;
            if (rows.size() == store::PackedRows::rowsPerBatch)
                handOver();
        });
        if (!rows.isEmpty())
            handOver();
    };
}

void writeTable(const ExportTable& table, ExportFormat format, const QString& fileName,
                const ExportProgress& progress) {
    // QSaveFile writes elsewhere and replaces fileName only on commit; an exception before commit
    // leaves any existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // Building the writer can already throw, as the XLS row limit does.
    const std::unique_ptr<TableWriter> writer = makeWriter(table, format, file);
    writer->begin(table.titles, table.closingRow);
    qint64 written = 0;
    if (table.forEachBatch) {
        // The rows are read here while the writer turns the ones before them into the file on a second core.
        Handoff<std::function<void(const RowVisitor&)>> batches(
            [&writer](const std::function<void(const RowVisitor&)>& visit) {
                visit([&writer](const QVariantList& cells) { writer->row(cells); });
            },
            queuedBatches);
        // written counts rows pushed into the Handoff, not rows the writer has finished; answering
        // false throws out of the batch source.
        table.forEachBatch([&](RowBatch batch) {
            batches.push(std::move(batch.visit));
            written += batch.rows;
            if (progress && !progress(written))
                throw ExportCancelled();
        });
        batches.finish();
    }
    // The closing row is written only after batches.finish() has been called on the data rows.
    if (!table.closingRow.isEmpty())
        writer->closingRow(table.closingRow);
    writer->finish();
    // A last progress call reports the total; answering false here still cancels before the file
    // is committed.
    if (progress && !progress(written))
        throw ExportCancelled();
    // A failed commit, for example on a full disk, is reported with the native path and Qt's error
    // text.
    if (!file.commit())
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace output
