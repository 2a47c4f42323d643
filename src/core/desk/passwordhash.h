#pragma once

#include <QString>

namespace velmora {

// Operator passwords are kept as Argon2id hashes in libsodium's string form
// ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>"), never in clear.  The
// cost is libsodium's interactive level: a login waits a fraction of a
// second, a guess costs as much.

// The hash of a password; throws std::runtime_error when it cannot be made
// (the hash needs 64 MiB of memory).
QString hashPassword(const QString &password);
// True when the stored value is a hash of ours, false for a plain value of
// an older table.
bool isPasswordHash(const QString &stored);
// True when `password` is the one `stored` holds: a hash is verified, a
// plain value is compared as it stands (and should then be replaced).
bool verifyPassword(const QString &stored, const QString &password);

} // namespace velmora
