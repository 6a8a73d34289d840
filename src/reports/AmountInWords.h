#pragma once

#include "store/Money.h"

#include <QString>

namespace reports {

// The amount in capital Chinese numerals as written on cheques and invoices (人民币大写), e.g.
// 1234.56 → "壹仟贰佰叁拾肆元伍角陆分", 1001.05 → "壹仟零壹元零伍分", 0 → "零元整". The amount is rounded
// to 分, half away from zero; "负" leads a negative amount.
QString amountInWords(store::Money amount);

} // namespace reports
