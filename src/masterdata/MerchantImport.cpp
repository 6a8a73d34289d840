/*
 * Turns a worksheet into merchant rows and stores them. merchantsOf finds the header row, maps
 * each of the six titles to its sheet column and keeps every later row whose name is not blank.
 * importMerchants reads the sheet through readWorksheetSafely, then inserts every row with one
 * prepared statement inside a single DM1 transaction. It checks progress for cancellation and logs
 * one summary row for the whole import.
 */
#include "masterdata/MerchantImport.h"

#include "masterdata/WorkbookProcess.h"
#include "store/ErrorText.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"

namespace masterdata {

std::vector<MerchantCells> merchantsOf(const Worksheet& sheet) {
    const auto isEmpty = [](const SheetRow& row) {
        return std::all_of(row.cells().cbegin(), row.cells().cend(),
                           [](const SheetRow::Cell& cell) { return cell.text.trimmed().isEmpty(); });
    };
    // The header is the first row with any non-blank cell, so leading blank rows are skipped. An
    // all-blank sheet yields end().
    auto header = std::find_if_not(sheet.rows.cbegin(), sheet.rows.cend(), isEmpty);

    // position[i] holds the sheet column of merchantColumns[i], or -1 when that title is absent.
    std::array<qsizetype, 6> position{};
    QStringList missing;
    for (std::size_t i = 0; i < position.size(); ++i) {
        const QString& wanted = merchantColumns[qsizetype(i)];
        position[i] = -1;
        if (header != sheet.rows.cend()) {
            const auto& titles = header->cells();
            const auto found = std::find_if(titles.cbegin(), titles.cend(), [&](const SheetRow::Cell& title) {
                return title.text.trimmed() == wanted;
            });
            if (found != titles.cend())
                position[i] = found->column;
        }
        // Every absent title is collected before throwing, so one message names all of them. For
        // example, a sheet without 地址 and 备注 reports both.
        if (position[i] < 0)
            missing << QStringLiteral("“%1”").arg(wanted);
    }
    if (!missing.isEmpty())
        throw WorkbookError(QStringLiteral("工作表“%1”的第一行缺少列标题%2！\n第一行必须写明这六个列标题：%3。")
                                .arg(sheet.name, missing.join(u'、'), merchantColumns.join(u'、')));

    std::vector<MerchantCells> merchants;
    // header + 1 is reached only with a real header: with no header all six titles are missing,
    // and the throw above has already left.
    for (auto row = header + 1; row != sheet.rows.cend(); ++row) {
        MerchantCells merchant;
        for (std::size_t i = 0; i < position.size(); ++i)
            merchant[i] = row->value(position[i]);
        // A name of blanks only is as good as none.
        if (!merchant[0].trimmed().isEmpty())
            merchants.push_back(std::move(merchant));
    }
    return merchants;
}

int importMerchants(const QString& path, const QString& sheetName, const Progress& progress) {
    const std::vector<MerchantCells> merchants = merchantsOf(readWorksheetSafely(path, sheetName, progress));
    const QString stage = QStringLiteral("正在导入商家……");
    const qint64 total = qint64(merchants.size());
    store::Statement insert(
        QStringLiteral("INSERT INTO  商家 (商家名称, 类别, 联系人, 联系电话, 地址, 备注) "
                       "values ('{name}','{category}','{contact}','{phone}','{address}','{remark}')"));
    // Binds every placeholder to an empty value just to produce the statement text. The real
    // values are passed to run in the same order (name, category, contact, phone, address,
    // remark), which must match merchantColumns.
    for (const char* name : {"name", "category", "contact", "phone", "address", "remark"})
        insert.text(QString::fromLatin1(name), {});

    store::DM1.transaction([&] {
        // One prepared statement for every row.
        const auto insertRow = store::DM1.ADOConnection1.prepare(insert.textFor(store::DM1.ADOConnection1.dialect()));
        // A null QVariant of string type, so an empty cell (a null QString) is stored as NULL,
        // while a non-null empty string is stored as text.
        const QVariant null(QMetaType::fromType<QString>());
        // One six-slot buffer, reused and overwritten for every row.
        QVariantList values(qsizetype(MerchantCells().size()));
        qint64 done = 0;
        for (const MerchantCells& merchant : merchants) {
            // Often enough to keep the window answering, seldom enough to cost nothing.
            if (progress && done % 256 == 0 && !progress(stage, done, total))
                throw ImportCancelled();
            ++done;
            for (std::size_t i = 0; i < merchant.size(); ++i)
                values[qsizetype(i)] = merchant[i].isNull() ? null : QVariant(merchant[i]);
            insertRow->run(values);
        }
        // A bulk write: one row for the whole import, with what it read and how much it added.
        const store::LoggedOperation operation(QStringLiteral("商家导入"));
        store::logSummary(store::DM1.ADOConnection1, QStringLiteral("商家"),
                          QJsonObject{{QStringLiteral("文件"), path},
                                      {QStringLiteral("工作表"), sheetName},
                                      {QStringLiteral("导入条数"), total}});
    });
    // Counts only rows with a name, the same number as total and as the rows inserted.
    return int(merchants.size());
}

} // namespace masterdata
