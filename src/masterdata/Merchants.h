#pragma once

#include "masterdata/NameLists.h"

#include <QString>

namespace masterdata {

// A merchant's six fields as the forms take them.
struct Merchant {
    QString name;
    QString category;
    QString contact;
    QString phone;
    QString address;
    QString remark;
};

// Each is one transaction on statements of its own; the window refreshes its list after the commit.
void addMerchant(const Merchant& merchant);
// Changes every merchant row named `oldName` (names are not unique after an import).
void changeMerchant(const QString& oldName, const Merchant& merchant);
// Adds a branch or bank account name to its list.
void addName(const NameListKind& kind, const QString& name);

} // namespace masterdata
