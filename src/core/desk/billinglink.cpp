/*
 * Copies booked calls from the call database into a table of an outside billing database, and
 * answers request files with a room's unpaid total. BillingLink queues Log ids in m_pending,
 * either from UpisiLogExtra or by scanning above m_after. A single-shot timer runs sendPending,
 * which opens the outside database when needed and sends the ids in ascending order through
 * sendRow. sendRow claims a row inside a call-database transaction and writes the outside row
 * before that claim commits. Two FaultLatch members, one for opening and one for sending, decide
 * when a failure is reported and when recovery is logged. ObradiUpite scans the exchange folder,
 * writes an answer for each request and archives the request.
 */
#include "billinglink.h"

#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/records/calllog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

const QString UpisiLogExtraLabel = QStringLiteral("Function UpisiLogExtra ");

// The outside columns take pulses as a 16-bit integer.
qint64 wholePulses(const QString &impuls)
{
    // Rounds to the nearest whole number under the current rounding mode (ties go to even by
    // default), then clamps. So "12.5" gives 12, "40000" gives 32767, and text that does not parse
    // gives 0.
    const double value = std::nearbyint(impuls.trimmed().toDouble());
    return qint64(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

BillingLinkOptions BillingLinkOptions::fromSettings(const QString &callKey)
{
    BillingLinkOptions o;
    o.connection = keys::run::ExtraConnection.text();
    // Only a missing ExtraConnectionKey falls back to callKey; a present one is used as it stands.
    o.key = keys::run::ExtraConnectionKey.isMissing() ? callKey : keys::run::ExtraConnectionKey.text();
    o.tableName = keys::run::ExtraConnectionTableName.text();
    return o;
}

BillingLink::BillingLink(db::Connection &calls, BillingLinkOptions options, QObject *parent)
    : QObject(parent), m_calls(calls), m_options(std::move(options))
{
    setObjectName(QStringLiteral("BillingLink"));
    // The timer fires only when schedule starts it. sendPending restarts it on every path except
    // when the call database is closed.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BillingLink::sendPending);
}

BillingLink::~BillingLink() = default;

BillingLayout BillingLink::layoutFor(const QString &tableName)
{
    // Any name other than exactly "Bracuni", compared case-sensitively, selects the centrala
    // layout.
    return tableName == QLatin1String("Bracuni") ? BillingLayout::Bracuni : BillingLayout::Centrala;
}

QString BillingLink::durationText(QString trajanje, QChar timeSep1, QChar timeSep2)
{
    return trajanje.replace(timeSep1, u':').replace(timeSep2, u':');
}

bool BillingLink::OtvoriVezu()
{
    // sendPending would open the link by itself. The result reflects the state after the send, and
    // a failed sendRow closes the connection.
    ensureOpen();
    sendPending();
    return isOpen();
}

bool BillingLink::ensureOpen()
{
    if (m_outside.isOpen())
        return true;
    const db::OpenError error = m_outside.open(m_options.connection, m_options.key);
    if (error == db::OpenError::None) {
        if (m_openFault.succeeded())
            UpisiGresku(UpisiLogExtraLabel, QStringLiteral("Veza sa spoljnom bazom ponovo radi"));
        return true;
    }
    // A database that is down stays down for a while: one report, not one
    // per try.
    if (m_openFault.failed(int(error) + 1))
        ReportErrorLabel(QStringLiteral("Function OtvoriVezu "), int(error),
                         m_outside.lastErrorText().isEmpty() ? m_options.connection : m_outside.lastErrorText());
    return false;
}

void BillingLink::UpisiLogExtra(const BillingCopy &copy)
{
    // A copy with no Log id (0 or less) queues nothing. A send is still scheduled, so the scan in
    // collectNewRows can find the call.
    if (copy.logId > 0)
        m_pending.insert(copy.logId);
    // A zero delay runs the send once control returns to the event loop, after the booking has
    // finished.
    schedule(0);
}

void BillingLink::schedule(int delayMs)
{
    // The timer is only ever moved earlier. A pending 50 ms retry is not pushed out to a minute,
    // while a 0 ms request replaces a one-minute wait.
    if (!m_timer.isActive() || delayMs < m_timer.remainingTime())
        m_timer.start(delayMs);
}

bool BillingLink::inTransaction() const
{
    return m_calls.inTransaction();
}

void BillingLink::collectNewRows()
{
    // -1 marks a link that has not looked yet.
    if (m_after < 0) {
        // A link seen for the first time starts with the calls booked from
        // now on; older unsent calls go only when all are asked for.
        CallLog log(m_calls);
        const std::optional<qint64> sent = log.lastSentId();
        // For example, if the last sent id is 120, ids from 121 up are this link's. If nothing was
        // sent yet, the link starts after the current last id.
        m_after = sent ? *sent : log.lastId();
    }
    // m_after is set once. Each look queues the ids CallLog returns above it, and the set keeps
    // each id only once.
    for (const qint64 id : CallLog(m_calls).unsentIds(m_after))
        m_pending.insert(id);
}

int BillingLink::sendPending()
{
    if (!m_calls.isOpen())
        return 0; // the program is closing
    if (inTransaction()) {
        // A booking is still open: its rows may yet roll back.
        schedule(BusyRetryMs);
        return 0;
    }
    try {
        collectNewRows();
    } catch (const db::DbError &e) {
        ReportErrorLabel(UpisiLogExtraLabel, e.code(), e.message());
        schedule(RetryMs);
        return 0;
    }
    // With nothing queued, look again after RetryMs.
    if (m_pending.isEmpty()) {
        schedule(RetryMs);
        return 0;
    }
    if (!ensureOpen()) {
        schedule(RetryMs);
        return 0;
    }
    // Calls booked without a copy (the event records) are found by the next
    // look, at the latest one retry period later.
    schedule(RetryMs);
    QList<qint64> ids = m_pending.values();
    // Ids go in ascending order, and the loop stops at the first failure; the unsent ids stay in
    // m_pending.
    std::sort(ids.begin(), ids.end());
    int sent = 0;
    for (qint64 id : ids) {
        if (!sendRow(id)) {
            // Closing the connection makes the next send reopen it.
            m_outside.close();
            schedule(RetryMs);
            break;
        }
        ++sent;
    }
    return sent;
}

int BillingLink::PosaljiNeposlate()
{
    // -1 covers both an open booking transaction and an outside database that cannot be opened.
    // Unlike sendPending, nothing is rescheduled here.
    if (inTransaction() || !ensureOpen())
        return -1;
    QList<qint64> ids;
    try {
        // All unsent ids, not only those above m_after. sendRow still removes each id it sends
        // from m_pending.
        ids = CallLog(m_calls).unsentIds();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function PosaljiNeposlate "), e.code(), e.message());
        return -1;
    }
    int sent = 0;
    for (qint64 id : ids) {
        if (!sendRow(id)) {
            m_outside.close();
            // -1 is returned even when some calls went out before the failure.
            return -1;
        }
        ++sent;
    }
    return sent;
}

bool BillingLink::sendRow(qint64 id)
{
    bool ok = true;
    bool shown = false;
    try {
        db::Transaction claim(m_calls);
        // The claim holds the call database's write lock until the outside
        // row is stored: a second instance cannot send the same call.
        CallLog log(m_calls);
        // When the claim is refused, nothing is written, but the transaction still commits and the
        // id leaves m_pending.
        if (log.claimForBilling(id)) {
            emit sending(true);
            shown = true;
            const std::optional<BookedCall> row = log.call(id);
            if (!row)
                throw db::DbError(0, QStringLiteral("Log ") + QString::number(id));
            const QString when = toIsoText(row->date);
            // Without a separators callback, ':' and '\'' are assumed.
            const auto [sep1, sep2] =
                m_options.separators ? m_options.separators() : std::pair<QChar, QChar>(u':', u'\'');
            const QString trajanje = durationText(row->duration, sep1, sep2);
            // Bracuni receives the full timestamp in both of its time columns; centrala also gets
            // the time part on its own.
            if (layoutFor(m_options.tableName) == BillingLayout::Bracuni) {
                m_outside
                    .prepare(
                        QStringLiteral("INSERT INTO Bracuni (B_LOCAL, B_DATVREME, B_POZBROJ, b_brojimp, B_CENARAZ, "
                                       "B_TRAJANJERAZ, b_dvcentrale) VALUES (?, ?, ?, ?, ?, ?, ?)"))
                    .bindAll({row->room, when, row->dialled, wholePulses(row->pulses),
                              QVariant::fromValue(row->price), trajanje, when})
                    .run();
            } else {
                const qsizetype space = when.indexOf(u' ');
                // Vreme is the ISO text after its first space, or empty when there is no space.
                const QString vreme = space < 0 ? QString() : when.mid(space + 1);
                m_outside
                    .prepare(QStringLiteral("INSERT INTO centrala (lokal, Datum, Vreme, pozbroj, brojimp, cenaraz, "
                                            "Trajanje, dcentra) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
                    .bindAll({row->room, when, vreme, row->dialled, wholePulses(row->pulses),
                              QVariant::fromValue(row->price), trajanje, when})
                    .run();
            }
        }
        claim.commit();
        m_pending.remove(id);
        if (m_sendFault.succeeded())
            UpisiGresku(UpisiLogExtraLabel, QStringLiteral("Slanje poziva ponovo radi"));
    } catch (const db::DbError &e) {
        if (m_sendFault.failed(e.code() + 1))
            ReportErrorLabel(UpisiLogExtraLabel, e.code(), e.message());
        ok = false;
    }
    // sending(false) always follows a sending(true), even when the write threw.
    if (shown)
        emit sending(false);
    return ok;
}

ExchangeOptions ExchangeOptions::fromSettings()
{
    return {keys::exchange::Folder.text(), keys::exchange::RequestPrefix.text(), keys::exchange::AnswerPrefix.text(),
            keys::exchange::FileExtension.text()};
}

namespace {

// Room of a request: its first line.
std::optional<QString> requestRoom(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first line is read. Trailing CR and LF are stripped in any order, so an empty file
    // gives an empty room rather than no room.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

QString answerText(db::Connection &calls, const QString &room)
{
    const CallLog::PricedCalls unpaid = CallLog(calls).unpaidPriced(room);
    const qint64 count = unpaid.count;
    QString total;
    // With no total, "Cena=" is left empty.
    if (unpaid.total) {
        // Plain amount, "." as the decimal point, no trailing zeros.
        total = unpaid.total->toPlainString();
        // For example, "12.50" becomes "12.5" and "12.00" becomes "12".
        while (total.endsWith(u'0'))
            total.chop(1);
        if (total.endsWith(u'.'))
            total.chop(1);
    }
    const QString crlf = QStringLiteral("\r\n");
    // Three CRLF-ended lines: the total, the call count, and the current time in the system's
    // short format.
    return QStringLiteral("Cena=") + total + crlf + QStringLiteral("Broj Razgovora=") + QString::number(count) + crlf +
           QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + crlf;
}

bool writeWhole(const QString &path, const QString &text)
{
    // The other system sees the answer only once it is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toLocal8Bit());
    // commit() puts the file under its final name; it returns false if opening or writing failed.
    return file.commit();
}

bool archive(const QString &request, const QString &archived)
{
    // QFile::rename does not overwrite, so an earlier archive of the same name is removed first.
    // Copy plus remove is the fallback when rename fails.
    QFile::remove(archived);
    return QFile::rename(request, archived) || (QFile::copy(request, archived) && QFile::remove(request));
}

} // namespace

int ObradiUpite(db::Connection &calls, const ExchangeOptions &options)
{
    const QDir folder(options.folder);
    const QString suffix = u'.' + options.extension;
    // Files are matched case-sensitively and sorted by name.
    const QStringList names = folder.entryList({options.requestPrefix + QStringLiteral("*") + suffix},
                                               QDir::Files | QDir::CaseSensitive, QDir::Name);
    int answered = 0;
    for (const QString &name : names) {
        // Checked again by plain string comparison, since wildcard characters in the prefix or
        // extension would widen the filter. The size check stops a prefix and suffix from
        // overlapping: with prefix "ab" and suffix "b.x", the name "ab.x" passes both tests but is
        // 4 characters, under 5.
        if (!name.startsWith(options.requestPrefix) || !name.endsWith(suffix) ||
            name.size() < options.requestPrefix.size() + suffix.size())
            continue;
        // With prefix "U" and extension "txt", "U17.txt" gives the id "17". The answer then goes
        // to answerPrefix + "17.txt", and the request moves to "U17.arh".
        const QString id =
            name.mid(options.requestPrefix.size(), name.size() - options.requestPrefix.size() - suffix.size());
        const QString request = folder.filePath(name);
        QString fault;
        try {
            const std::optional<QString> room = requestRoom(request);
            // Each step runs only when the one before it succeeded. A failed archive leaves the
            // answer written and the request in place, so the request is answered again.
            if (!room)
                fault = QStringLiteral("Ne mogu da pročitam ") + request;
            else if (!writeWhole(folder.filePath(options.answerPrefix + id + suffix), answerText(calls, *room)))
                fault = QStringLiteral("Ne mogu da upišem odgovor na ") + request;
            else if (!archive(request, folder.filePath(options.requestPrefix + id + QStringLiteral(".arh"))))
                fault = QStringLiteral("Ne mogu da arhiviram ") + request;
        } catch (const db::DbError &e) {
            fault = e.message() + QStringLiteral(" (") + request + u')';
        }
        if (!fault.isEmpty()) {
            // The request stays where it is and is tried again next tick.
            ReportError(QStringLiteral("FrmMain"), QStringLiteral("ObradiUpite"), 0, fault);
            // A faulty request is not counted.
            continue;
        }
        ++answered;
    }
    return answered;
}

} // namespace velmora
