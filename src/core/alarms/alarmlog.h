#pragma once

#include "core/alarms/alarmrule.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velmora {

namespace db {
class Connection;
}

namespace alarms {

// One raised alarm (a row of AlarmLog).
struct AlarmEntry
{
    qint64 id = 0;
    QDateTime time;
    qint64 ruleId = 0;
    QString ruleName;
    AlarmKind kind = AlarmKind::CallPrice;
    qint64 callId = 0; // the Log row that raised it; 0 for a figure
    QString extension;
    QString text;      // what happened, for the person
    QString key;       // what the rule raises once (a day's total, a day's count)
    QString acknowledgedBy;
    QDateTime acknowledgedAt;

    bool acknowledged() const { return !acknowledgedBy.isEmpty(); }
};

// The alarm log.  Every value bound; throws db::DbError.
namespace alarmlog {

qint64 record(db::Connection &conn, AlarmEntry &entry);
// True when the rule has raised an alarm with this key.
bool hasKey(db::Connection &conn, qint64 ruleId, const QString &key);
// The newest `limit` alarms, unacknowledged first, each part newest first;
// with a period, only those raised from `from` up to (not including) `to`.
QList<AlarmEntry> list(db::Connection &conn, int limit = 5000, const QDateTime &from = QDateTime(),
                       const QDateTime &to = QDateTime());
int unacknowledgedCount(db::Connection &conn);
// Marks the alarms acknowledged by the operator; an alarm acknowledged
// before keeps its first acknowledgement.  Returns how many changed.
int acknowledge(db::Connection &conn, const QList<qint64> &ids, const QString &operatorName, const QDateTime &when);

} // namespace alarmlog

// The small state the rules keep between runs (AlarmStanje).
namespace alarmstate {
std::optional<qint64> value(db::Connection &conn, const QString &name);
void setValue(db::Connection &conn, const QString &name, qint64 value);
} // namespace alarmstate

} // namespace alarms
} // namespace velmora

Q_DECLARE_METATYPE(velmora::alarms::AlarmEntry)
