#pragma once

#include <QString>

namespace bench {

// Sizes of a busy shop's ten years.
struct LedgerSize {
    int journalRows = 1'000'000;
    int receivables = 200'000;
    int payables = 200'000;
    int cashBookRows = 300'000;
    int merchants = 5'000;
    int accounts = 30;
    int branches = 20;
};

// Opens the synthetic ledger at `path` in DM1, first writing it when the file does not exist: the real schema
// and indexes, rows spread over 2016–2025, amounts with two decimals. The same size always gives the same rows.
void openSyntheticLedger(const QString& path, const LedgerSize& size = {});

} // namespace bench
