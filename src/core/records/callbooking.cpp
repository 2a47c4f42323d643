/*
 * Books parsed records into the database tables and the text files beside it, filtering each
 * through the layout switches and the settings snapshot and binding every value to cached
 * statements. The writers report database faults and go on, while insertLogRow and
 * insertIncomingRow throw. COInArray reloads the outside-line tables read by Knjizenje,
 * TarifniSignal, bookedLine and lineParams. Seen flags and rooms are cached until setSettings
 * clears them, and unknown numbers wait between beginPass and endPass.
 */
#include "callbooking.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/datereaders.h"
#include "core/records/recordlayout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmora {

namespace {

const QByteArray kEol = QByteArrayLiteral("\r\n");

// The "system date form" of the text files: day.month.year.
QString shortDate(const QDate &d)
{
    // Two-digit day and month and a four-digit year, separated by dots.
    return d.toString(u"dd.MM.yyyy");
}

// A line of a text file beside the database, after its header when the
// file is new.  A file that cannot be written keeps the line waiting and is
// reported once (see AppendLogEntry).
bool appendEntry(const QString &name, const QString &header, const QString &line)
{
    // Header and line are sent as UTF-8, each with CR LF appended.
    return AppendLogEntry(name, header.toUtf8() + kEol, line.toUtf8() + kEol);
}

QString afterMarker(const QString &text, const QString &marker)
{
    // An empty or absent marker leaves the text whole. Otherwise everything after its first
    // occurrence is kept, so "<I>0641" with marker "<I>" gives "0641".
    if (marker.isEmpty())
        return text;
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

} // namespace

namespace {

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "H:MM", "HH:MM", "H:MM:SS" or "HH:MM:SS".
bool clockText(QStringView t)
{
    const qsizetype colon = t.indexOf(u':');
    // The colon must be the second or third character, with exactly two or five characters after
    // it. "9:05" and "09:05:30" pass, while "123:45" and "9:5" fail.
    if (colon < 1 || colon > 2 || (t.size() != colon + 3 && t.size() != colon + 6))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // The positions colon and colon + 3 must hold ':', and every other position an ASCII
        // digit. Without seconds, colon + 3 lies past the end.
        const bool separator = i == colon || i == colon + 3;
        if (separator ? t[i] != u':' : !asciiDigit(t[i]))
            return false;
    }
    return true;
}

} // namespace

QString callDateTimeText(const QDate &date, const QString &time)
{
    const QStringView given = QStringView(time).trimmed();
    QString text = isoDayText(date);
    text += u' ';
    // A time that is not clock text is stored as midnight of the day.
    if (!clockText(given)) {
        text += QLatin1String("00:00:00");
        return text;
    }
    if (given.indexOf(u':') == 1)
        text += u'0';
    text += given;
    // Example: "9:05" gets a leading zero and ":00", giving the day plus " 09:05:00", while
    // "09:05:30" is taken as it stands.
    if (given.size() <= 5)
        text += QLatin1String(":00");
    return text;
}

BookingSettings BookingSettings::load()
{
    BookingSettings s;
    // Every field is read from the settings here, so the struct's defaults matter only for a
    // snapshot not made by load.
    s.IncomingCallsMarker = keys::startup::IncomingCallsMarker.text();
    s.WithoutID = keys::incoming::WithoutId.text();
    s.InternalCallsMarker = keys::startup::InternalCallsMarker.text();
    s.PorukeSacentrale = keys::startup::ExchangeMessages.on();
    s.DeleteAnsweredCalls = keys::incoming::DeleteAnsweredCalls.on();
    s.InternalCalls = keys::run::InternalCallList.text();
    s.ExceptionLokal = keys::exception::Extension.text();
    s.ExceptionBroj = keys::exception::Number.text();
    s.CenaImpulsa = keys::startup::PulsePrice.text();
    s.CenaStartImpulsa = keys::startup::StartPulsePrice.text();
    return s;
}

// Both references are kept, so the connection and the layout state must outlive this object.
CallBooking::CallBooking(db::Connection &db, const RecordLayoutState &layout) : m_db(db), m_layout(layout) {}

bool CallBooking::COInArray(const QString &lineIn)
{
    try {
        const QString line = lineIn.trimmed();
        if (!line.isEmpty()) {
            auto &find = m_db.cached(QStringLiteral("SELECT Linija FROM Direktne WHERE Linija = ? ORDER BY Linija"));
            find.bind(1, line);
            // An unseen line is inserted with its own name as Broj, the configured pulse and start
            // prices, Tarifiranje 0, FaktorCene 1 and Seconds_Ignore 0.
            if (!find.next()) {
                // The settings are written by people: a value that is no
                // amount is taken as it would have been by the engine, 0.
                const Money cenaImp = Money::parse(m_settings.CenaImpulsa).value_or(Money());
                const Money start = Money::parse(m_settings.CenaStartImpulsa).value_or(Money());
                auto &insert = m_db.cached(QStringLiteral(
                    "INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, FaktorCene, Seconds_Ignore) "
                    "VALUES (?, ?, ?, ?, 0, 1, 0)"));
                insert.bind(1, line).bind(2, line).bind(3, cenaImp).bind(4, start);
                insert.run();
            }
            find.reset();
        }

        // The tables are built in locals and moved in only after the whole scan, so a fault during
        // the scan leaves the previous tables in place.
        QList<BookedLine> booked;
        QStringList known;
        auto all = m_db.prepare(QStringLiteral("SELECT * FROM Direktne ORDER BY Linija"));
        const int width = m_db.declaredWidth(QStringLiteral("Direktne"), QStringLiteral("Linija"));
        // A non-positive width keeps the previous one, which is 10 at first.
        if (width > 0)
            m_lineNameWidth = width;
        while (all.next()) {
            const QString linija = all.text(QStringLiteral("Linija")).trimmed();
            // Every line goes into the known list, but only lines whose LineBooked setting is on
            // become booked lines, each with booked set true.
            if (keys::centrala::LineBooked.member(linija).on()) {
                BookedLine b;
                b.Linija = linija;
                b.pulses = keys::centrala::LinePulses.member(linija).on();
                b.booked = true;
                b.CenaImp = all.money(QStringLiteral("CenaImp"));
                // Null columns fall back: Tarifiranje to "0" and Seconds_Ignore to 0, while
                // TarifniPaket stays empty.
                b.Tarifiranje = all.isNull(QStringLiteral("Tarifiranje")) ? QStringLiteral("0")
                                                                          : all.text(QStringLiteral("Tarifiranje"));
                if (!all.isNull(QStringLiteral("TarifniPaket")))
                    b.TarifniPaket = int(all.integer(QStringLiteral("TarifniPaket")));
                b.Start = all.money(QStringLiteral("Start"));
                b.secondsIgnore = all.isNull(QStringLiteral("Seconds_Ignore"))
                                      ? 0
                                      : int(all.integer(QStringLiteral("Seconds_Ignore")));
                booked.append(b);
            }
            known.append(linija);
        }
        m_booked = std::move(booked);
        m_known = std::move(known);
        keys::run::LinesInOrder.write(QStringLiteral("1"));
        return true;
    } catch (const db::DbError &e) {
        // On a fault the error is reported, false is returned and the caller carries on.
        ReportErrorLabel(QStringLiteral("Function COInArray "), e.code(), e.message());
        return false;
    }
}

const BookedLine *CallBooking::bookedLine(const QString &co) const
{
    // A linear scan in Linija order, where an entry with an empty name ends the search. The
    // returned pointer lasts until the next reload replaces the list.
    for (const BookedLine &b : m_booked) {
        if (b.Linija.isEmpty())
            break;
        if (b.Linija == co)
            return &b;
    }
    return nullptr;
}

bool CallBooking::Knjizenje(const QString &co)
{
    if (co.isEmpty())
        return false;
    // A booked line answers with its flag, which the reload always sets true, and a known but
    // unbooked line counts as not booked.
    if (const BookedLine *b = bookedLine(co))
        return b->booked;
    if (m_known.contains(co))
        return false;
    // A line never seen is registered and the tables reloaded, and it counts as booked for this
    // call whatever the reload's outcome.
    COInArray(co);
    return true;
}

bool CallBooking::TarifniSignal(const QString &co) const
{
    const QString line = co.trimmed();
    if (line.isEmpty())
        return false;
    const BookedLine *b = bookedLine(line);
    // Only a booked line whose LinePulses setting is on carries tariff pulses, and a blank name
    // gives false.
    return b && b->pulses;
}

bool CallBooking::Except(const QString &lokal, const QString &broj) const
{
    if (lokal.isEmpty())
        return true;
    if (m_settings.ExceptionLokal.isEmpty() && m_settings.ExceptionBroj.isEmpty())
        return false;
    // When only one setting is filled, the empty one still compares, so a blank lokal or broj
    // matches whichever setting is empty.
    return lokal.trimmed() == m_settings.ExceptionLokal || broj.trimmed() == m_settings.ExceptionBroj;
}

qint64 CallBooking::insertLogRow(const CallRecord &call, bool govornica, const QString &tarifaVrsta, bool needId)
{
    auto &insert = m_db.cached(QStringLiteral("INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, Transfer, Broj, "
                                              "Trajanje, AccCode, Govornica, TarifaVrsta, TrajanjeSek) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.bind(1, call.Cena);
    const double impuls = call.Impuls;
    // Whole pulse counts are bound as integers and fractional ones as doubles: 3.0 binds 3, and
    // 2.5 binds 2.5.
    if (impuls == double(qint64(impuls)))
        insert.bind(2, qint64(impuls));
    else
        insert.bind(2, impuls);
    // Lokal, CO, Broj and AccCode are trimmed, and TarifaVrsta keeps only its first character, or
    // "0" when empty.
    insert.bind(3, callDateTimeText(call.Datum, call.Vreme))
        .bind(4, call.Lokal.trimmed())
        .bind(5, call.Soba)
        .bind(6, call.CO.trimmed())
        .bind(7, call.Transfer)
        .bind(8, call.Broj.trimmed())
        .bind(9, call.Trajanje)
        .bind(10, call.AccCode.trimmed())
        .bindBool(11, govornica)
        .bind(12, tarifaVrsta.isEmpty() ? QStringLiteral("0") : tarifaVrsta.left(1));
    // TrajanjeSek is null when the duration text yields no seconds.
    if (const auto seconds = db::durationSecondsOf(call.Trajanje))
        insert.bind(13, *seconds);
    else
        insert.bindNull(13);
    insert.run();
    // Marks the extension as seen, so extensionSeen needs no query for it in this pass.
    m_seen.insert(call.Lokal.trimmed(), true);
    return needId ? m_db.lastInsertId() : 0;
}

void CallBooking::insertIncomingRow(const CallRecord &call)
{
    auto &insert = m_db.cached(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, Soba, CO, Transfer, Broj, Trajanje, "
                                              "Ring) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Unlike in the Log row, Lokal and CO go in untrimmed, and Soba may cost a LokalSoba query.
    insert.bind(1, callDateTimeText(call.Datum, call.Vreme))
        .bind(2, call.Lokal)
        .bind(3, RoomForExtension(call.Lokal))
        .bind(4, call.CO)
        .bind(5, call.Transfer)
        .bind(6, call.BrojDolazni)
        .bind(7, call.Trajanje)
        .bind(8, call.Ring);
    insert.run();
    m_seen.insert(call.Lokal, true);
}

LogView CallBooking::WriteIncomingCall(const CallRecord &call)
{
    // With incoming calls switched off, nothing is written and the last-record line stays as it
    // was.
    if (!m_layout.switches().IncomingCalls)
        return LogView::Unchanged;
    const QString label = QStringLiteral("Function WriteIncomingCall ");
    QString broj = call.BrojDolazni;
    if (!m_settings.IncomingCallsMarker.isEmpty() && broj.contains(m_settings.IncomingCallsMarker))
        broj = afterMarker(broj, m_settings.IncomingCallsMarker);
    // When both markers are the same text and it occurs only once, the stripping above has already
    // removed it, so the number is kept.
    if (!m_settings.WithoutID.isEmpty() && broj.contains(m_settings.WithoutID) &&
        !m_layout.switches().IncomingCallsWithoutID)
        return LogView::Unchanged;

    CallRecord row = call;
    row.Vreme = TimeFromPBX(call.VremeText);
    row.BrojDolazni = broj;
    if (row.Lokal.isEmpty())
        row.Lokal = QStringLiteral("-");
    if (row.CO.isEmpty())
        row.CO = QStringLiteral("-");
    // A duration that is not whole is stored as zero with the layout's separators, for example
    // "00:00:00" when both separators are ':'.
    if (!call.TrajanjeWhole)
        row.Trajanje = QStringLiteral("00") + m_layout.layout().TimeSep1 + QStringLiteral("00") +
                       m_layout.layout().TimeSep2 + QStringLiteral("00");

    // The booking test uses the original line, so a call without one is shown struck and not
    // written.
    if (!Knjizenje(call.CO.trimmed()))
        return LogView::ShownStruck;
    try {
        insertIncomingRow(row);
    } catch (const db::DbError &e) {
        // An insert fault is reported, the answered-call cleanup still runs, and the result stays
        // Shown.
        ReportErrorLabel(label, e.code(), e.message());
    }
    if (m_settings.DeleteAnsweredCalls) {
        try {
            auto &find = m_db.cached(QStringLiteral(
                "SELECT ID FROM Incoming WHERE Broj = ? AND CO = ? AND Vreme = ? AND Datum = ? AND Lokal = ''"));
            // Looks for the unanswered row with the same caller, line and time on that day, stored
            // with an empty Lokal, and deletes only the first match. Datum is compared at
            // midnight.
            find.bind(1, broj).bind(2, call.CO).bind(3, row.Vreme).bind(4, callDateTimeText(call.Datum, QString()));
            if (find.next()) {
                const qint64 id = find.integer(0);
                find.reset();
                auto &del = m_db.cached(QStringLiteral("DELETE FROM Incoming WHERE ID = ?"));
                del.bind(1, id);
                del.run();
            }
        } catch (const db::DbError &e) {
            ReportErrorLabel(label, e.code(), e.message());
        }
    }
    return LogView::Shown;
}

bool CallBooking::internalCallListed(const QString &destination) const
{
    // Compared item by item: a plain text search would also find "20" or
    // "1" inside "201,205".
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // For example, "201, 205;300" yields the items 201, 205 and 300.
    const QStringList items = m_settings.InternalCalls.split(separators, Qt::SkipEmptyParts);
    return items.contains(destination);
}

LogView CallBooking::UpisiInterniPoziv(const CallRecord &call)
{
    // With internal calls switched off nothing is written, yet the result is Shown.
    if (!m_layout.switches().InterniPozivi)
        return LogView::Shown;
    const QString time = TimeFromPBX(call.VremeText);
    QString destination = call.Broj;
    if (!m_settings.InternalCallsMarker.isEmpty() && destination.contains(m_settings.InternalCallsMarker))
        destination = afterMarker(destination, m_settings.InternalCallsMarker);
    // Unless every extension is logged, only destinations in the InternalCalls list are written.
    if (!m_layout.switches().InterniPoziviSviLokali && !internalCallListed(destination))
        return LogView::Unchanged;
    try {
        const QString &lokal = call.Lokal;
        const QString &trajanje = call.Trajanje;
        const QString soba = RoomForExtension(lokal);
        const QString destSoba = RoomForExtension(destination);
        auto &insert = m_db.cached(QStringLiteral("INSERT INTO InternalCall (Datum, Lokal, Soba, Destination, "
                                                  "DestSoba, Trajanje) VALUES (?, ?, ?, ?, ?, ?)"));
        insert.bind(1, callDateTimeText(call.Datum, time))
            .bind(2, lokal)
            .bind(3, soba)
            .bind(4, destination)
            .bind(5, destSoba)
            .bind(6, trajanje);
        insert.run();
        m_seen.insert(lokal, true);
        m_seen.insert(destination, true);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral(" Function UpisiInterniPoziv "), e.code(), e.message());
    }
    return LogView::Shown;
}

bool CallBooking::extensionSeen(const QString &ext)
{
    const auto cached = m_seen.constFind(ext);
    // A cached answer, whether found or not, holds for the rest of the pass.
    if (cached != m_seen.constEnd())
        return *cached;
    auto seen = [&](const QString &sql, int params) {
        auto &q = m_db.cached(sql);
        for (int i = 1; i <= params; ++i)
            q.bind(i, ext);
        const bool found = q.next();
        q.reset();
        return found;
    };
    // The tables are tried in order and the first hit stops the search, and InternalCall matches
    // the extension as either caller or destination. No DbError is caught here.
    const bool found =
        seen(QStringLiteral("SELECT Lokal FROM Log WHERE Lokal = ? LIMIT 1"), 1) ||
        seen(QStringLiteral("SELECT Lokal FROM Incoming WHERE Lokal = ? LIMIT 1"), 1) ||
        seen(QStringLiteral("SELECT Lokal FROM InternalCall WHERE Lokal = ? OR Destination = ? LIMIT 1"), 2);
    m_seen.insert(ext, found);
    return found;
}

int CallBooking::porukaWidth()
{
    // A value of -1 means not read yet. Any other result is kept for the object's lifetime, since
    // setSettings does not clear it.
    if (m_porukaWidth < 0)
        m_porukaWidth = m_db.declaredWidth(QStringLiteral("PorukeSaCentrale"), QStringLiteral("Poruka"));
    return m_porukaWidth;
}

LogView CallBooking::UpisiPorukuSaCentrale(const CallRecord &call)
{
    if (!m_settings.PorukeSacentrale)
        return LogView::Unchanged;
    const QString label = QStringLiteral(" Function UpisiPorukuSaCentrale ");
    const QString &record = call.Line;
    QString ext = call.Lokal;
    int start = call.Vreme2;
    try {
        // A known extension moves the message start to Lokal2. An unknown extension, or one whose
        // lookup fails, is dropped, and the message starts at Vreme2.
        if (!ext.isEmpty() && extensionSeen(ext))
            start = call.Lokal2;
        else
            ext.clear();
    } catch (const db::DbError &e) {
        ext.clear();
        ReportErrorLabel(label, e.code(), e.message());
    }
    // The time is read only when the record reaches Vreme2.
    const QString vreme = record.size() >= call.Vreme2 ? TimeFromPBX(call.VremeText) : QString();
    QString text;
    // Example: a 10-character record with start 9 gives an empty message, since the record needs
    // at least start + 2 characters.
    if (record.size() > start + 1)
        text = record.mid(start).trimmed();
    const int width = porukaWidth();
    // The message is clipped to the column's declared width when that width is known.
    if (width > 0)
        text = text.left(width);
    try {
        auto &insert = m_db.cached(
            QStringLiteral("INSERT INTO PorukeSaCentrale (Vreme, Datum, Lokal, Poruka) VALUES (?, ?, ?, ?)"));
        insert.bind(1, vreme).bind(2, callDateTimeText(call.Datum, QString())).bind(3, ext).bind(4, text);
        insert.run();
    } catch (const db::DbError &e) {
        ReportErrorLabel(label, e.code(), e.message());
    }
    return LogView::Shown;
}

void CallBooking::WriteIgnored(const QString &record)
{
    // The header gets an extra CR LF, so a new file starts with the header and a blank line.
    appendEntry(QStringLiteral("Ignorisani.txt"),
                MessageOr(31, QStringLiteral("Primljeni podaci sa Telefonske centrale koji nisu obradjeni")) +
                    QString::fromLatin1(kEol),
                record);
}

namespace {

bool writeUnknownNumbers(const QByteArray &lines)
{
    const QString header = MessageOr(45, QStringLiteral("Birani Broj")) + u'\t' +
                           MessageOr(34, QStringLiteral("Trajanje")) + u'\t' + MessageOr(35, QStringLiteral("Datum"));
    return AppendLogEntry(QStringLiteral("Nepoznati.txt"), header.toUtf8() + kEol, lines);
}

} // namespace

void CallBooking::beginPass()
{
    m_passOpen = true;
    // The day is fixed when the pass begins, so every line of one pass shows the same date.
    m_passDayText = shortDate(QDate::currentDate());
}

bool CallBooking::WriteUnknownNumber(const QString &number, const QString &duration)
{
    const QString day = m_passOpen ? m_passDayText : shortDate(QDate::currentDate());
    const QByteArray line = (number + u'\t' + duration + u'\t' + day).toUtf8() + kEol;
    // Within a pass the line is only buffered, and true is reported before anything is written.
    if (m_passOpen) {
        m_unknownLines += line;
        return true;
    }
    return writeUnknownNumbers(line);
}

void CallBooking::endPass(bool stored)
{
    if (!m_passOpen)
        return;
    m_passOpen = false;
    // A stored pass writes its buffer in one append, and either way the buffer is emptied.
    if (stored && !m_unknownLines.isEmpty())
        writeUnknownNumbers(m_unknownLines);
    m_unknownLines.clear();
}

QString CallBooking::RoomForExtension(const QString &extension)
{
    const auto known = m_rooms.constFind(extension);
    if (known != m_rooms.constEnd())
        return *known;
    try {
        auto &q = m_db.cached(QStringLiteral("SELECT Room FROM LokalSoba WHERE Ext = ?"));
        q.bind(1, extension);
        // A missing row or a null Room gives the extension itself, which is cached like a real
        // room.
        QString room = extension;
        if (q.next() && !q.isNull(0))
            room = q.text(0);
        q.reset();
        m_rooms.insert(extension, room);
        return room;
    } catch (const db::DbError &) {
        // On a fault the extension is returned without a report and is not cached, so the next
        // call queries again.
        return extension;
    }
}

QString CallBooking::LineNumberFor(const QString &line)
{
    try {
        // Not cached, so each call queries Direktne.
        auto &q = m_db.cached(QStringLiteral("SELECT Broj FROM Direktne WHERE Linija = ?"));
        q.bind(1, line);
        QString number;
        if (q.next() && !q.isNull(0))
            number = q.text(0);
        q.reset();
        // An absent row or a null Broj gives an empty string.
        return number;
    } catch (const db::DbError &e) {
        UpisiGresku(QStringLiteral("Function LineNumberFor "), QString::number(e.code()) + e.message());
        return QString();
    }
}

LineParams CallBooking::lineParams(const QString &co, Money defaultImpulsePrice, Money &startFee) const
{
    LineParams line;
    line.lineCode = co;
    line.impulsePrice = defaultImpulsePrice;
    // The start fee is reset first, so a blank or unbooked line leaves it at zero.
    startFee = Money();
    if (co.isEmpty())
        return line;
    if (const BookedLine *b = bookedLine(co)) {
        line.impulsePrice = b->CenaImp;
        // The mode is the first character of Tarifiranje, or "0" when empty, and a null package
        // counts as 0.
        line.mode = b->Tarifiranje.isEmpty() ? QStringLiteral("0") : b->Tarifiranje.left(1);
        startFee = b->Start;
        line.secondsIgnore = b->secondsIgnore;
        line.package = b->TarifniPaket.value_or(0);
    }
    return line;
}

} // namespace velmora
