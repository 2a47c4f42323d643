#pragma once

#include "core/foundation/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

namespace db {
class Connection;
}

namespace alarms {

// What a rule watches.  The numbers are stored (AlarmPravila.Vrsta).
enum class AlarmKind {
    CallPrice = 1,          // one call's price >= amount
    CallDuration = 2,       // one call's duration >= minutes
    DialledPrefix = 3,      // a dialled number beginning with a listed prefix
    DailyTotal = 4,         // an extension's, room's or cabin's total of the day >= amount
    PrefixOutsideHours = 5, // a listed prefix dialled outside the calendar's working hours
    UnknownNumbers = 6,     // numbers without price data >= count in a day
    ExchangeSilent = 7,     // no record for minutes inside working hours
};
inline constexpr int FirstKind = 1;
inline constexpr int LastKind = 7;

// Whose total a DailyTotal rule sums.
enum class TotalScope { Extension = 0, Room = 1, Cabin = 2 };

// One rule (a row of AlarmPravila).  Empty extension and line lists cover
// all.  A rule with a digest (digestMinutes > 0) mails one message per
// period with every alarm of the rule in it.
struct AlarmRule
{
    qint64 id = 0;
    QString name;
    AlarmKind kind = AlarmKind::CallPrice;
    Money amount;             // CallPrice, DailyTotal
    int minutes = 0;          // CallDuration, ExchangeSilent
    int count = 0;            // UnknownNumbers
    QStringList prefixes;     // DialledPrefix, PrefixOutsideHours
    QStringList extensions;   // empty: every extension (a room for Room totals)
    QStringList lines;        // empty: every outside line
    TotalScope scope = TotalScope::Extension;
    bool allDay = false;      // ExchangeSilent: a site that runs around the clock
    bool notify = true;       // main-window notice and tray message
    bool mail = false;
    int digestMinutes = 0;
    bool active = true;

    // True when the rule covers a call of this extension (or room) on this
    // line (both without surrounding blanks).
    bool covers(const QString &extension, const QString &line) const;
    // The prefix of the list the number begins with, or empty.
    QString matchingPrefix(const QString &number) const;
};

// Built-in name of a kind ("Cena razgovora", ...), from the interface
// texts when they hold one.
QString kindText(AlarmKind kind);

// Why a rule cannot be stored or run, as a message for the person; empty
// when it is sound.  Each kind needs its own parameter: an amount above 0,
// minutes from 1 to 10080, a count of at least 1, a prefix list of digits.
QString ruleProblem(const AlarmRule &rule);

// A list typed as "0900, 00381 ;0038" -> {"0900", "00381", "0038"}.
QStringList splitList(const QString &text);
QString joinList(const QStringList &items);

// The rules in AlarmPravila, every value bound.  Throws db::DbError.
class RuleStore final
{
public:
    explicit RuleStore(db::Connection &conn) : m_conn(conn) {}

    // Every rule that can be read, by name.  A row that cannot (an unknown
    // kind, a missing parameter) is left out and named in `refused`.
    QList<AlarmRule> load(QStringList *refused = nullptr);
    std::optional<AlarmRule> rule(qint64 id);
    // Inserts (id 0) or updates the rule; returns its id.  A rule with a
    // problem is refused (nothing stored) and the problem returned.
    qint64 save(AlarmRule &rule, QString *problem = nullptr);
    void remove(qint64 id);

private:
    db::Connection &m_conn;
};

} // namespace alarms
} // namespace velmora
