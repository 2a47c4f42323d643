/*
 * Holds the two connections a running program keeps on one call database, with location and
 * password taken from the startup settings. open() opens the main connection and then the second;
 * if the second fails, the main is closed again, so both are open or neither is. changePassword
 * and compact need the file without the other connection: they close one or both, do the work,
 * reopen with the stored path and password, and report errors instead of throwing them.
 */
#include "core/db/calldatabase.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"

#include <sodium.h>

namespace velmora::db {

QString CallDatabase::configuredPath()
{
    // A connection string names a server and is used as it stands.
    const QString stored = keys::startup::DatabaseLocation.text();
    // A server connection string is returned trimmed, exactly as stored. Anything else is read
    // through the setting's path() as a file location.
    if (isServerLocation(stored))
        return stored.trimmed();
    return keys::startup::DatabaseLocation.path();
}

QString CallDatabase::configuredPassword()
{
    return keys::startup::DatabasePassword.text();
}

QString CallDatabase::newRandomKey()
{
    // A negative result from sodium_init means libsodium could not start. No key is made and the
    // caller gets an empty string, while 32 bytes otherwise become 64 hex digits.
    if (sodium_init() < 0)
        return QString();
    QByteArray bytes(32, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

OpenError CallDatabase::open()
{
    return open(configuredPath(), configuredPassword());
}

OpenError CallDatabase::open(const QString &path, const QString &password)
{
    close();
    // Path and password are kept even when opening fails, so compact() and changePassword() reopen
    // with the same pair.
    m_path = path;
    m_password = password;
    // The server's own password, kept apart from the location.
    const QString serverPassword = keys::startup::DatabaseServerPassword.text();
    // Both connections receive the server password before either opens; the location string itself
    // never carries it.
    m_main.setServerPassword(serverPassword);
    m_second.setServerPassword(serverPassword);
    OpenError error = m_main.open(path, password);
    if (error == OpenError::None) {
        error = m_second.open(path, password);
        if (error != OpenError::None) {
            m_lastError = m_second.lastErrorText();
            m_main.close();
        }
    } else {
        m_lastError = m_main.lastErrorText();
    }
    return error;
}

void CallDatabase::close()
{
    m_second.close();
    m_main.close();
}

bool CallDatabase::usesBuiltInKey() const
{
    // The comparison is with the stored password text, so a file opened with a password equal to
    // DefaultPassword counts however it was supplied. A server connection never counts.
    return m_main.isOpen() && m_main.engine() == Engine::SqlCipher && m_password == DefaultPassword;
}

QString CallDatabase::keepReplacedKey(const QString &key, const QDateTime &when)
{
    // Example: when the stamp's line is already taken, the suffixes stamp-2, stamp-3 and so on are
    // tried until an empty line is found.
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    FamilyMember line = keys::startup::ReplacedDatabasePassword.member(stamp);
    // Two keys replaced within one second each keep their own line.
    for (int n = 2; !line.text().isEmpty(); ++n)
        line = keys::startup::ReplacedDatabasePassword.member(stamp + u'-' + QString::number(n));
    // line.key is the name the key was written under; an empty result tells the caller that
    // nothing was stored.
    return line.write(key) ? line.key : QString();
}

bool CallDatabase::changePassword(const QString &newPassword)
{
    const QString routine = QStringLiteral("changePassword");
    if (!m_main.isOpen())
        return false;
    // Whether the password line existed, and its text, are captured before anything is written. A
    // failed rekey can then restore the settings exactly: the line is removed if it was missing,
    // otherwise the old text is rewritten.
    const bool keyWasMissing = keys::startup::DatabasePassword.isMissing();
    const QString storedKey = keys::startup::DatabasePassword.text();
    // The current password goes to a dated line at the current time before the new one is written,
    // so the file's key is always somewhere in the settings.
    const QString kept = keepReplacedKey(m_password);
    // keptLine addresses the dated line by the password setting's section and the returned name,
    // so it can be removed when the change is undone.
    const FamilyMember keptLine{keys::startup::DatabasePassword.sectionName(), kept, QString()};
    // If the new password cannot be stored after the old one was kept, the dated line is removed
    // again and the settings stay as they were.
    if (kept.isEmpty() || !keys::startup::DatabasePassword.write(newPassword)) {
        if (!kept.isEmpty())
            keptLine.remove();
        ReportError(QStringLiteral("Database"), routine, 0,
                    QStringLiteral("The new password could not be stored; the old one stays"));
        return false;
    }
    // Re-encryption needs the file to itself.
    m_second.close();
    bool changed = false;
    try {
        // rekey throws DbError on failure, so m_password and changed are updated only after the
        // file really has the new key.
        m_main.rekey(newPassword);
        m_password = newPassword;
        changed = true;
    } catch (const DbError &e) {
        ReportError(QStringLiteral("Database"), routine, e.code(), e.message());
        // The file keeps its old password: so do the settings.
        if (keyWasMissing)
            FamilyMember{keys::startup::DatabasePassword.sectionName(), keys::startup::DatabasePassword.keyName(),
                         QString()}
                .remove();
        else
            keys::startup::DatabasePassword.write(storedKey);
        keptLine.remove();
    }
    // The second connection reopens with whichever password the file now has: the new one after
    // success, the old one after a failed rekey.
    if (m_second.open(m_path, m_password) != OpenError::None) {
        m_lastError = m_second.lastErrorText();
        ReportError(QStringLiteral("Database"), routine, 0, m_lastError);
    }
    return changed;
}

CompactionResult CallDatabase::compact()
{
    // Both connections are closed so compaction can take the file exclusively. They are reopened
    // even when compaction failed, and a reopen error is reported rather than returned.
    close();
    const CompactionResult result = compactDatabase(m_path, m_password);
    if (open(m_path, m_password) != OpenError::None)
        ReportError(QStringLiteral("Database"), QStringLiteral("compact"), 0, m_lastError);
    return result;
}

} // namespace velmora::db
