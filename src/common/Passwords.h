#pragma once

#include <QString>

#include <cstddef>

// Employee passwords. What a user types is at most ten characters and loses its leading and
// trailing blanks before it is checked or stored; what is stored is an argon2id hash string
// (libsodium's crypto_pwhash_str). Data folders written by earlier versions hold the password in
// the clear; such a value is compared as it stands and replaced by its hash at the next
// successful log-in.

// The longest password a user may type.
constexpr int kMaxPasswordLength = 10;

// Removes leading and trailing blanks: every character up to and including the space, as the
// password boxes have always done, so control characters pasted along are dropped as well.
QString trimPassword(const QString &typed);

// How costly a new hash is to compute (argon2id's operations and memory in bytes). The program
// hashes with libsodium's interactive limits and never changes them; tests lower them to the
// library's minimum so that their fixtures hash quickly. A stored hash carries its own limits, so
// checking a password works whatever the limits are now.
struct PasswordHashLimits
{
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;
};
PasswordHashLimits programPasswordHashLimits();
PasswordHashLimits minimumPasswordHashLimits();
PasswordHashLimits passwordHashLimits();
void setPasswordHashLimits(const PasswordHashLimits &limits);

// A fresh argon2id hash string of `clear` (taken as typed; callers trim first). Throws
// std::runtime_error when the hash cannot be computed (out of memory).
QString hashPassword(const QString &clear);

// Whether a stored value is a hash string rather than a clear-text password from an earlier
// version. A clear-text password never exceeds ten characters, so no clear value can pass.
bool isPasswordHash(const QString &stored);

// Whether `typed` (after trimPassword) matches the stored value: against the hash when it is
// one, otherwise by exact, case-sensitive comparison with the clear text as stored.
bool passwordMatches(const QString &stored, const QString &typed);

// The stored form of a typed password: the hash of its trimmed text.
QString storedPasswordFor(const QString &typed);
