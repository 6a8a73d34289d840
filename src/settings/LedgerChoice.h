#pragma once

#include "store/TDM1.h"

namespace settings {

// Which ledger the program opens at start: the file beside the program (the default) or a server database.
// Kept in its own section of the settings file; the password never is.
struct LedgerChoice {
    bool onServer = false;
    store::ServerLocation server;
};

namespace key {
inline const QString ledgerSection = QStringLiteral("账本位置");
inline const QString ledgerKind = QStringLiteral("类型");
inline const QString serverHost = QStringLiteral("服务器");
inline const QString serverPort = QStringLiteral("端口");
inline const QString serverDatabase = QStringLiteral("数据库");
inline const QString serverUser = QStringLiteral("用户");
inline const QString seatName = QStringLiteral("本机名称");
inline const QString kindFile = QStringLiteral("本机文件");
inline const QString kindServer = QStringLiteral("服务器");
} // namespace key

LedgerChoice readLedgerChoice();
// Why the settings file could not be written, or an empty text.
QString writeLedgerChoice(const LedgerChoice& choice);
// The seat's name as other seats see it: the one set, or the computer's host name.
QString defaultSeatName();

} // namespace settings
