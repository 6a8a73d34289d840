#pragma once

namespace store {
class Connection;
}

namespace ui {

// Teaches the ledger's connection Chinese names, now and after every reopening:
// - the collation "pinyin" ("order by 商家 collate pinyin"), the Chinese order of ChineseOrder.h;
// - the function pinyin_match(name, typed), 1 when the typed text finds the name by its characters or by
//   pinyin as PinyinIndex does, NULL for a NULL name.
// Calling it again for the same connection changes nothing.
void installChineseSql(store::Connection& connection);

} // namespace ui
