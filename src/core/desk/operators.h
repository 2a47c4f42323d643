#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

namespace db {
class Connection;
}

// The built-in operator that always exists outside the table, and the
// rights level of an operator marked "Supervisor".
inline const QString SupervisorName = QStringLiteral("Supervisor");
inline constexpr int SupervisorRights = 9;
// The rights while nobody is logged in (those of an unset `Vaznost`).
inline constexpr int NoOperatorRights = 1;
// Shortest password the desk accepts (blanks around it do not count).
inline constexpr int MinPasswordLength = 4;

// One operator as the desk shows it.  The password never leaves this file.
struct OperatorEntry
{
    QString name;
    int rights = 0; // vaznost: 9 marked "Supervisor", 0 otherwise
    bool supervisor() const { return rights == SupervisorRights; }
};

// The operators of table users: the list the operator frame shows, the
// login check, the editor's save and delete, and the password change.
// Passwords are stored as hashes (passwordhash.h); a plain password of an
// older table is still accepted once and then replaced by its hash.
//
// A name typed by a person (login, the editor's duplicate check, the
// password change) is found without regard to letter case, first row in
// table order; the editor's update and delete name the row as the list
// shows it.  Every value is bound.  Database errors are thrown (DbError).
class Operators final
{
public:
    explicit Operators(db::Connection &conn) : m_conn(conn) {}

    // Every row in table order.
    QList<OperatorEntry> list() const;
    std::optional<OperatorEntry> find(const QString &name) const;
    int count() const;

    // The login check of an operator from the table.
    enum class Check { Unknown, Wrong, Right };
    // On Right, `found` gets the stored name and rights; a plain stored
    // password is replaced by its hash.
    Check checkPassword(const QString &name, const QString &password, OperatorEntry *found = nullptr);

    // "Snimi": a new operator (previousName empty) or the row that was
    // named previousName, with a new password.
    struct Edit
    {
        QString previousName;
        QString name;
        QString password;
        bool supervisor = false;
    };
    enum class SaveResult { Saved, PasswordTooShort, NameTaken };
    SaveResult save(const Edit &edit);

    // "Briši": removes the named rows.  When no operator remains, the login
    // settings go back to the built-in Supervisor (Login "0", Username
    // "Supervisor", Vaznost "9").
    void remove(const QString &name);

    // "Promena password-a" of the operator at the desk; the built-in
    // Supervisor changes the password of its setting.
    enum class PasswordChange { NotFound, TooShort, Changed, NotChanged };
    PasswordChange changePassword(const QString &operatorName, const QString &oldPassword, const QString &newPassword,
                                  const QString &confirmation);

private:
    struct Row
    {
        OperatorEntry entry;
        QString password;
    };
    std::optional<Row> findRow(const QString &name) const;
    void storePassword(const QString &name, const QString &password);
    bool hasTable() const;

    db::Connection &m_conn;
};

// The messages of the editor and of the password change (interface texts
// 17 to 21 when present).
QString saveMessage(Operators::SaveResult result);
QString passwordChangeMessage(Operators::PasswordChange result);

// The built-in Supervisor's password, kept as a hash in the settings
// (Startup/SupervisorPasswordHash; its default is the hash of the shipped
// password).
bool supervisorPasswordMatches(const QString &password);
// False when the settings file could not be written.
bool setSupervisorPassword(const QString &password);
// True while the shipped password is in use: the main window asks for a
// change.
bool supervisorPasswordIsDefault();

} // namespace velmora
