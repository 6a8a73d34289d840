/*
 * Turns typed passwords into libsodium Argon2id hash strings and checks typed text against stored
 * values. A–Z are folded to lower case first, on both the storing path and the verifying path.
 * Plain-text values from older ledgers are compared directly instead. needsRehash marks which of
 * these values the login replaces.
 */
#include "access/Password.h"

#include <sodium.h>
#include <stdexcept>

namespace operators {

namespace {

void initialiseSodium() {
    // Initialised once; a failed start is remembered, so every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("密码库无法初始化！");
}

} // namespace

QString foldLatinCase(const QString& text) {
    QString folded = text;
    // Only ASCII A–Z change. For example, "AbÄ" becomes "abÄ".
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

QString storedPasswordFor(const QString& typed) {
    // No hash for an empty password; the library is not even initialised.
    if (typed.isEmpty())
        return {};
    initialiseSodium();
    const QByteArray secret = foldLatinCase(typed).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("内存不足，无法保存密码！");
    // The hash string is ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(hash);
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool passwordMatches(const QString& stored, const QString& typed) {
    if (!isPasswordHash(stored))
        return foldLatinCase(stored) == foldLatinCase(typed);
    initialiseSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray secret = foldLatinCase(typed).toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

bool needsRehash(const QString& stored) {
    if (stored.isEmpty())
        return false;
    if (!isPasswordHash(stored))
        return true;
    initialiseSodium();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace operators
