#include "recordpipeline.h"

#include "core/db/database.h"
#include "core/db/journalposition.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/records/datereaders.h"
#include "core/records/outgoingcall.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "core/records/wildcard.h"
#include "core/tariff/duration.h"
#include "core/tariff/pricing.h"
#include "core/tariff/tariffcache.h"

#include <QElapsedTimer>
#include <QTimer>

namespace velmora {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Leading control characters (code 31 or less) are line noise between
// records.
qsizetype skipControl(const QString &text, qsizetype from)
{
    while (from < text.size() && text.at(from).unicode() <= 31)
        ++from;
    return from;
}

bool hasControl(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text.at(i).unicode() <= 31)
            return true;
    return false;
}

// Longest piece of the rest of the buffer written into a fault report; a
// pass over a large buffer must not write megabytes per failing record.
constexpr qsizetype kFaultDetailLimit = 2000;

} // namespace

struct RecordPipeline::PassSettings
{
    QStringList ignore;
    bool bookFree = false;
    bool deleteAnswered = false;
    PricingInputs pricing;
};

QString ShowSpaces(const QString &text)
{
    QString shown = text;
    shown.replace(u' ', u'_');
    return shown;
}

RecordPipeline::RecordPipeline(const Site &site, db::Connection &db, RecordBuffer &received, RecordLayoutState &layout,
                               QObject *parent)
    : QObject(parent), m_site(site), m_db(db), m_received(received), m_layout(layout), m_booking(db, layout)
{
    qRegisterMetaType<velmora::LblLogState>();
    for (const SettingKey *marker :
         {&keys::philips::IncomingCallText, &keys::philips::OutgoingCallText, &keys::philips::MessageText})
        marker->onChange(this, [this] { m_philipsRead = false; });
}

RecordPipeline::~RecordPipeline() = default;

void RecordPipeline::armDiagnosisFromSettings()
{
    m_diagnosisArmed = keys::startup::Diagnosis.on();
}

void RecordPipeline::loadCabins()
{
    QList<Cabin> cabins;
    try {
        // In the order of the rows, on either engine (the cabins' places).
        auto q = m_db.prepare(QStringLiteral("SELECT * FROM Govornice ORDER BY rowid"));
        const bool hasStart = q.columnIndex(QStringLiteral("CenaPrvogimpulsa")) >= 0;
        while (q.next() && cabins.size() < 5) {
            Cabin c;
            c.extension = q.text(QStringLiteral("Lokal")).trimmed();
            // A currency column holding the percentage.
            c.correction = q.isNull(QStringLiteral("CenaImp")) ? 0.0 : q.money(QStringLiteral("CenaImp")).toDouble();
            if (hasStart && !q.isNull(QStringLiteral("CenaPrvogimpulsa")))
                c.start = q.money(QStringLiteral("CenaPrvogimpulsa"));
            cabins.append(c);
        }
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function Startup Govornice"), e.code(), e.message());
    }
    m_cabins = cabins;
}

void RecordPipeline::show(const QString &text, std::optional<LogColour> colour, bool struck)
{
    m_lblLog.text = text;
    if (colour)
        m_lblLog.colour = *colour;
    m_lblLog.struck = struck;
    emit lblLogChanged(m_lblLog);
}

void RecordPipeline::apply(LogView view, const QString &record)
{
    switch (view) {
    case LogView::Unchanged:
        emit lblLogChanged(m_lblLog);
        break;
    case LogView::Shown:
        show(record, std::nullopt, false);
        break;
    case LogView::ShownStruck:
        show(record, std::nullopt, true);
        break;
    }
}

void RecordPipeline::reportFault(int number, const QString &description, const QString &record)
{
    QString rest;
    if (m_passBuffer)
        rest = m_passBuffer->mid(m_passOffset, kFaultDetailLimit);
    ReportFault(QStringLiteral(" FunctionObrada Razgovora"), QString::number(number) + description, description,
                rest + record);
}

void RecordPipeline::ObradaRazgovora()
{
    // A message box of a fault may run events that start another pass.
    if (m_passBuffer)
        return;
    RecordBuffer &received = m_received;
    const QString &buf = received.text();
    LayoutFlags &flags = m_layout.flags();
    if (flags.LayoutReloadPending)
        Parametri(&m_db, m_layout);
    if (!flags.SampleLine.isEmpty()) {
        QString rest = buf;
        rest.remove(flags.SampleLine);
        rest.remove(0, skipControl(rest, 0));
        received.replace(rest);
    }
    if (m_layout.layout().isYeastar()) {
        // Event records are parsed as they arrive and the event parser
        // removes what it booked.  Clearing here would lose a block whose
        // end has not arrived yet.
        return;
    }
    if (buf.isEmpty()) {
        emit statusHold(15);
        return;
    }

    QString terminator = m_site.context().RecordTerminator;
    if (terminator.isEmpty())
        terminator = kCrLf;
    if (!buf.contains(terminator))
        return; // no complete record yet

    PassSettings ps;
    const QString ignore = keys::startup::IgnoreText.text();
    // An empty item (",," or a leading comma) would be found in every record.
    ps.ignore = ignore.split(u',', Qt::SkipEmptyParts);
    ps.bookFree = keys::startup::BookFreeCalls.on();
    ps.pricing = PricingInputs::fromSite(m_site, m_layout.layout().TimeSep1, m_layout.layout().TimeSep2);
    ps.pricing.secPoImp = m_layout.tariff().SecPoImp;
    ps.pricing.secPoImpSlabSaobracaj = m_layout.tariff().SecPoImpSlabSaobracaj;
    m_booking.setSettings(BookingSettings::load());
    ps.deleteAnswered = m_booking.bookingSettings().DeleteAnsweredCalls;

    std::optional<db::Transaction> pass;
    try {
        pass.emplace(m_db);
    } catch (const db::DbError &e) {
        // The buffer stays as it is; the next pass tries again.
        reportStorageFault(e);
        return;
    }
    // On a server the records' rows go without waiting for each answer.
    const db::WriteBehind writeBehind(m_db);
    // The pass holds the write lock, so no other process can commit a tariff
    // edit before it ends: checking the data version once is enough.
    const TariffCache::Batch tariffBatch(m_db);
    // The text files' lines of a pass that is not stored are dropped.
    struct PassLines
    {
        CallBooking &booking;
        ~PassLines() { booking.endPass(false); }
    } passLines{m_booking};
    m_booking.beginPass();

    m_passBuffer = &buf;
    const RecordBuffer::ResendCheck resendBefore = received.resendCheck();
    qsizetype pos = 0;
    QElapsedTimer passTime;
    passTime.start();
    bool more = false;
    int records = 0;
    while (pos < buf.size()) {
        if (records > 0 && passTime.elapsed() >= m_passBudgetMs) {
            more = true; // the rest follows once pending events have run
            break;
        }
        ++records;
        const qsizetype end = buf.indexOf(terminator, pos);
        if (end < 0)
            break; // an incomplete record waits for the rest of its text
        const QString record = buf.mid(pos, end - pos);
        const qsizetype next = end + terminator.size();
        m_passOffset = next;
        Step step = Step::Next;
        const bool resent = received.resendCheckPending() && received.isResent(pos, record, terminator);
        if (resent)
            m_booking.WriteIgnored(record + QStringLiteral("\tponovo poslat posle ponovnog povezivanja; već knjižen"));
        else
            try {
                // A record that writes one row needs no savepoint where a
                // failing statement is undone by the engine alone.  One that
                // may write several gets one, so it is stored whole or not at
                // all; so does every record on a server, where a failing
                // statement would spoil the whole pass.
                CallRecord call = readCallRecord(record, m_layout.layout());
                std::optional<db::Transaction> one;
                if (writesSeveralRows(call, ps) || !m_db.statementFailureKeepsTransaction())
                    one.emplace(m_db, record);
                step = processRecord(call, ps);
                if (one)
                    one->commit();
            } catch (const db::DbError &e) {
                if (isStorageFault(e)) {
                    // Every record after this one would fail the same way: the
                    // pass is rolled back whole and the buffer waits.
                    m_passBuffer = nullptr;
                    received.setResendCheck(resendBefore);
                    reportStorageFault(e);
                    return;
                }
                reportFault(e.code(), e.message(), record);
            } catch (const std::exception &e) {
                reportFault(0, QString::fromLocal8Bit(e.what()), record);
            }
        if (step == Step::EndPass)
            break; // the sample record stays in the buffer
        pos = skipControl(buf, next);
        // A remainder of one or two characters with a line break in it is
        // line noise, not a record.  Without one it may be the first bytes
        // of the next record, split by the network: it waits for the rest.
        if (buf.size() - next < 3 && pos < buf.size() && hasControl(buf, pos))
            pos = buf.size();
    }
    m_passBuffer = nullptr;

    const qint64 booked = received.positionAfter(pos);
    try {
        if (received.hasJournal()) {
            // The received text is on disk before the database says it is
            // booked.
            received.syncJournal();
            db::storeJournalPosition(m_db, received.journalIdentity(), booked, received.fileOffsetOf(booked));
        }
        pass->commit();
        m_booking.endPass(true);
    } catch (const db::DbError &e) {
        // Nothing of this pass was stored: keep its records for the next one.
        received.setResendCheck(resendBefore);
        reportStorageFault(e);
        return;
    }
    storageWorks();
    // A record whose rows the server refused after it had gone on (it lost
    // only its own rows), reported once the pass is booked.
    const QList<db::Connection::LostWrite> lost = m_db.takeLostWrites();
    received.consume(pos);
    if (received.hasJournal()) {
        received.setStoredPosition(booked);
        received.maintainJournal();
    }
    if (buf.isEmpty())
        emit statusHold(15);
    emit passCommitted(records);
    for (const db::Connection::LostWrite &w : lost)
        reportFault(w.code, w.message, w.label);
    if (more)
        QTimer::singleShot(0, this, &RecordPipeline::ObradaRazgovora);
}

int RecordPipeline::applyCabinSurcharge(const QString &extension, Money &price) const
{
    int cabinIndex = -1;
    for (int i = 0; i < m_cabins.size(); ++i) {
        if (m_cabins.at(i).extension.trimmed() == extension) {
            price = price * (1.0 + m_cabins.at(i).correction / 100.0) + m_cabins.at(i).start;
            cabinIndex = i;
        }
    }
    return cabinIndex;
}

bool RecordPipeline::isStorageFault(const db::DbError &e)
{
    switch (e.code() & 0xff) {
    case 5:  // SQLITE_BUSY: another process holds the write lock too long
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
        return true;
    default:
        return false;
    }
}

void RecordPipeline::reportStorageFault(const db::DbError &e)
{
    if (m_storageFault.failed(e.code()))
        reportFault(e.code(), e.message() + QStringLiteral(" (zapisi čekaju u prijemu)"), QString());
}

void RecordPipeline::storageWorks()
{
    if (m_storageFault.succeeded())
        UpisiGresku(QStringLiteral(" FunctionObrada Razgovora"), QStringLiteral("Upis u bazu ponovo radi"));
}

bool RecordPipeline::writesSeveralRows(const CallRecord &call, const PassSettings &ps)
{
    if (m_billingLink || ps.deleteAnswered)
        return true;
    const QString co = call.CO.trimmed();
    if (!co.isEmpty() && !m_booking.KnownLines().contains(co))
        return true; // the line is registered in Direktne first
    if (!m_cabins.isEmpty()) {
        for (const Cabin &c : m_cabins)
            if (c.extension.trimmed() == call.Lokal)
                return true; // the cabin row gets its Temp row
    }
    return false;
}

bool RecordPipeline::callDate(const CallRecord &call, QDate &date)
{
    RecordLayout &L = m_layout.layout();
    const QString &record = call.Line;
    if (L.isPanasonic())
        return DateFromPBX(call.DatumText, date, L);
    if (L.isPhilips()) {
        if (IsClockTime(call.VremeText)) {
            if (L.CurrentDateText.isEmpty())
                return false;
            DateFromPBX(L.CurrentDateText, date, L);
            return date.isValid();
        }
        if (!L.DatePattern.isEmpty() && wildcardMatch(record, u'*' + L.DatePattern + u'*'))
            FindDateInLine(record);
    }
    return false;
}

void RecordPipeline::FindDateInLine(const QString &record)
{
    RecordLayout &L = m_layout.layout();
    const qsizetype len = L.DatePattern.size();
    if (len == 0)
        return;
    for (qsizetype i = 0; i + len <= record.size(); ++i) {
        const QString piece = record.mid(i, len);
        if (wildcardMatch(piece, L.DatePattern))
            L.CurrentDateText = piece;
    }
}

RecordPipeline::Step RecordPipeline::processRecord(CallRecord &call, const PassSettings &ps)
{
    const QString &record = call.Line;
    for (const QString &item : ps.ignore)
        if (record.contains(item))
            return Step::Next;

    if (m_diagnosisArmed && Diagnosis(record))
        m_diagnosisArmed = false;

    LayoutFlags &flags = m_layout.flags();
    if (flags.LayoutUnset) {
        flags.SampleLine = record;
        if (!record.isEmpty()) {
            emit layoutDialogRequested(record);
            return Step::EndPass;
        }
    }

    const RecordLayout &L = m_layout.layout();
    if (!callDate(call, call.Datum)) {
        if (L.isPanasonic() && !L.DateSeparator.isEmpty() && record.contains(L.DateSeparator))
            m_booking.WriteIgnored(record);
        return Step::Next;
    }

    ++m_recordCount;
    m_lblLog.toolTip = QString::number(m_recordCount);
    m_lblLog.struck = false;

    const HandlingSwitches &sw = m_layout.switches();

    switch (VrstaPoziva(call.Broj, call.Trajanje, call.OznakaPoziva, call.BrojDolazni)) {
    case CallType::Outgoing:
        outgoing(call, ps);
        break;
    case CallType::Incoming:
        m_lblLog.colour = LogColour::Blue;
        if (sw.IncomingCalls)
            apply(m_booking.WriteIncomingCall(call), record);
        else
            show(record, std::nullopt, true);
        break;
    case CallType::IncomingWithoutId:
        m_lblLog.colour = LogColour::DarkRed;
        if (sw.IncomingCalls && sw.IncomingCallsWithoutID)
            apply(m_booking.WriteIncomingCall(call), record);
        else
            show(record, std::nullopt, true);
        break;
    case CallType::Internal:
        m_lblLog.colour = LogColour::DarkGreen;
        if (sw.InterniPozivi)
            apply(m_booking.UpisiInterniPoziv(call), record);
        else
            emit lblLogChanged(m_lblLog);
        break;
    case CallType::Message:
        apply(m_booking.UpisiPorukuSaCentrale(call), record);
        break;
    }
    return Step::Next;
}

void RecordPipeline::outgoing(const CallRecord &call, const PassSettings &ps)
{
    m_lblLog.colour = LogColour::WindowText;
    CallRecord read = call;
    read.Vreme = TimeFromPBX(call.VremeText);
    read.CO = call.CO.trimmed();

    OutgoingTerms terms;
    terms.defaultImpulsePrice = Money::fromDouble(m_site.context().PulsePrice);
    terms.pulses = m_layout.layout().Pulses;
    terms.registerLineFirst = true;
    terms.bookFree = ps.bookFree;
    terms.chargeEachCabin = true;
    terms.displayLine = call.Line;
    terms.cabinListLine = [&read](float impulses, Money price) {
        return read.Vreme + u' ' + read.BrojText + u' ' + read.Trajanje + u' ' + QString::number(impulses) +
               QStringLiteral("   ") + price.toString();
    };
    terms.notice = [this](const QString &text) { emit notice(text); };
    terms.unknownNumbersAvailable = [this] { emit unknownNumbersAvailable(); };
    terms.show = [this](const QString &text) { show(text, LogColour::WindowText, false); };
    terms.cabinCharge = m_cabinCharge;
    terms.billingLink = m_billingLink;
    BookOutgoingCall(*this, ps.pricing, read, terms);
}

CallType RecordPipeline::VrstaPoziva(const QString &broj, const QString &trajanje, const QString &oznakaPoziva,
                                     const QString &brojDolazni)
{
    const RecordLayout &L = m_layout.layout();
    const BookingSettings &s = m_booking.bookingSettings();
    if (L.isPanasonic()) {
        const QString &internal = s.InternalCallsMarker;
        if (!internal.isEmpty() && broj.size() >= internal.size() && broj.contains(internal))
            return CallType::Internal;
        if (!s.WithoutID.isEmpty() && broj.contains(s.WithoutID) && broj.size() == s.WithoutID.size())
            return CallType::IncomingWithoutId;
        const QString &incoming = s.IncomingCallsMarker;
        if (!incoming.isEmpty() && brojDolazni.size() >= incoming.size() && brojDolazni.contains(incoming))
            return CallType::Incoming;
        if (!trajanje.contains(L.TimeSep1) || !trajanje.contains(L.TimeSep2))
            return CallType::Message;
        return CallType::Outgoing;
    }
    if (L.isPhilips()) {
        if (!m_philipsRead) {
            m_philipsIncoming = keys::philips::IncomingCallText.text();
            m_philipsOutgoing = keys::philips::OutgoingCallText.text();
            m_philipsMessage = keys::philips::MessageText.text();
            m_philipsRead = true;
        }
        if (oznakaPoziva.isEmpty())
            return CallType::Outgoing;
        if (m_philipsIncoming.contains(oznakaPoziva))
            return broj.trimmed().isEmpty() ? CallType::IncomingWithoutId : CallType::Incoming;
        if (!m_philipsOutgoing.contains(oznakaPoziva) && m_philipsMessage.contains(oznakaPoziva))
            return CallType::Message;
        return CallType::Outgoing;
    }
    return CallType::Outgoing;
}

bool RecordPipeline::Diagnosis(const QString &record)
{
    const RecordLayout &L = m_layout.layout();
    const bool texts = m_site.context().TextsAvailable;
    const QChar sep1 = L.TimeSep1;
    const QChar sep2 = L.TimeSep2;
    auto message = [&](qint16 number, const QString &builtIn, int first, int last, const QString &field,
                       const QString &textsSeparator) {
        if (texts)
            return MessageText(number) + kCrLf + QString::number(first) + textsSeparator + QString::number(last) +
                   kCrLf + MessageText(92) + ShowSpaces(field);
        return builtIn + kCrLf + QStringLiteral("POZICIJE    Od ") + QString::number(first) + QStringLiteral("  Do ") +
               QString::number(last) + kCrLf + QStringLiteral("DOBIJENI STRING:  ") + ShowSpaces(field);
    };

    QString failure;
    QDate date;
    const QString datum = cutColumns(record, L.Datum1, L.Datum2);
    const QString trajanje = cutColumns(record, L.Trajanje1, L.Trajanje2);
    const QString durationFailure =
        message(93, QStringLiteral("Proverite pozicije na kojima se nalazi Trajanje poziva"), L.Trajanje1, L.Trajanje2,
                trajanje, QStringLiteral("-"));
    if (!DateFromPBX(datum, date, L)) {
        failure = message(91, QStringLiteral("Proverite pozicije na kojima se nalazi Datum poziva"), L.Datum1, L.Datum2,
                          datum, QStringLiteral("  - "));
    } else if (!trajanje.contains(sep1) || !trajanje.contains(sep2)) {
        failure = durationFailure;
    } else {
        const qsizetype p1 = trajanje.indexOf(sep1);
        const qsizetype p2 = trajanje.indexOf(sep2);
        if (!isNumericText(trajanje.mid(p2 + 1)) || !isNumericText(trajanje.mid(p1 + 1, 2)) ||
            !isNumericText(trajanje.left(p1))) {
            failure = message(93, QStringLiteral("Proverite pozicije na kojima se nalazi Trajanje poziva"), L.Trajanje1,
                              L.Trajanje2, trajanje, QStringLiteral("  - "));
        } else if (keys::centrala::Pulses.mode() != PulseSetting::False) {
            const QString impuls = cutColumns(record, L.Impuls1, L.Impuls2);
            if (!isNumericText(impuls) || impuls.endsWith(u' '))
                failure = message(94, QStringLiteral("Proverite pozicije na kojima se nalaze Utroseni impulsi"),
                                  L.Impuls1, L.Impuls2, impuls, QStringLiteral("  - "));
        }
    }
    if (failure.isEmpty())
        return true;
    ErrorSink *sink = errorSink();
    if (m_site.context().ShowErrorBoxes && sink)
        sink->showMessage(m_site.executableName(), failure);
    else
        UpisiGresku(QStringLiteral("Subrotine Dignosis "), failure);
    return false;
}

} // namespace velmora
