/*
 * Maps a failure from SQLite or from the server to a FailureCause, turns that cause into a Chinese
 * explanation shown above the database's own text, and wraps the result in a DbError. SQLite codes
 * are reduced to their primary code, and SQLite's fixed message texts are the fallback when the
 * code is unknown. Server failures are classified by SQLSTATE, and a broken connection outranks
 * any SQLSTATE. databaseError(sqlite3*) reads the handle's latest code and message, so it has to
 * run right after the failing call.
 */
#include "store/ErrorText.h"

#include <sqlite3.h>

namespace store {

FailureCause causeOf(int sqliteCode, const QString& text) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778 = 10 | 3<<8,
    // becomes 10, SQLITE_IOERR. A negative code is turned into -1 and matches no case.
    switch (sqliteCode < 0 ? -1 : sqliteCode & 0xff) {
    case SQLITE_FULL:
        return FailureCause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FailureCause::Locked;
    case SQLITE_READONLY:
        return FailureCause::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FailureCause::Damaged;
    case SQLITE_CANTOPEN:
        return FailureCause::CannotOpen;
    case SQLITE_IOERR:
        return FailureCause::DiskError;
    default:
        break;
    }
    // Drivers do not always pass the code on; SQLite's texts are fixed.
    const struct {
        const char* text;
        FailureCause cause;
    } texts[] = {
        {"database or disk is full", FailureCause::DiskFull},        {"database is locked", FailureCause::Locked},
        {"database table is locked", FailureCause::Locked},          {"readonly database", FailureCause::ReadOnly},
        {"database disk image is malformed", FailureCause::Damaged}, {"file is not a database", FailureCause::Damaged},
        {"unable to open database file", FailureCause::CannotOpen},  {"disk I/O error", FailureCause::DiskError},
    };
    // Each text is matched anywhere in the message, ignoring case, in table order, and the first
    // match wins.
    for (const auto& known : texts) {
        if (text.contains(QLatin1String(known.text), Qt::CaseInsensitive))
            return known.cause;
    }
    // Other has no explanation, so explainedText shows the message alone.
    return FailureCause::Other;
}

FailureCause serverCauseOf(const QString& sqlState, bool connectionBroken) {
    // This holds even when sqlState is empty, as it often is for a lost connection.
    if (connectionBroken)
        return FailureCause::ConnectionLost;
    const QString errorClass = sqlState.left(2);
    if (sqlState == QLatin1String("53100"))
        return FailureCause::DiskFull;
    if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01"))
        return FailureCause::Conflict;
    if (sqlState == QLatin1String("55P03"))
        return FailureCause::Locked;
    if (sqlState == QLatin1String("25006"))
        return FailureCause::ReadOnly;
    // 42501 is the one code of class 42 taken as a permission failure. Class 28 covers every
    // authorization failure.
    if (sqlState == QLatin1String("42501") || errorClass == QLatin1String("28"))
        return FailureCause::NoPermission;
    if (errorClass == QLatin1String("XX"))
        return FailureCause::Damaged;
    // 08: the connection; 57P01-03: the server shutting down or not yet up.
    if (errorClass == QLatin1String("08") || sqlState.startsWith(QLatin1String("57P")))
        return FailureCause::ConnectionLost;
    // An empty or unlisted SQLSTATE ends here.
    return FailureCause::Other;
}

QString explanationOf(FailureCause cause) {
    switch (cause) {
    case FailureCause::DiskFull:
        return QStringLiteral("磁盘空间已满，数据未能保存。\n请删除不需要的文件，腾出磁盘空间后重试。");
    case FailureCause::Locked:
        return QStringLiteral("账务数据库正被其他程序使用（已锁定），本次操作未能完成。\n"
                              "请关闭正在使用账务数据库文件的程序（例如另一份本程序、备份或同步软件）后重试。");
    case FailureCause::ReadOnly:
        return QStringLiteral("账务数据库文件或它所在的文件夹是只读的，数据无法保存。\n"
                              "请取消文件的只读属性，或把文件复制到可以写入的文件夹后再使用。");
    case FailureCause::Damaged:
        return QStringLiteral("账务数据库文件已损坏。\n请不要继续录入，用最近的备份恢复数据（系统设置→数据恢复）。");
    case FailureCause::CannotOpen:
        return QStringLiteral("无法打开或创建账务数据库需要的文件。\n"
                              "请检查账务数据库所在的文件夹是否存在、是否允许写入，然后重试。");
    case FailureCause::DiskError:
        return QStringLiteral("读写磁盘时出错，数据可能未能保存。\n"
                              "请检查磁盘（或U盘、网络盘）是否连接正常，然后重试。");
    case FailureCause::ConnectionLost:
        return QStringLiteral("与账务服务器的连接已断开，刚才的操作没有保存。\n"
                              "请检查网络和服务器是否正常，然后重试。");
    case FailureCause::Conflict:
        return QStringLiteral("其他电脑正在修改同样的数据，本次操作没有保存。\n请稍后重试。");
    case FailureCause::NoPermission:
        return QStringLiteral("账务服务器拒绝了这个操作：登录服务器的用户没有相应的权限。\n"
                              "请让服务器管理员检查该用户的权限。");
    case FailureCause::Other:
        break;
    }
    // Other yields an empty string, and explainedText tests for that rather than for the cause.
    return {};
}

QString explainedText(int sqliteCode, const QString& text) {
    return explainedText(causeOf(sqliteCode, text), text);
}

QString explainedText(FailureCause cause, const QString& text) {
    const QString explanation = explanationOf(cause);
    // For example, Locked with "database is locked" gives the explanation, a blank line, "原始信息："
    // and the text. Other gives the text unchanged. A blank text gives the explanation alone.
    if (explanation.isEmpty() || text.trimmed().isEmpty())
        return explanation.isEmpty() ? text : explanation;
    return explanation + QStringLiteral("\n\n原始信息：") + text;
}

DbError serverDatabaseError(const QString& sqlState, const QString& text, bool connectionBroken) {
    const FailureCause cause = serverCauseOf(sqlState, connectionBroken);
    // Only Conflict and ConnectionLost carry their cause into the DbError. Every other cause,
    // DiskFull included, becomes DbError::Cause::Other, though its message is still explained.
    const auto recovery = cause == FailureCause::Conflict         ? DbError::Cause::Conflict
                          : cause == FailureCause::ConnectionLost ? DbError::Cause::ConnectionLost
                                                                  : DbError::Cause::Other;
    return DbError(explainedText(cause, text), recovery);
}

DbError databaseError(int sqliteCode, const QString& text) {
    // Besides the explained message, the DbError keeps the raw code and text.
    return DbError(explainedText(sqliteCode, text), sqliteCode, text);
}

DbError databaseError(sqlite3* db) {
    // The extended code is passed on as is, because causeOf masks it itself.
    return databaseError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace store
