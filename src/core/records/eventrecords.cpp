/*
 * Splits the received text into CR-ended lines, gathers each "Event: Cdr" block up to its blank
 * line into a CdrEvent, and books it as an incoming or outgoing call in one database transaction
 * per block. ObradiDogadjaje drives the loop: splitLine and lineAt read the lines, assign fills
 * the event, billableSeconds checks the duration, callRecordOf maps the fields, and incoming or
 * outgoing do the booking through the shared RecordPipeline. The journal position is advanced
 * block by block and stored in the same transaction as the block's rows. At the end of a run only
 * what was read is consumed from the buffer.
 */
#include "eventrecords.h"

#include "core/db/database.h"
#include "core/db/journalposition.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/datereaders.h"
#include "core/records/outgoingcall.h"
#include "core/records/recordlayout.h"
#include "core/tariff/pricing.h"

#include <optional>

namespace velmora {

namespace {

struct KeyValue
{
    QString key;
    QString value;
};

// Key is the text before the first colon, with LF removed, trimmed and upper-cased; value is the
// trimmed rest, so " Event: Cdr " gives EVENT / "Cdr". A line without a colon is all key with an
// empty value, and an empty line gives both empty, which marks a block's end. Removing LF also
// covers an LF that arrived after its CR had already ended the previous line.
KeyValue splitLine(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    QString key = (colon < 0 ? line : line.left(colon)).toString();
    key.remove(u'\n');
    KeyValue kv{key.trimmed().toUpper(), QString()};
    if (colon >= 0)
        kv.value = line.mid(colon + 1).toString().trimmed();
    return kv;
}

bool isBlockStart(const KeyValue &kv)
{
    // The value is compared upper-cased, so "cdr" or "CDR" start a block as well.
    return kv.key == u"EVENT" && kv.value.toUpper() == u"CDR";
}

// A line of the buffer: [start, end) without its CR; next is after the CR.
struct LineSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Lines end only at CR; a lone LF never ends one.
std::optional<LineSpan> lineAt(const QString &buf, qsizetype from)
{
    const qsizetype cr = buf.indexOf(u'\r', from);
    if (cr < 0)
        return std::nullopt; // not fully arrived
    // The LF of a CR LF belongs to the line it ends, when it has arrived.
    const qsizetype next = cr + 1 < buf.size() && buf.at(cr + 1) == u'\n' ? cr + 2 : cr + 1;
    return LineSpan{from, cr, next};
}

void assign(CdrEvent &e, const KeyValue &kv)
{
    // Keys not listed are ignored; a key repeated within a block keeps its last value.
    if (kv.key == u"SOURCE")
        e.source = kv.value;
    else if (kv.key == u"DESTINATION")
        e.destination = kv.value;
    else if (kv.key == u"CHANNEL")
        e.channel = kv.value;
    else if (kv.key == u"DESTINATIONCHANNEL")
        e.destinationChannel = kv.value;
    else if (kv.key == u"ENDTIME")
        e.endTime = kv.value;
    else if (kv.key == u"BILLABLESECONDS")
        e.billableSeconds = kv.value;
    else if (kv.key == u"USERFIELD")
        e.userField = kv.value;
}

// Seconds of BILLABLESECONDS: digits up to 32767; empty counts as 0.
std::optional<int> billableSeconds(const QString &text, QString &fault)
{
    if (text.isEmpty())
        return 0;
    // Any character outside 0-9, including a sign or an inner space, gives the type-mismatch
    // fault, whose text starts with its error number as the run's returned fault does.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            fault = QStringLiteral("13Type mismatch");
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // A digit run too long for a 64-bit number fails toLongLong and is reported as overflow, like
    // any value above 32767.
    if (!ok || v > 32767) {
        fault = QStringLiteral("6Overflow");
        return std::nullopt;
    }
    return int(v);
}

// An event as a call record.  An inbound call comes in on its destination
// channel to its destination from its source; any other goes out on its
// channel from its source to its destination.
CallRecord callRecordOf(const CdrEvent &e, bool inbound, int lineNameWidth)
{
    // CO is cut to the booking's line-name width, e.g. width 2 turns "SIP/1" into "SI"; Broj and
    // BrojText are set only outbound, BrojDolazni only inbound.
    CallRecord call;
    call.Line = e.text;
    if (inbound) {
        call.CO = e.destinationChannel.left(lineNameWidth);
        call.Lokal = e.destination;
        call.BrojDolazni = e.source;
    } else {
        call.CO = e.channel.left(lineNameWidth);
        call.Lokal = e.source;
        call.Broj = e.destination;
        call.BrojText = e.destination;
    }
    return call;
}

} // namespace

// Negative seconds count as 0. Worked: 90061 s is 1 day plus 3661 s, giving "1 Dan 01:01:01"; the
// day part appears only from 86400 s up, and "Dana" replaces "Dan" from 2 days.
QString DurationFromSeconds(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    QString text;
    if (days > 0)
        text = QString::number(days) + (days > 1 ? QStringLiteral(" Dana ") : QStringLiteral(" Dan "));
    text += QStringLiteral("%1:%2:%3")
                .arg(rest / 3600, 2, 10, QChar(u'0'))
                .arg(rest % 3600 / 60, 2, 10, QChar(u'0'))
                .arg(rest % 60, 2, 10, QChar(u'0'));
    return text;
}

struct EventRecords::RunSettings
{
    // Value of the BookFreeCalls start-up switch, read once at the start of each run.
    bool bookFree = false;
    // Filled at the first block that reaches booking, so a run without such a block loads no
    // settings.
    PricingInputs pricing;
};

// Holds the pipeline by reference and the booking's connection, so both must outlive this object;
// registering LblLogState lets lblLogChanged carry it through queued connections.
EventRecords::EventRecords(RecordPipeline &pipeline, QObject *parent)
    : QObject(parent), m_pipeline(pipeline), m_db(pipeline.booking().connection())
{
    qRegisterMetaType<velmora::LblLogState>();
}

// The state is stored before the signal, so lblLog() already returns the new text inside a
// connected slot.
void EventRecords::show(const QString &text, LogColour colour, bool struck)
{
    m_lblLog.text = text;
    m_lblLog.colour = colour;
    m_lblLog.struck = struck;
    emit lblLogChanged(m_lblLog);
}

QString EventRecords::ObradiDogadjaje()
{
    // A message box of a fault may run events that start another run.
    if (m_running)
        return QString();
    m_running = true;
    RecordBuffer &received = m_pipeline.received();
    const QString &buf = received.text();
    const bool journal = received.hasJournal();
    if (journal)
        received.syncJournal();
    // Journal position of the text read so far, kept as the blocks go by.
    qint64 position = received.frontPosition();
    // Characters of buf already counted into position; position grows by the UTF-8 length of each
    // span, not by its character count.
    qsizetype positionChars = 0;
    // Last committed journal position; -1 means nothing was committed, which skips storing the
    // position and passCommitted.
    qint64 stored = -1;
    int booked = 0;
    RunSettings rs;
    rs.bookFree = keys::startup::BookFreeCalls.on();
    bool settingsLoaded = false;

    QString fault;
    qsizetype consumed = 0;
    qsizetype pos = 0;
    // consumed trails pos: a line that is not a block start is dropped at once, a block only once
    // its end has arrived.
    while (const auto line = lineAt(buf, pos)) {
        const KeyValue head = splitLine(QStringView(buf).mid(line->start, line->end - line->start));
        if (!isBlockStart(head)) {
            pos = consumed = line->next;
            continue;
        }
        // The block runs to its empty line; a manager interface with debug
        // headers prints more than twenty lines, so no fixed count.
        CdrEvent e;
        qsizetype at = line->next;
        qsizetype blockEnd = -1;
        while (const auto l = lineAt(buf, at)) {
            const KeyValue kv = splitLine(QStringView(buf).mid(l->start, l->end - l->start));
            // A line with neither key nor value is the blank line that ends a block.
            if (kv.key.isEmpty() && kv.value.isEmpty()) {
                blockEnd = l->next;
                break;
            }
            if (kv.key == u"EVENT") {
                blockEnd = l->start; // the next event began without a blank line
                break;
            }
            assign(e, kv);
            at = l->next;
        }
        if (blockEnd < 0)
            break; // the rest of the block is still on its way
        e.text = buf.mid(line->start, blockEnd - line->start);
        pos = consumed = blockEnd;

        // Counted and announced before any check, so even a block with a bad duration confirms the
        // login.
        ++m_blockCount;
        emit loginConfirmed();

        // A bad BILLABLESECONDS stops the run with consumed already past the block: that block is
        // dropped with the fault, and the blocks after it wait for the next run.
        const std::optional<int> seconds = billableSeconds(e.billableSeconds, fault);
        if (!seconds) {
            fault += QStringLiteral(" ") + e.text;
            break;
        }
        if (!settingsLoaded) {
            m_pipeline.booking().setSettings(BookingSettings::load());
            const RecordLayoutState &state = m_pipeline.layoutState();
            rs.pricing = PricingInputs::fromSite(m_pipeline.site(), state.layout().TimeSep1, state.layout().TimeSep2);
            rs.pricing.secPoImp = state.tariff().SecPoImp;
            rs.pricing.secPoImpSlabSaobracaj = state.tariff().SecPoImpSlabSaobracaj;
            settingsLoaded = true;
        }

        QDate date;
        // The date is read from the first ten characters of ENDTIME and its valid flag is ignored;
        // the QDate's own validity decides below. The time is everything after the first space,
        // "0:0:0" when there is none.
        DateFromPBX(e.endTime.left(10), date, m_pipeline.layoutState().layout());
        const qsizetype space = e.endTime.indexOf(u' ');
        const QString vreme = space < 0 ? QStringLiteral("0:0:0") : e.endTime.mid(space + 1);
        const QString trajanje = DurationFromSeconds(*seconds);
        // The span since the last counted block also holds any skipped non-block lines, so
        // position ends exactly after this block.
        position += RecordBuffer::utf8Length(QStringView(buf).mid(positionChars, blockEnd - positionChars));
        positionChars = blockEnd;
        const bool inbound = e.userField.toUpper() == u"INBOUND";
        CallRecord call = callRecordOf(e, inbound, m_pipeline.booking().lineNameWidth());
        call.Datum = date;
        call.Vreme = vreme;
        call.Trajanje = trajanje;
        try {
            // Each block has its own transaction; its rows and the journal position after it are
            // committed together.
            db::Transaction one(m_db);
            // A date that cannot be read sends the block to the ignored records instead of booking
            // it.
            if (!date.isValid())
                m_pipeline.booking().WriteIgnored(e.text);
            else if (inbound)
                incoming(call, *seconds);
            else
                outgoing(call, *seconds, rs);
            if (journal)
                db::storeJournalPosition(m_db, received.journalIdentity(), position, received.fileOffsetOf(position));
            one.commit();
            stored = position;
            ++booked;
            // The storage-fault latch decides when the return of database writing is logged.
            if (m_storageFault.succeeded())
                UpisiGresku(QStringLiteral(" Function ObradiDogadjaje"), QStringLiteral("Upis u bazu ponovo radi"));
        } catch (const db::DbError &err) {
            if (RecordPipeline::isStorageFault(err)) {
                // The block stays for the next arrival, like every one after it.
                consumed = line->start;
                // The latch decides whether this error code is logged again.
                if (m_storageFault.failed(err.code()))
                    UpisiGresku(QStringLiteral(" Function ObradiDogadjaje"),
                                QString::number(err.code()) + err.message() +
                                    QStringLiteral(" (zapisi čekaju u prijemu)"));
                break;
            }
            // Other database errors are logged with the block's text and the block is skipped:
            // consumed is already past it and the loop goes on, but nothing of it was committed.
            UpisiGresku(QStringLiteral(" Function ObradiDogadjaje"), QString::number(err.code()) + err.message(),
                        e.text);
        } catch (const std::exception &err) {
            UpisiGresku(QStringLiteral(" Function ObradiDogadjaje"),
                        QStringLiteral("0") + QString::fromUtf8(err.what()), e.text);
        }
    }
    // What was read (and a faulty block) leaves the buffer; an unfinished
    // block stays.
    received.consume(consumed);
    // Journal bookkeeping runs only when something was committed; stored may lie before consumed
    // when later blocks were skipped.
    if (journal && stored >= 0) {
        received.setStoredPosition(stored);
        received.maintainJournal();
    }
    if (stored >= 0)
        emit passCommitted(booked);
    m_running = false;
    return fault;
}

void EventRecords::incoming(const CallRecord &call, int seconds)
{
    CallBooking &booking = m_pipeline.booking();
    bool struck = true;
    // Booked only with the IncomingCalls switch on and Knjizenje accepting the line; otherwise the
    // log line is shown struck through.
    if (m_pipeline.layoutState().switches().IncomingCalls && booking.Knjizenje(call.CO)) {
        booking.insertIncomingRow(call);
        struck = false;
    }
    show(QStringLiteral("-> ") + call.Datum.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + call.Vreme +
             QStringLiteral(" IdNum:") + call.BrojDolazni + QStringLiteral("  Trajanje:") + QString::number(seconds) +
             QStringLiteral("s  Lokal:") + call.Lokal,
         LogColour::Blue, struck);
}

void EventRecords::outgoing(const CallRecord &call, int seconds, const RunSettings &rs)
{
    OutgoingTerms terms;
    // Passed to lineParams as the default impulse price of the line.
    terms.defaultImpulsePrice = Money::fromWhole(1);
    terms.knownSeconds = seconds;
    terms.bookFree = rs.bookFree;
    terms.displayLine = QStringLiteral("<- ") + call.Datum.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + call.Vreme +
                        QStringLiteral(" Birani broj:") + call.Broj + QStringLiteral("  Trajanje:") +
                        QString::number(seconds) + QStringLiteral("s  Lokal:") + call.Lokal;
    // The cabin list line ignores impulses and price and repeats displayLine; the lambda holds
    // terms by reference, which lives until BookOutgoingCall returns.
    terms.cabinListLine = [&terms](float, Money) { return terms.displayLine; };
    terms.notice = [this](const QString &text) { emit notice(text); };
    terms.unknownNumbersAvailable = [this] { emit unknownNumbersAvailable(); };
    terms.show = [this](const QString &text) { show(text, LogColour::WindowText, false); };
    terms.cabinCharge = m_cabinCharge;
    terms.billingLink = m_billingLink;
    BookOutgoingCall(m_pipeline, rs.pricing, call, terms);
}

} // namespace velmora
