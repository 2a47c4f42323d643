/*
 * Wraps libsodium's Argon2id string functions. hashPassword makes a hash string with its own
 * random salt, and isPasswordHash tells such a string from a plain value by its prefix.
 * verifyPassword checks either form. Every function that calls into libsodium first runs
 * sodium_init, which may be called again and again.
 */
#include "core/desk/passwordhash.h"

#include <sodium.h>

#include <stdexcept>

namespace velmora {

namespace {

void initSodium()
{
    // sodium_init returns 0 on its first call and 1 on later calls; only a negative value means
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("the password hash could not be made (out of memory)");
    // The hash string is ASCII, so Latin-1 holds it unchanged. verifyPassword turns it back with
    // toLatin1.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool verifyPassword(const QString &stored, const QString &password)
{
    initSodium();
    const QByteArray given = password.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), given.constData(), quint64(given.size())) == 0;
    }
    // A plain value of an older table; compared in constant time.
    const QByteArray plain = stored.toUtf8();
    // Byte lengths must match before sodium_memcmp runs, since it compares a fixed size.
    return plain.size() == given.size() &&
           sodium_memcmp(plain.constData(), given.constData(), size_t(given.size())) == 0;
}

} // namespace velmora
