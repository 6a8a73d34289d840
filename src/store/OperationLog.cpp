#include "store/OperationLog.h"

#include "store/DbError.h"
#include "store/PeriodLock.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSysInfo>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <sodium.h>
#include <utility>

namespace store {

namespace {

bool& loggingOn() {
    static bool on = true;
    return on;
}

QString& loggedOperator() {
    static QString name;
    return name;
}

QStringList& operationNames() {
    static QStringList names;
    return names;
}

// A log row as the operation leaves it; its position and hash are given when the transaction commits.
struct PendingRow {
    QString operation;
    QString table;
    QString rowKey;
    QString merchant;
    QString before;
    QString after;
};

// What the log keeps for one transaction: its rows. Kept alive by the step that writes them at its commit: once that
// step has run or was dropped with a rollback, the next write starts afresh.
struct TransactionLog {
    std::vector<PendingRow> rows;
};
std::map<const Connection*, std::weak_ptr<TransactionLog>>& logsByConnection() {
    static std::map<const Connection*, std::weak_ptr<TransactionLog>> logs;
    return logs;
}

const QStringList logColumns{QStringLiteral("序号"),   QStringLiteral("时间"), QStringLiteral("本地时间"),
                             QStringLiteral("操作员"), QStringLiteral("电脑"), QStringLiteral("操作"),
                             QStringLiteral("数据表"), QStringLiteral("行键"), QStringLiteral("商家"),
                             QStringLiteral("改前"),   QStringLiteral("改后"), QStringLiteral("哈希")};

QString quotedColumns(const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << u'"' + column + u'"';
    return quoted.join(u',');
}

// A text as a JSON string, escaped as Qt's JSON writer escapes it: the chain's hashes were first taken over that
// writer's output, and a row's values are stored in the same form.
QString jsonString(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    qsizetype plainFrom = 0;
    const auto escape = [&](qsizetype at, QStringView escaped) {
        out += QStringView(text).sliced(plainFrom, at - plainFrom);
        out += escaped;
        plainFrom = at + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit != u'"' && unit != u'\\' && !QChar::isSurrogate(unit))
            continue;
        // The characters JSON writes with a short escape, as Qt's writer does.
        static constexpr std::pair<char16_t, char16_t> shortEscapes[] = {
            {u'"', u'"'}, {u'\\', u'\\'}, {u'\b', u'b'}, {u'\f', u'f'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}};
        const auto shortEscape = std::find_if(std::begin(shortEscapes), std::end(shortEscapes),
                                              [unit](const auto& escaped) { return escaped.first == unit; });
        if (shortEscape != std::end(shortEscapes)) {
            const char16_t escaped[] = {u'\\', shortEscape->second};
            escape(i, QStringView(escaped, 2));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a whole pair stays as it is
        } else {
            // A control character or a lone half of a pair, which would not survive as UTF-8.
            escape(i, QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0')));
        }
    }
    out += QStringView(text).sliced(plainFrom);
    out += u'"';
    return out;
}

// The text each row's hash is taken over: its fields in their order and the previous row's hash, as one compact
// JSON array. Every field is text the program wrote (money in exact decimals made from integer units, ISO dates,
// UTC times), so the same row gives the same text on either kind of ledger and after a copy between them.
QString chainHash(qint64 position, const QStringList& fields, const QString& previous) {
    QString canonical = u'[' + QString::number(position);
    for (const QString& field : fields)
        canonical += u',' + jsonString(field);
    canonical += u',' + jsonString(previous) + u']';
    const QByteArray text = canonical.toUtf8();
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("无法计算操作日志的校验码"));
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.constData()),
                       std::size_t(text.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

// Who wrote and when: the commit's time, so times follow the chain's order as the seats commit.
struct Writer {
    QString utcTime;
    QString localTime;
    QString operatorName;
    QString computer;
};

Writer writerOn(const Connection& connection) {
    static const QString host = QSysInfo::machineHostName();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {now.toString(Qt::ISODateWithMs), now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            loggedOperator(),
            connection.isServer() && !connection.server().seatName.isEmpty() ? connection.server().seatName : host};
}

QStringList fieldsOf(const Writer& writer, const PendingRow& row) {
    return {writer.utcTime, writer.localTime, writer.operatorName, writer.computer, row.operation,
            row.table,      row.rowKey,       row.merchant,        row.before,      row.after};
}

// The chain's head as this transaction appends to it, and whether the ledger holds it as its head row.
struct AppendingHead {
    ChainHead head;
    bool stored = false;
};

AppendingHead headForAppending(Connection& connection) {
    Cursor& head = connection.runKept(Statement(QStringLiteral("select 序号, 哈希 from 操作日志链头 for update")));
    std::optional<ChainHead> kept;
    while (head.next()) // its one row, read to the end as a kept statement must be
        kept = ChainHead{head.integer(0), head.value(1, false).toString()};
    if (kept)
        return {*kept, true};
    // A head row removed by hand: the chain goes on from its last row, one seat at a time, and the check reports
    // the gap.
    connection.serialise(QStringLiteral("操作日志"));
    const auto last = connection.run(Statement(QStringLiteral("select 序号, 哈希 from 操作日志 order by 序号 desc")));
    return {last->next() ? ChainHead{last->integer(0), last->value(1, false).toString()} : ChainHead{}, false};
}

// Writes the chained rows, each its values in the log's column order, and makes the last the head. On the server
// this is one statement sent with the commit: every other seat waits for the head meanwhile, so it costs no trip of
// its own, nor one per row.
void writeChained(Connection& connection, const std::vector<QVariantList>& rows, bool headStored) {
    const QVariantList headValues{rows.back().first(), rows.back().last()};
    static const QString moveHead = QStringLiteral("update 操作日志链头 set \"序号\"=?, \"哈希\"=?");
    // A head row put back replaces any other seat's put back meanwhile: this one follows it in the chain.
    static const QString putHeadBack = QStringLiteral("insert into 操作日志链头 (\"序号\",\"哈希\") values (?,?)");
    if (connection.isServer()) {
        // The statement's two texts, made once: the rows with the head moved, or with the head put back.
        static const auto rowsWith = [](const QString& moreRows, const QString& head) {
            QStringList typed;
            for (const QString& column : logColumns)
                typed << u'"' + column +
                             (column == logColumns.first() ? QStringLiteral("\" bigint") : QStringLiteral("\" text"));
            return QStringLiteral("with added as (insert into 操作日志 (%1) select %1 from json_to_recordset(cast(? as "
                                  "json)) as r(%2))%3 %4")
                .arg(quotedColumns(logColumns), typed.join(u','), moreRows, head);
        };
        static const QString rowsMovingTheHead = rowsWith(QString(), moveHead);
        static const QString rowsPuttingTheHeadBack =
            rowsWith(QStringLiteral(", replaced as (delete from 操作日志链头)"), putHeadBack);
        QStringList objects;
        for (const QVariantList& row : rows) {
            QStringList members{jsonString(logColumns.first()) + u':' + QString::number(row.first().toLongLong())};
            for (qsizetype i = 1; i < logColumns.size(); ++i)
                members << jsonString(logColumns[i]) + u':' + jsonString(row[i].toString());
            objects << u'{' + members.join(u',') + u'}';
        }
        connection.runWithCommit(headStored ? rowsMovingTheHead : rowsPuttingTheHeadBack,
                                 QVariantList{u'[' + objects.join(u',') + u']'} + headValues);
        return;
    }
    static const QString insertRow =
        QStringLiteral("insert into 操作日志 (%1) values (%2)")
            .arg(quotedColumns(logColumns), QStringList(logColumns.size(), QStringLiteral("?")).join(u','));
    Cursor& insert = connection.prepareKept(insertRow);
    for (const QVariantList& row : rows)
        insert.run(row);
    if (!headStored)
        connection.prepareKept(QStringLiteral("delete from 操作日志链头")).run({});
    connection.prepareKept(headStored ? moveHead : putHeadBack).run(headValues);
}

void appendToChain(Connection& connection, const std::vector<PendingRow>& rows) {
    if (rows.empty())
        return;
    // The head row is locked until the commit: one seat at a time appends.
    auto [head, stored] = headForAppending(connection);
    const Writer writer = writerOn(connection);
    std::vector<QVariantList> chained;
    chained.reserve(rows.size());
    for (const PendingRow& row : rows) {
        const QStringList fields = fieldsOf(writer, row);
        head.hash = chainHash(++head.position, fields, head.hash);
        QVariantList values{qlonglong(head.position)};
        // An empty field is stored as empty text on both engines, never as NULL.
        for (const QString& field : fields)
            values << (field.isNull() ? QStringLiteral("") : field);
        values << head.hash;
        chained.push_back(std::move(values));
    }
    writeChained(connection, chained, stored);
    // The chain's new last row is this transaction's own: found after a crash only if the commit was done.
    connection.witnessCommit(QStringLiteral("select 1 from 操作日志 where \"序号\"=? and \"哈希\"=?"),
                             {qlonglong(head.position), head.hash});
}

// The log of the transaction running on `connection`, which must be in one.
TransactionLog& transactionLog(Connection& connection) {
    auto& slot = logsByConnection()[&connection];
    std::shared_ptr<TransactionLog> log = slot.lock();
    if (!log) {
        log = std::make_shared<TransactionLog>();
        slot = log;
        connection.beforeCommit([&connection, log] { appendToChain(connection, log->rows); });
    }
    return *log;
}

void append(Connection& connection, PendingRow row) {
    transactionLog(connection).rows.push_back(std::move(row));
}

using sql::Change;

// What a statement template writes, with the table's columns: worked out once per template, as the same few are
// run again and again.
struct Written {
    WriteTarget target;
    QStringList columns;
    QString returned; // the columns as a returning clause lists them
};

const Written& writtenBy(const Statement& statement) {
    static QHash<QString, Written> known;
    const QString& templateText = statement.templateText();
    const std::optional<WriteTarget>& target = statement.writeTarget();
    if (!target)
        throw DbError(QStringLiteral("无法记入操作日志的语句（没有说明写哪张表）：%1").arg(templateText));
    const auto found = known.constFind(templateText);
    if (found != known.cend() && found->target == *target)
        return *found;
    // The declaration is what the log goes by; a template that says otherwise is the program's own mistake,
    // found before it writes anything.
    const std::optional<sql::RowChange> written = sql::rowChange(templateText);
    if (!written || written->change != target->change || written->table != target->table ||
        (target->change == Change::Update && sql::topLevelCondition(templateText) != target->keyCondition))
        throw DbError(QStringLiteral("语句写的不是它声明的数据表或记录：%1").arg(templateText));
    const QStringList columns = Schema::columnsOf(target->table);
    if (columns.isEmpty())
        throw DbError(QStringLiteral("“%1”不是账本的数据表").arg(target->table));
    return *known.insert(templateText, {*target, columns, quotedColumns(columns)});
}

// A changed row: its key in the engine and its values in the order of the table's columns.
struct RowImage {
    QVariant engineKey;
    QVariantList values;
};

std::vector<RowImage> imagesOf(Cursor& cursor, const QStringList& columns) {
    std::vector<bool> money;
    for (const QString& column : columns)
        money.push_back(isMoneyColumn(column));
    std::vector<RowImage> images;
    while (cursor.next()) {
        RowImage image{cursor.value(0, false), {}};
        for (int i = 0; i < columns.size(); ++i)
            image.values << cursor.value(i + 1, money[std::size_t(i)]);
        images.push_back(std::move(image));
    }
    return images;
}

// A row's values as a JSON object in the table's column order; amounts as exact decimals. A stored password hash
// is no one's business, only whether there is one.
QString jsonOf(const QString& table, const QStringList& columns, const QVariantList& values) {
    QStringList members;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant& value = values[i];
        QString shown;
        if (value.isNull())
            shown = QStringLiteral("null");
        else if (table == QStringLiteral("人员") && columns[i] == QStringLiteral("密码"))
            shown = jsonString(value.toString().isEmpty() ? QString() : QStringLiteral("******"));
        else if (value.metaType() == QMetaType::fromType<Money>())
            shown = value.value<Money>().toString();
        else if (value.typeId() == QMetaType::LongLong)
            shown = QString::number(value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            shown = QString::number(value.toDouble(), 'g', 17);
        else
            shown = jsonString(value.toString());
        members << jsonString(columns[i]) + u':' + shown;
    }
    return u'{' + members.join(u',') + u'}';
}

// The column that names a row to a reader, where the table has one; the engine's key otherwise.
QString keyColumnOf(const QString& table) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("应收款"), QStringLiteral("编号")},
        {QStringLiteral("应付款"), QStringLiteral("编号")},
        {QStringLiteral("日常支出记录"), QStringLiteral("ID")},
        {QStringLiteral("商家"), QStringLiteral("商家名称")},
        {QStringLiteral("人员"), QStringLiteral("用户名")},
        {QStringLiteral("分店名称"), QStringLiteral("分店名称")},
        {QStringLiteral("银行账户"), QStringLiteral("银行账户")},
    };
    return keys.value(table);
}

QString textOf(const RowImage& image, const QStringList& columns, const QString& column) {
    const qsizetype at = columns.indexOf(column);
    return at < 0 ? QString() : image.values[at].toString();
}

QString currentOperation(Change change, const QString& table) {
    if (!operationNames().isEmpty())
        return operationNames().first();
    const char* verbs[] = {"新增", "修改", "删除"};
    return QString::fromUtf8(verbs[int(change)]) + table;
}

// The earliest valid date among the rows' 日期.
std::optional<QDate> earliestDate(const std::vector<const RowImage*>& images, const QStringList& columns) {
    const qsizetype at = columns.indexOf(QStringLiteral("日期"));
    std::optional<QDate> earliest;
    if (at < 0)
        return earliest;
    for (const RowImage* image : images) {
        const QDate day = QDate::fromString(image->values[at].toString(), Qt::ISODate);
        if (day.isValid() && (!earliest || day < *earliest))
            earliest = day;
    }
    return earliest;
}

} // namespace

void setLoggedOperator(const QString& name) {
    loggedOperator() = name;
}

LoggedOperation::LoggedOperation(const QString& name) {
    operationNames().append(name);
}

LoggedOperation::~LoggedOperation() {
    operationNames().removeLast();
}

qint64 writeLogged(Connection& connection, const Statement& statement, LockRule rule) {
    if (!loggingOn()) {
        Cursor& write = connection.prepareKept(statement.textFor(connection.dialect()));
        write.run(statement.bindings());
        return write.rowsAffected();
    }
    if (!connection.inTransaction()) {
        qint64 changed = 0;
        connection.transaction([&] { changed = writeLogged(connection, statement, rule); });
        return changed;
    }
    const Written& written = writtenBy(statement);
    const WriteTarget& target = written.target;
    const QStringList& columns = written.columns;

    std::vector<RowImage> before;
    if (target.change == Change::Update) {
        QStringList bracketed;
        for (const QString& column : columns)
            bracketed << u'[' + column + u']';
        QString read = QStringLiteral("select rowid as qandrel_row,%1 from %2").arg(bracketed.join(u','), target.table);
        if (!target.keyCondition.isEmpty())
            read += QStringLiteral(" where ") + target.keyCondition;
        const Statement reading = statement.rephrased(read + QStringLiteral(" for update"));
        Cursor& cursor = connection.prepareKept(reading.textFor(connection.dialect()));
        cursor.run(reading.bindings());
        before = imagesOf(cursor, columns);
    }
    Cursor& write =
        connection.prepareKept(statement.textFor(connection.dialect()) +
                               QStringLiteral(" returning %1,%2").arg(connection.rowKey(), written.returned));
    write.run(statement.bindings());
    std::vector<RowImage> changed = imagesOf(write, columns);
    // The rows of one statement in the order of their keys, whatever order the engine returned them in.
    std::sort(changed.begin(), changed.end(),
              [](const RowImage& a, const RowImage& b) { return a.engineKey.toLongLong() < b.engineKey.toLongLong(); });

    if (rule == LockRule::RowDates) {
        std::vector<const RowImage*> touched;
        for (const RowImage& image : before)
            touched.push_back(&image);
        for (const RowImage& image : changed)
            touched.push_back(&image);
        if (const auto earliest = earliestDate(touched, columns)) {
            if (const auto lock = lockDate(connection); lock && *earliest <= *lock)
                throw PeriodLocked(*lock, *earliest);
        }
    }

    QHash<QString, const RowImage*> beforeByKey;
    for (const RowImage& image : before)
        beforeByKey.insert(image.engineKey.toString(), &image);
    const QString keyColumn = keyColumnOf(target.table);
    const QString merchantColumn =
        target.table == QStringLiteral("商家") ? QStringLiteral("商家名称") : QStringLiteral("商家");
    for (const RowImage& image : changed) {
        const RowImage* old = target.change == Change::Delete ? &image : beforeByKey.value(image.engineKey.toString());
        const RowImage* now = target.change == Change::Delete ? nullptr : &image;
        PendingRow row;
        row.operation = currentOperation(target.change, target.table);
        row.table = target.table;
        row.rowKey = keyColumn.isEmpty() ? image.engineKey.toString() : textOf(image, columns, keyColumn);
        row.merchant = textOf(image, columns, merchantColumn);
        row.before = old ? jsonOf(target.table, columns, old->values) : QString();
        row.after = now ? jsonOf(target.table, columns, now->values) : QString();
        append(connection, std::move(row));
    }
    return qint64(changed.size());
}

void logSummary(Connection& connection, const QString& table, const QJsonObject& details) {
    if (!loggingOn())
        return;
    if (!connection.inTransaction()) {
        connection.transaction([&] { logSummary(connection, table, details); });
        return;
    }
    PendingRow row;
    row.operation = operationNames().isEmpty() ? table : operationNames().first();
    row.table = table;
    row.after = QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
    append(connection, std::move(row));
}

ChainHead chainHead(Connection& connection) {
    const auto head = connection.run(Statement(QStringLiteral("select 序号, 哈希 from 操作日志链头")));
    return head->next() ? ChainHead{head->integer(0), head->value(1, false).toString()} : ChainHead{-1, {}};
}

ChainCheck checkChain(Connection& connection) {
    ChainCheck check;
    const auto rows =
        connection.prepare(QStringLiteral("select %1 from 操作日志 order by \"序号\"").arg(quotedColumns(logColumns)));
    rows->run({});
    QString previous;
    const int fieldCount = int(logColumns.size()) - 2;
    while (rows->next()) {
        const qint64 position = rows->integer(0);
        if (position != check.rows + 1) {
            check.brokenAt = check.rows + 1;
            check.problem = position > check.rows + 1
                                ? QStringLiteral("第 %1 条至第 %2 条记录不见了，是在程序之外被删除的。")
                                      .arg(check.rows + 1)
                                      .arg(position - 1)
                                : QStringLiteral("第 %1 条记录的序号不对，是在程序之外写入的。").arg(check.rows + 1);
            return check;
        }
        QStringList fields;
        for (int i = 1; i <= fieldCount; ++i)
            fields << rows->value(i, false).toString();
        const QString stored = rows->value(fieldCount + 1, false).toString();
        if (chainHash(position, fields, previous) != stored) {
            check.brokenAt = position;
            check.problem = QStringLiteral("第 %1 条记录与它的校验码不符：这一条或它前面的一条是在程序之外被改动、"
                                           "删除或写入的。")
                                .arg(position);
            return check;
        }
        previous = stored;
        ++check.rows;
    }
    const ChainHead head = chainHead(connection);
    if (head.position == check.rows && head.hash == previous)
        return check;
    if (head.position > check.rows) {
        check.brokenAt = check.rows + 1;
        check.problem = QStringLiteral("日志末尾的第 %1 条至第 %2 条记录不见了，是在程序之外被删除的。")
                            .arg(check.rows + 1)
                            .arg(head.position);
    } else {
        check.brokenAt = std::max<qint64>(head.position, 0) + 1;
        check.problem =
            head.position < 0
                ? QStringLiteral("日志的链头记录不见了，是在程序之外被删除的。")
                : QStringLiteral("第 %1 条及以后的记录不是本程序写入的，或链头记录被改动过。").arg(*check.brokenAt);
    }
    return check;
}

void setLoggingForMeasurement(bool on) {
    loggingOn() = on;
}

} // namespace store
