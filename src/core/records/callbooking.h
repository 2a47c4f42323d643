#pragma once

#include "core/foundation/money.h"
#include "core/records/callrecord.h"
#include "core/tariff/pricing.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class RecordLayoutState;

namespace db {
class Connection;
}

// One booked outside line of Direktne (a row of BookedLines).
struct BookedLine
{
    QString Linija;
    bool pulses = false; // settings "Centrala" / "1" + line
    bool booked = true;  // settings "Centrala" / "2" + line
    Money CenaImp;
    QString Tarifiranje = QStringLiteral("0");
    std::optional<int> TarifniPaket;
    Money Start; // StartFee
    int secondsIgnore = 0;
};

// What a writer did to the main window's last-record line.
enum class LogView {
    Unchanged,
    Shown,
    ShownStruck,
};

// Settings the writers read; one snapshot per pass of the pipeline so that a
// pass of thousands of records reads the settings file once.
struct BookingSettings
{
    QString IncomingCallsMarker = QStringLiteral("<I>");
    QString WithoutID = QStringLiteral("<I>");
    QString InternalCallsMarker = QStringLiteral("EXT");
    bool PorukeSacentrale = false;
    bool DeleteAnsweredCalls = false;
    QString InternalCalls; // "Run" / "InternalCalls"
    QString ExceptionLokal;
    QString ExceptionBroj;
    QString CenaImpulsa = QStringLiteral("1");
    QString CenaStartImpulsa = QStringLiteral("0");

    static BookingSettings load();
};

// Writes processed records where they belong (Log, Incoming, InternalCall,
// PorukeSaCentrale, "Ignorisani.txt", "Nepoznati.txt") and keeps the
// in-memory outside-line tables BookedLines / KnownLines in step with
// Direktne.  Every value reaches the database as a bound parameter.
class CallBooking final
{
public:
    CallBooking(db::Connection &db, const RecordLayoutState &layout);
    CallBooking(const CallBooking &) = delete;
    CallBooking &operator=(const CallBooking &) = delete;

    db::Connection &connection() { return m_db; }

    // Takes the settings snapshot of a pass; also forgets which extensions
    // were seen and their rooms, so every pass asks the database afresh.
    void setSettings(const BookingSettings &settings)
    {
        m_settings = settings;
        m_seen.clear();
        m_rooms.clear();
    }
    const BookingSettings &bookingSettings() const { return m_settings; }

    // Registers a line seen for the first time and reloads both line tables;
    // an empty line only reloads.  False on a fault (logged).
    bool COInArray(const QString &line = QString());
    bool Knjizenje(const QString &co);
    bool TarifniSignal(const QString &co) const;
    bool Except(const QString &lokal, const QString &broj) const;
    // The BookedLines row of a line, or null.
    const BookedLine *bookedLine(const QString &co) const;
    // Pricing parameters of an outside line: its pulse price, tariff mode,
    // ignored seconds and package, with the line's start fee; a line not in
    // the table is priced with defaultImpulsePrice and no start fee.
    LineParams lineParams(const QString &co, Money defaultImpulsePrice, Money &startFee) const;
    const QList<BookedLine> &BookedLines() const { return m_booked; }
    const QStringList &KnownLines() const { return m_known; }
    // Defined size of Direktne.Linija (10 until the tables were first read).
    int lineNameWidth() const { return m_lineNameWidth; }

    // Inserts the Log row of a priced call (its Cena, Impuls and Soba set,
    // Vreme read); returns its identity (0 unless needId: asking for it
    // waits for the server).  Throws db::DbError.
    qint64 insertLogRow(const CallRecord &call, bool govornica, const QString &tarifaVrsta, bool needId = true);
    // Inserts the Incoming row of a call as it stands (Vreme read; Broj
    // from BrojDolazni).  Throws db::DbError.
    void insertIncomingRow(const CallRecord &call);

    // The writers of line records: each takes the record with its Datum.
    LogView WriteIncomingCall(const CallRecord &call);
    LogView UpisiInterniPoziv(const CallRecord &call);
    LogView UpisiPorukuSaCentrale(const CallRecord &call);
    void WriteIgnored(const QString &record);
    // Returns true when the entry was written (the menu entry "Nepoznati
    // Brojevi" is then to be made visible).
    bool WriteUnknownNumber(const QString &number, const QString &duration);
    // While a pass is open, the lines of unknown numbers wait in memory and
    // go to their file in one write once the pass is stored; a pass that is
    // undone writes none (its records come again in the next pass).
    void beginPass();
    void endPass(bool stored);

    QString RoomForExtension(const QString &extension);
    QString LineNumberFor(const QString &line);

private:
    bool extensionSeen(const QString &ext);
    bool internalCallListed(const QString &destination) const;
    int porukaWidth();

    db::Connection &m_db;
    const RecordLayoutState &m_layout;
    BookingSettings m_settings;
    QList<BookedLine> m_booked;
    QStringList m_known;
    int m_lineNameWidth = 10;
    int m_porukaWidth = -1;
    // Extensions known to be (or not to be) in Log, Incoming or InternalCall
    // during this pass: the lookup scans those tables.
    QHash<QString, bool> m_seen;
    // The room of each extension met in this pass: a pass lasts a quarter
    // of a second at most, and an edit of LokalSoba counts from the next.
    QHash<QString, QString> m_rooms;
    QString m_passDayText; // today's date as the unknown numbers' lines show it, once per pass
    bool m_passOpen = false;
    QByteArray m_unknownLines; // of the open pass
};

// Stored form of a call's date and time of day ("hh:mm" or "hh:mm:ss").
QString callDateTimeText(const QDate &date, const QString &time);

} // namespace velmora
