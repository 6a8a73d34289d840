#pragma once

#include <QString>

namespace operators {

// Passwords are kept only as salted one-way hashes (Argon2id). The login has always ignored the letter case
// of A–Z, so that folding happens before hashing; every other character must match exactly.
QString foldLatinCase(const QString& text);

// The value stored in 人员.密码 for a typed password: a hash, or an empty string for no password (stored as
// NULL, like the administrator's row in a fresh ledger).
QString storedPasswordFor(const QString& typed);

bool isPasswordHash(const QString& stored);

// Whether `typed` opens the stored value: a hash is verified; an empty value wants an empty field; anything
// else is a plain-text password from a ledger of an older program, compared by the same letter-case rule.
bool passwordMatches(const QString& stored, const QString& typed);

// True when a stored value should be replaced by a fresh hash after a successful login: plain text, or a
// hash made with weaker limits than today's.
bool needsRehash(const QString& stored);

} // namespace operators
