/*
 * Builds the merchant template workbook in memory. Row 0 holds the six titles in merchantColumns
 * order, written with the last argument true. Rows 1 to 3 hold one example merchant per category,
 * written with false. compoundFile returns the workbook's bytes.
 */
#include "masterdata/MerchantTemplate.h"

#include "masterdata/MerchantImport.h"
#include "output/XlsWriter.h"

namespace masterdata {

QByteArray merchantTemplate() {
    const QStringList examples[] = {
        {QStringLiteral("宏达五金批发部"), QStringLiteral("供应商"), QStringLiteral("王建国"),
         QStringLiteral("0571-86123456"), QStringLiteral("建材市场 A 区 12 号"), QStringLiteral("月结")},
        {QStringLiteral("李记便利店"), QStringLiteral("客户"), QStringLiteral("李芳"), QStringLiteral("13812345678"),
         QStringLiteral("解放路 88 号"), QString()},
        {QStringLiteral("顺丰建材有限公司"), QStringLiteral("供应商+客户"), QStringLiteral("陈明"),
         QStringLiteral("13987654321"), QStringLiteral("工业园区 3 栋"), QStringLiteral("互有往来")},
    };
    output::XlsWriter workbook(defaultSheetName);
    for (int column = 0; column < merchantColumns.size(); ++column)
        workbook.text(0, column, merchantColumns[column], true);
    int row = 1;
    // Telephone numbers are text, so a leading zero survives.
    for (const QStringList& example : examples) {
        for (int column = 0; column < example.size(); ++column) {
            // Empty example cells are not written at all, so the second example's remark is left
            // as a blank cell.
            if (!example[column].isEmpty())
                workbook.text(row, column, example[column], false);
        }
        ++row;
    }
    return workbook.compoundFile();
}

} // namespace masterdata
