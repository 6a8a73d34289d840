/*
 * Reads and writes which ledger the program opens, kept in the 账本位置 section of the settings file.
 * Every value is trimmed on read. Only the exact server kind selects the server; any other text,
 * or no key at all, means the file.
 */
#include "settings/LedgerChoice.h"

#include "settings/SettingsFile.h"

#include <QSysInfo>

namespace settings {

QString defaultSeatName() {
    return QSysInfo::machineHostName();
}

LedgerChoice readLedgerChoice() {
    auto read = [](const QString& name, const QString& fallback = {}) {
        return readSettingIn(key::ledgerSection, name, fallback).trimmed();
    };
    LedgerChoice choice;
    choice.onServer = read(key::ledgerKind) == key::kindServer;
    choice.server.host = read(key::serverHost);
    bool ok = false;
    const int port = read(key::serverPort).toInt(&ok);
    // A missing, non-numeric or out-of-range port, such as "0" or "70000", becomes 5432.
    choice.server.port = ok && port > 0 && port < 65536 ? port : 5432;
    choice.server.database = read(key::serverDatabase);
    choice.server.user = read(key::serverUser);
    // The host name is used only when the key is missing; a key present with an empty value gives
    // an empty seat name.
    choice.server.seatName = read(key::seatName, defaultSeatName());
    return choice;
}

QString writeLedgerChoice(const LedgerChoice& choice) {
    // All six keys go out in one write, so the file holds all of them or stays as before; the
    // returned text is empty on success.
    return writeSettingsIn(key::ledgerSection, {{key::ledgerKind, choice.onServer ? key::kindServer : key::kindFile},
                                                {key::serverHost, choice.server.host},
                                                {key::serverPort, QString::number(choice.server.port)},
                                                {key::serverDatabase, choice.server.database},
                                                {key::serverUser, choice.server.user},
                                                {key::seatName, choice.server.seatName}});
}

} // namespace settings
