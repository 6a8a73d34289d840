#include "output/TableExport.h"

#include "output/XlsWriter.h"
#include "store/Money.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>
#include <xlsxwriter.h>

namespace output {

namespace {

bool isNumber(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return cell.metaType() == QMetaType::fromType<store::Money>();
    }
}

double numberOf(const QVariant& cell) {
    if (cell.metaType() == QMetaType::fromType<store::Money>())
        return cell.value<store::Money>().toDouble();
    return cell.toDouble();
}

// Spreadsheet programs read Chinese in a UTF-8 text file correctly only with the byte-order mark.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual void begin(const QStringList& titles) = 0;
    virtual void row(const QVariantList& cells) = 0;
    virtual void finish() = 0;
};

class DelimitedWriter : public TableWriter {
public:
    DelimitedWriter(QIODevice& out, QChar separator)
        : out_(out)
        , separator_(separator) {}
    void begin(const QStringList& titles) override {
        out_.write(byteOrderMark);
        QVariantList cells;
        for (const QString& title : titles)
            cells << title;
        row(cells);
    }
    void row(const QVariantList& cells) override {
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += separator_;
            line += field(cellText(cells[i]));
        }
        line += QStringLiteral("\r\n");
        out_.write(line.toUtf8());
    }
    void finish() override {}

private:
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

class HtmlWriter : public TableWriter {
public:
    HtmlWriter(QIODevice& out, const QString& name)
        : out_(out)
        , name_(name) {}
    void begin(const QStringList& titles) override {
        out_.write(byteOrderMark);
        out_.write(
            QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>%1</title>\r\n"
                           "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>")
                .arg(name_.toHtmlEscaped())
                .toUtf8());
        QString line;
        for (const QString& title : titles)
            line += QStringLiteral("<th>%1</th>").arg(title.toHtmlEscaped());
        out_.write((line + QStringLiteral("</tr>\r\n")).toUtf8());
    }
    void row(const QVariantList& cells) override {
        QString line = QStringLiteral("<tr>");
        for (const QVariant& cell : cells) {
            const QString text = cellText(cell).toHtmlEscaped();
            line +=
                QStringLiteral("<td align=\"center\">%1</td>").arg(text.isEmpty() ? QStringLiteral("&nbsp;") : text);
        }
        out_.write((line + QStringLiteral("</tr>\r\n")).toUtf8());
    }
    void finish() override { out_.write("</table>\r\n</body>\r\n</html>\r\n"); }

private:
    QIODevice& out_;
    QString name_;
};

class RtfWriter : public TableWriter {
public:
    explicit RtfWriter(QIODevice& out)
        : out_(out) {}
    void begin(const QStringList& titles) override {
        columns_ = int(titles.size());
        out_.write("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                   "\\viewkind4\\uc1\\f0\\fs20\r\n");
        QVariantList cells;
        for (const QString& title : titles)
            cells << title;
        writeRow(cells, true);
    }
    void row(const QVariantList& cells) override { writeRow(cells, false); }
    void finish() override { out_.write("\\pard\\par\r\n}\r\n"); }

private:
    static QByteArray escaped(const QString& text) {
        QByteArray out;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == '\n') {
                out += "\\line ";
            } else if (u >= 32 && u < 128) {
                out += char(u);
            } else if (u >= 128) {
                // RTF's \u takes a signed 16-bit number; surrogate pairs go as two.
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        return out;
    }
    void writeRow(const QVariantList& cells, bool bold) {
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

class XlsTableWriter : public TableWriter {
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
    void begin(const QStringList& titles) override {
        for (int c = 0; c < titles.size(); ++c)
            workbook_.text(0, c, titles[c], true);
        row_ = 1;
    }
    void row(const QVariantList& cells) override {
        for (int c = 0; c < cells.size(); ++c) {
            // An empty text is left out, as spreadsheets leave empty cells out.
            if (isNumber(cells[c]))
                workbook_.number(row_, c, numberOf(cells[c]));
            else if (const QString text = cellText(cells[c]); !text.isEmpty())
                workbook_.text(row_, c, text, false);
        }
        ++row_;
    }
    void finish() override { out_.write(workbook_.compoundFile()); }

private:
    QIODevice& out_;
    output::XlsWriter workbook_;
    int row_ = 0;
};

class XlsxTableWriter : public TableWriter {
public:
    XlsxTableWriter(QIODevice& out, const QString& name)
        : out_(out) {
        if (!temp_.isValid())
            throw ExportError(temp_.errorString());
        path_ = QDir::toNativeSeparators(temp_.filePath(QStringLiteral("export.xlsx"))).toLocal8Bit();
        tempDir_ = QDir::toNativeSeparators(temp_.path()).toLocal8Bit();
        // Rows go straight to a temporary file, so a million rows do not stay in memory.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tempDir_.data();
        workbook_ = workbook_new_opt(path_.constData(), &options);
        if (!workbook_)
            throw ExportError(QStringLiteral("无法创建EXCEL文件"));
        sheet_ = workbook_add_worksheet(workbook_, sheetName(name).constData());
        titleFormat_ = workbook_add_format(workbook_);
        format_set_bold(titleFormat_);
        format_set_align(titleFormat_, LXW_ALIGN_CENTER);
        cellFormat_ = workbook_add_format(workbook_);
        format_set_align(cellFormat_, LXW_ALIGN_CENTER);
    }
    ~XlsxTableWriter() override {
        if (workbook_)
            workbook_close(workbook_);
    }
    void begin(const QStringList& titles) override {
        for (int c = 0; c < titles.size(); ++c)
            check(worksheet_write_string(sheet_, 0, lxw_col_t(c), titles[c].toUtf8().constData(), titleFormat_));
        row_ = 1;
    }
    void row(const QVariantList& cells) override {
        for (int c = 0; c < cells.size(); ++c) {
            if (isNumber(cells[c]))
                check(worksheet_write_number(sheet_, row_, lxw_col_t(c), numberOf(cells[c]), cellFormat_));
            else if (const QString text = cellText(cells[c]); !text.isEmpty())
                check(worksheet_write_string(sheet_, row_, lxw_col_t(c), text.toUtf8().constData(), cellFormat_));
        }
        ++row_;
    }
    void finish() override {
        const lxw_error result = workbook_close(workbook_);
        workbook_ = nullptr;
        check(result);
        QFile written(QString::fromLocal8Bit(path_));
        if (!written.open(QIODevice::ReadOnly))
            throw ExportError(written.errorString());
        while (!written.atEnd())
            out_.write(written.read(1 << 20));
    }

private:
    static QByteArray sheetName(const QString& name) {
        // Excel's limits for a sheet name: 31 characters, none of []:*?/\ .
        QString cleaned = name;
        for (const QChar c : QStringLiteral("[]:*?/\\"))
            cleaned.remove(c);
        cleaned = cleaned.left(31);
        return (cleaned.isEmpty() ? QStringLiteral("Sheet1") : cleaned).toUtf8();
    }
    static void check(lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("写入EXCEL文件失败：%1").arg(QString::fromUtf8(lxw_strerror(error))));
    }

    QIODevice& out_;
    QTemporaryDir temp_;
    QByteArray path_;
    QByteArray tempDir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* titleFormat_ = nullptr;
    lxw_format* cellFormat_ = nullptr;
    lxw_row_t row_ = 0;
};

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

QString cellText(const QVariant& cell) {
    if (cell.isNull())
        return {};
    if (cell.metaType() == QMetaType::fromType<store::Money>())
        return cell.value<store::Money>().toString();
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'g', 15);
    return cell.toString();
}

void writeTable(const ExportTable& table, ExportFormat format, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const std::unique_ptr<TableWriter> writer = makeWriter(table, format, file);
    writer->begin(table.titles);
    if (table.forEachRow)
        table.forEachRow([&](const QVariantList& cells) { writer->row(cells); });
    if (!table.closingRow.isEmpty())
        writer->row(table.closingRow);
    writer->finish();
    if (!file.commit())
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace output
