// The incoming report's marks for print, on both engines: the calls of the
// filter with the report's note, and the call-back list (each caller's
// latest call of the period, only when that one was missed).
#include "reportdb.h"

#include "core/reports/incomingreport.h"

namespace velmora::test {
namespace {

class IncomingReportTest : public ReportDbTest
{
protected:
    void incoming(const char *when, const char *caller, const char *transfer, bool marked = false,
                  const char *extension = "201")
    {
        m_db.prepare(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, Soba, CO, Transfer, Broj, Trajanje, Stampa) "
                                    "VALUES (?, ?, '', '1', ?, ?, '00:00:10', ?)"))
            .bind(1, QString::fromLatin1(when))
            .bind(2, QString::fromLatin1(extension))
            .bind(3, QString::fromLatin1(transfer))
            .bind(4, QString::fromLatin1(caller))
            .bindBool(5, marked)
            .run();
    }
    // "caller time" of the marked calls, in time order.
    QStringList marked()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Broj, Datum FROM Incoming WHERE Stampa <> 0 ORDER BY Datum, ID"));
        while (q.next())
            out << q.text(0) + u' ' + q.text(1).mid(11);
        return out;
    }
    QString note()
    {
        auto q = m_db.prepare(QStringLiteral("SELECT Napomena FROM Vlasnik"));
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }
};

TEST_F(IncomingReportTest, CallBackListHasEachCallersLatestMissedCall)
{
    m_db.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QStringLiteral("Pozivi u radno vreme")).run();
    incoming("2026-03-02 10:00:00", "0111", "NA");       // called back later: answered
    incoming("2026-03-02 11:00:00", "0111", "201");
    incoming("2026-03-02 09:00:00", "0222", "201");
    incoming("2026-03-02 12:00:00", "0222", "NA");       // latest and missed
    incoming("2026-03-02 08:00:00", "0333", "NA");
    incoming("2026-03-02 13:00:00", "0333", "NA");       // only the latest of two
    incoming("2026-03-03 08:00:00", "0444", "NA");       // after the period
    incoming("2026-03-01 23:00:00", "0555", "201", true); // an earlier mark goes
    reports::markCallBackList(m_db, reports::ListPeriod::days(QDate(2026, 3, 2), QDate(2026, 3, 2)),
                              reports::MissedCallRule{});
    EXPECT_EQ(marked(), (QStringList{QStringLiteral("0222 12:00:00"), QStringLiteral("0333 13:00:00")}));
    EXPECT_EQ(note(), QString());
}

TEST_F(IncomingReportTest, PrintMarksTheFilterAndWritesTheNote)
{
    incoming("2026-03-02 10:00:00", "0111", "201");
    incoming("2026-03-02 11:00:00", "0222", "201", false, "202");
    incoming("2026-03-04 11:00:00", "0333", "201");
    incoming("2026-03-01 11:00:00", "0444", "201", true);
    reports::markIncomingForPrint(m_db, {{QStringLiteral("Incoming.Lokal"), QStringLiteral("201")}},
                                  reports::ListPeriod::days(QDate(2026, 3, 2), QDate(2026, 3, 3)), {},
                                  QStringLiteral("Pozivi van radnog vremena"));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("0111 10:00:00")});
    EXPECT_EQ(note(), QStringLiteral("Pozivi van radnog vremena"));
}

} // namespace
} // namespace velmora::test
