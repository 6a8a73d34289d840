#pragma once

#include "store/TDM1.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

// Receivable entries 商家<i % merchants>, dated one day apart from 2025-01-01, amounts i + 0.25 yuan stored
// in ten-thousandths; returns the exact sum in units.
inline qint64 addReceivables(int count, int merchants = 7) {
    const auto insert = store::DM1.ADOConnection1.prepare(
        QStringLiteral("insert into 应收款 (分店,日期,商家,金额,说明) values (?,?,?,?,?)"));
    qint64 total = 0;
    store::DM1.ADOConnection1.transaction([&] {
        for (int i = 0; i < count; ++i) {
            const qint64 units = qint64(i) * 10000 + 2500;
            insert->run({QStringLiteral("总店"), QDate(2025, 1, 1).addDays(i).toString(Qt::ISODate),
                         QStringLiteral("商家%1").arg(i % merchants), units, QStringLiteral("第%1笔").arg(i)});
            total += units;
        }
    });
    return total;
}

} // namespace testing_support
