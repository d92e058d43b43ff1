/*
 * Turns typed passwords into argon2id strings and checks typed text against stored values. Storing
 * goes through trimPassword and then hashPassword; checking trims the same way, then
 * isPasswordHash decides between verifying a hash and comparing clear text. The hashing limits are
 * one process-wide value that affects new hashes only.
 */
#include "common/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium()
{
    // sodium_init is thread-safe and idempotent; it only fails when no entropy source exists.
    static const int rc = sodium_init();
    // Only a negative result is a failure; libsodium gives 1 when it was already initialised.
    if (rc < 0)
        throw std::runtime_error("The password library could not be initialised.");
}

// Constant-initialised, so a test's own start-up code may lower it before main() runs.
PasswordHashLimits g_limits{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};

} // namespace

PasswordHashLimits programPasswordHashLimits()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashLimits minimumPasswordHashLimits()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHashLimits passwordHashLimits()
{
    return g_limits;
}

void setPasswordHashLimits(const PasswordHashLimits &limits)
{
    g_limits = limits;
}

QString trimPassword(const QString &typed)
{
    qsizetype first = 0;
    // For " ab " first stops at 1 and last at 2, giving mid(1, 2). For two blanks first reaches 2
    // while last stays 1, so the length is 0 and the result empty.
    qsizetype last = typed.size() - 1;
    while (first <= last && typed.at(first).unicode() <= 0x20)
        ++first;
    while (last >= first && typed.at(last).unicode() <= 0x20)
        --last;
    return typed.mid(first, last - first + 1);
}

QString hashPassword(const QString &clear)
{
    ensureSodium();
    const QByteArray utf8 = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new random salt, so hashing the same password twice gives different
    // strings; check with passwordMatches, never by comparing two hashes.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          g_limits.opsLimit, g_limits.memLimit) != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    // The length test keeps a ten-character clear password such as "$argon2i$x" from being taken
    // for a hash.
    return stored.size() > kMaxPasswordLength && (stored.startsWith(QLatin1String("$argon2id$")) ||
                                                  stored.startsWith(QLatin1String("$argon2i$")));
}

bool passwordMatches(const QString &stored, const QString &typed)
{
    const QString entered = trimPassword(typed);
    if (!isPasswordHash(stored))
        return stored == entered;
    ensureSodium();
    // The verify call needs a zero-terminated string, which QByteArray's constData() supplies.
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = entered.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString storedPasswordFor(const QString &typed)
{
    return hashPassword(trimPassword(typed));
}
