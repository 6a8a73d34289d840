#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace settings {

// The INI settings file myini.ini in the data folder (store/ProgramFolder.h), section 程序参数. Every reader and writer
// opens the file, reads or writes one key and closes it again, so nothing is cached. Files written by other programs
// may be GBK or UTF-8; we write GB18030, which reads as GBK and keeps every character.
QString settingsFilePath();
QString readSetting(const QString& key, const QString& defaultValue);
// Returns false when the file cannot be written; callers go on as if it had been.
bool writeSetting(const QString& key, const QString& value);
// Writes several keys in one go: the file then holds all of them or, when it cannot be written, is as before.
// Returns why it could not be written, naming the file, or an empty text.
QString writeSettings(const QList<std::pair<QString, QString>>& values);

// The same for a key of another section of the file.
QString readSettingIn(const QString& section, const QString& key, const QString& defaultValue);
// writeSettings for the keys of another section.
QString writeSettingsIn(const QString& section, const QList<std::pair<QString, QString>>& values);

// The pieces behind the calls, for any INI file and section.
QString iniValue(const QByteArray& content, const QString& section, const QString& key, const QString& defaultValue);
QByteArray withIniValue(const QByteArray& content, const QString& section, const QString& key, const QString& value);
QString decodeIniText(const QByteArray& content);

// Every reader treats exactly "是" as yes.
inline bool isYes(const QString& value) {
    return value == QStringLiteral("是");
}
inline QString yesNo(bool yes) {
    return yes ? QStringLiteral("是") : QStringLiteral("否");
}

namespace key {
inline const QString section = QStringLiteral("程序参数");
inline const QString storeName = QStringLiteral("店铺名称");
inline const QString marquee = QStringLiteral("广告语");
inline const QString background = QStringLiteral("背景");
inline const QString toolbarColor = QStringLiteral("工具文字颜色");
inline const QString bannerColor = QStringLiteral("中部文字颜色");
inline const QString showBanner = QStringLiteral("显示中部文字");
inline const QString loginHint = QStringLiteral("登陆提示");
inline const QString backupPrompt = QStringLiteral("备份提示");
} // namespace key

} // namespace settings
