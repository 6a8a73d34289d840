/*
 * Registers on a store::Connection's SQLite handle a collation that orders UTF-16 text with
 * compareChinese and a two-argument function that reports whether pinyinFinds matches typed text
 * to a name. installChineseSql marks the connection with a dynamic property so that later calls
 * return at once. It reinstalls on every handleReady signal and installs immediately when the
 * connection is already open.
 */
#include "ui/ChineseSql.h"

#include "store/TDM1.h"
#include "ui/ChineseOrder.h"
#include "ui/Pinyin.h"

#include <sqlite3.h>

namespace ui {

namespace {

// The text is fetched before its byte count, so the count describes the UTF-16 form. Halving turns
// bytes into char16_t units.
QString textOf(sqlite3_value* value) {
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(value));
    return QString::fromUtf16(text, sqlite3_value_bytes16(value) / 2);
}

// SQLite passes lengths in bytes, so each side is halved into a character count before
// compareChinese sees it.
int comparePinyin(void*, int leftBytes, const void* left, int rightBytes, const void* right) {
    return compareChinese(QStringView(static_cast<const char16_t*>(left), leftBytes / 2),
                          QStringView(static_cast<const char16_t*>(right), rightBytes / 2));
}

void pinyinMatch(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, pinyinFinds(textOf(arguments[0]), textOf(arguments[1])) ? 1 : 0);
}

void install(store::Connection& connection) {
    sqlite3* db = connection.handle();
    if (!db)
        return;
    // Both fail only when memory runs out; a statement using them then reports the missing name itself.
    sqlite3_create_collation_v2(db, "pinyin", SQLITE_UTF16_ALIGNED, nullptr, comparePinyin, nullptr);
    sqlite3_create_function_v2(db, "pinyin_match", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, pinyinMatch,
                               nullptr, nullptr, nullptr);
}

} // namespace

void installChineseSql(store::Connection& connection) {
    static constexpr char installed[] = "qandrelChineseSql";
    if (connection.property(installed).toBool())
        return;
    connection.setProperty(installed, true);
    // The connection is both the sender and the context, so the connection is dropped when the
    // connection is destroyed.
    QObject::connect(&connection, &store::Connection::handleReady, &connection, [&connection] { install(connection); });
    if (connection.isOpen())
        install(connection);
}

} // namespace ui
