/*
 * Reads and writes the users table for the operator list, login, the editor and password changes,
 * and keeps the built-in Supervisor's password in the settings. Lookups of a typed name go through
 * findRow, which matches without regard to letter case and keeps the stored password inside this
 * file. checkPassword, save and changePassword build on findRow. New passwords are hashed through
 * passwordhash, and a plain stored password is replaced by its hash once it verifies. When remove
 * leaves no rows, the login settings are rewritten for the Supervisor.
 */
#include "core/desk/operators.h"

#include "core/db/database.h"
#include "core/desk/passwordhash.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"

namespace velmora {

namespace {

// A name typed by a person matches whatever its letter case.
const QString TypedName = QStringLiteral("UPPER(username) = UPPER(?)");

// Only this check trims. With a minimum of 4, "  ab  " counts as 2 and fails, while the password
// that gets hashed and stored keeps its blanks.
bool longEnough(const QString &password)
{
    return password.trimmed().size() >= MinPasswordLength;
}

// A null vaznost reads as 0, the same as an ordinary operator.
int rightsOf(const db::Statement &q, int column)
{
    return q.isNull(column) ? 0 : int(q.integer(column));
}

} // namespace

bool Operators::hasTable() const
{
    // Without the database (or its table) the list is empty.
    return m_conn.isOpen() && m_conn.PostojiTabela(QStringLiteral("users"));
}

QList<OperatorEntry> Operators::list() const
{
    QList<OperatorEntry> rows;
    if (!hasTable())
        return rows;
    // In the order they were added, on either engine.
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT username, vaznost FROM users ORDER BY rowid"));
    while (q.next())
        rows.append({q.text(0), rightsOf(q, 1)});
    return rows;
}

std::optional<Operators::Row> Operators::findRow(const QString &name) const
{
    if (!hasTable())
        return std::nullopt;
    // UPPER on both sides makes "ana" find "Ana". When several rows differ only in case, only the
    // first row returned is used.
    db::Statement q =
        m_conn.prepare(QStringLiteral("SELECT username, vaznost, password FROM users WHERE ") + TypedName);
    q.bind(1, name);
    if (!q.next())
        return std::nullopt;
    // The entry carries the name as stored, not as typed, so the session and any later exact-match
    // update use the table's spelling.
    return Row{{q.text(0), rightsOf(q, 1)}, q.text(2)};
}

std::optional<OperatorEntry> Operators::find(const QString &name) const
{
    const auto row = findRow(name);
    return row ? std::optional<OperatorEntry>(row->entry) : std::nullopt;
}

int Operators::count() const
{
    if (!hasTable())
        return 0;
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM users"));
    return q.next() ? int(q.integer(0)) : 0;
}

void Operators::storePassword(const QString &name, const QString &password)
{
    // This matches the name exactly. changePassword passes the stored name from findRow, so the
    // update hits that row.
    m_conn.prepare(QStringLiteral("UPDATE users SET password = ? WHERE username = ?"))
        .bind(1, hashPassword(password))
        .bind(2, name)
        .run();
}

Operators::Check Operators::checkPassword(const QString &name, const QString &password, OperatorEntry *found)
{
    const auto row = findRow(name);
    if (!row)
        return Check::Unknown;
    // An empty stored password (a null of an older table) opens nothing.
    if (row->password.isEmpty() || !verifyPassword(row->password, password))
        return Check::Wrong;
    // The update applies only while the row still holds the plain value just verified. If the
    // value changed in the meantime, nothing is written.
    if (!isPasswordHash(row->password)) {
        m_conn.prepare(QStringLiteral("UPDATE users SET password = ? WHERE username = ? AND password = ?"))
            .bind(1, hashPassword(password))
            .bind(2, row->entry.name)
            .bind(3, row->password)
            .run();
    }
    if (found)
        *found = row->entry;
    return Check::Right;
}

Operators::SaveResult Operators::save(const Edit &edit)
{
    const QString name = edit.name.trimmed();
    // A blank name is also reported as PasswordTooShort.
    if (name.isEmpty() || !longEnough(edit.password))
        return SaveResult::PasswordTooShort;
    const bool adding = edit.previousName.isEmpty();
    // Because findRow ignores case, adding "ANA" beside "Ana" gives NameTaken. The check runs only
    // when adding.
    if (adding && findRow(name))
        return SaveResult::NameTaken;
    const QString hash = hashPassword(edit.password);
    // Rights are either SupervisorRights or 0, nothing in between.
    const int rights = edit.supervisor ? SupervisorRights : 0;
    if (adding) {
        m_conn.prepare(QStringLiteral("INSERT INTO users (username, password, vaznost) VALUES (?, ?, ?)"))
            .bind(1, name)
            .bind(2, hash)
            .bind(3, rights)
            .run();
    } else {
        // The row is named exactly as previousName, the way the list shows it. Every edit writes a
        // fresh hash of the password it was given.
        m_conn.prepare(QStringLiteral("UPDATE users SET username = ?, password = ?, vaznost = ? WHERE username = ?"))
            .bind(1, name)
            .bind(2, hash)
            .bind(3, rights)
            .bind(4, edit.previousName)
            .run();
    }
    return SaveResult::Saved;
}

void Operators::remove(const QString &name)
{
    m_conn.prepare(QStringLiteral("DELETE FROM users WHERE username = ?")).bind(1, name).run();
    // count() runs after the delete. A result of 0, which also covers a missing table, rewrites
    // the three login settings.
    if (count() == 0) {
        keys::startup::Login.write(false);
        keys::startup::UserName.write(SupervisorName);
        keys::startup::Rights.write(QString::number(SupervisorRights));
    }
}

Operators::PasswordChange Operators::changePassword(const QString &operatorName, const QString &oldPassword,
                                                    const QString &newPassword, const QString &confirmation)
{
    // For the Supervisor, a short new password gives TooShort before the confirmation or the old
    // password is looked at.
    if (operatorName == SupervisorName) {
        if (!longEnough(newPassword))
            return PasswordChange::TooShort;
        if (confirmation != newPassword || !supervisorPasswordMatches(oldPassword))
            return PasswordChange::NotChanged;
        return setSupervisorPassword(newPassword) ? PasswordChange::Changed : PasswordChange::NotChanged;
    }
    // For a table operator, an unknown name gives NotFound before the new password's length is
    // checked.
    const auto row = findRow(operatorName);
    if (!row)
        return PasswordChange::NotFound;
    if (!longEnough(newPassword))
        return PasswordChange::TooShort;
    // An empty stored password never matches, as in checkPassword.
    if (confirmation != newPassword || row->password.isEmpty() || !verifyPassword(row->password, oldPassword))
        return PasswordChange::NotChanged;
    storePassword(row->entry.name, newPassword);
    return PasswordChange::Changed;
}

// Saved yields an empty string, so there is no message to show.
QString saveMessage(Operators::SaveResult result)
{
    switch (result) {
    case Operators::SaveResult::PasswordTooShort:
        return MessageOr(20, QStringLiteral("Password treba da ima najmanje 4 karaktera"));
    case Operators::SaveResult::NameTaken:
        return MessageOr(21, QStringLiteral("Operater pod tim imenom postoji"));
    case Operators::SaveResult::Saved:
        break;
    }
    return QString();
}

// NotChanged falls through to the last return.
QString passwordChangeMessage(Operators::PasswordChange result)
{
    switch (result) {
    case Operators::PasswordChange::NotFound:
        return MessageOr(17, QStringLiteral("Ne mozete promeniti password"));
    case Operators::PasswordChange::TooShort:
        return MessageOr(20, QStringLiteral("Password treba da ima najmanje 4 karaktera"));
    case Operators::PasswordChange::Changed:
        return MessageOr(18, QStringLiteral("Password je promenjen"));
    case Operators::PasswordChange::NotChanged:
        break;
    }
    return MessageOr(19, QStringLiteral("!!! Password nije promenjen"));
}

// The settings value is verified the same way a table password is, plain or hashed.
bool supervisorPasswordMatches(const QString &password)
{
    const QString stored = keys::startup::SupervisorPasswordHash.text();
    if (!verifyPassword(stored, password))
        return false;
    // A plain value written into the settings by hand is hashed at its first use.
    if (!isPasswordHash(stored))
        setSupervisorPassword(password);
    return true;
}

bool setSupervisorPassword(const QString &password)
{
    return keys::startup::SupervisorPasswordHash.write(hashPassword(password));
}

// The stored text is compared as it stands. Setting the shipped password again stores a hash with
// a new random salt, so it no longer counts as the default.
bool supervisorPasswordIsDefault()
{
    return keys::startup::SupervisorPasswordHash.text() == keys::startup::SupervisorPasswordHash.defaultText();
}

} // namespace velmora
