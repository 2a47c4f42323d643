#pragma once

#include "core/db/compaction.h"
#include "core/db/database.h"
#include "core/foundation/settingkeys.h"

#include <QDateTime>

namespace velmora::db {

// The call database of a running program: the main connection for most
// work and a second one on the same file for some action statements and
// the report builders that wrap their inserts in one transaction.  Path and
// password come from the settings (Startup/lokacija, Startup/DatabasePassword).
class CallDatabase final
{
public:
    static inline const QString DefaultPassword = keys::startup::DatabasePassword.defaultText();

    static QString configuredPath();
    static QString configuredPassword();
    // A key for a new database: 32 random bytes from the system's secure
    // source as 64 hex digits.  Empty when no random source is available.
    static QString newRandomKey();
    // Keeps a key that is being replaced in a dated line of the settings
    // beside the current one (never in a log).  Returns the name of the
    // line, empty when the settings could not be written.
    static QString keepReplacedKey(const QString &key, const QDateTime &when = QDateTime::currentDateTime());

    // Opens both connections on the configured file.  On failure neither is
    // open and the reason is returned for start-up's messages.
    OpenError open();
    OpenError open(const QString &path, const QString &password);
    void close();
    bool isOpen() const { return m_main.isOpen() && m_second.isOpen(); }
    // True when the open file is encrypted with the key built into the
    // program, which anybody holding a copy of the program can read.
    bool usesBuiltInKey() const;

    Connection &main() { return m_main; }
    Connection &second() { return m_second; }
    QString path() const { return m_path; }
    QString lastErrorText() const { return m_lastError; }

    // Re-encrypts the file with a new password.  The new password is stored
    // in the settings first and the old one kept in a dated line beside it,
    // so the file's key is in the settings whatever moment the work stops
    // at; when the re-encryption fails (another connection has the file
    // open) the old password is put back.  Errors are reported.
    bool changePassword(const QString &newPassword);

    // Closes both connections, compacts the file, opens them again.
    CompactionResult compact();

private:
    Connection m_main;
    Connection m_second;
    QString m_path;
    QString m_password;
    QString m_lastError;
};

} // namespace velmora::db
