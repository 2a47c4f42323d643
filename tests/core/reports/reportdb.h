/*
 * Gives each report test a fresh encrypted call database in a temporary site, created with the
 * program's own schema and opened on m_db before any helper runs. The helpers then write straight
 * into that connection: calls into Log, with their print marks, rows into TableStampa and the
 * owner and note into Vlasnik. Since the fixture's SetUp can stop on a fatal assertion, a derived
 * SetUp must check HasFatalFailure before adding rows. TearDown closes the connection, while the
 * temporary site outlives it because members are destroyed in reverse order.
 */
#pragma once

// A temporary folder with a real encrypted call database made by the
// program's own schema, and helpers that prepare rows the way a report
// window does (stampa marks, TableStampa, the note).

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/printmarks.h"
#include "core/foundation/site.h"

#include "core/foundation/money.h"
#include "enginesupport.h"
#include "testsite.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace velmora::test {

// The one key both creates and opens the file, and tests hand it to ReportData so the report reads
// the same database.
inline const QString ReportKey = QStringLiteral("k71-m");

// One Log row as addCall writes it; CO defaults to "1", Soba and AccCode to empty text.
struct CallRow
{
    QString datum; // "YYYY-MM-DD HH:MM:SS"
    QString lokal;
    QString broj;
    QString trajanje;
    qint64 cena; // ten-thousandths
    // When true, addCall also records the row through printmarks, not just in the stampa column.
    bool stampa;
    QString co = QStringLiteral("1");
    QString soba = QStringLiteral("");
    QString acccode = QStringLiteral("");
};

class ReportDbTest : public ::testing::Test
{
protected:
    // These ASSERTs stop only this SetUp, which is why derived fixtures check HasFatalFailure
    // before going on.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(db::createDatabase(dbPath(), ReportKey));
        ASSERT_EQ(m_db.open(dbPath(), ReportKey), db::OpenError::None);
    }
    void TearDown() override { m_db.close(); }

    QString path(const QString &name) const { return m_home.path(name); }
    QString dbPath() const { return location(path(QStringLiteral("telefon.mdb"))); }

    // Every call gets Impuls "2", so a report's impuls total is twice its number of marked calls.
    void addCall(const CallRow &c)
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Broj, Trajanje, Cena, stampa, CO, Soba, AccCode, "
                                    "Impuls) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bind(1, c.datum)
            .bind(2, c.lokal)
            .bind(3, c.broj)
            .bind(4, c.trajanje)
            .bind(5, Money::fromUnits(c.cena))
            .bindBool(6, c.stampa)
            .bind(7, c.co)
            .bind(8, c.soba)
            .bind(9, c.acccode)
            .bind(10, QStringLiteral("2"))
            .run();
        // lastInsertId must be read straight after the insert, before any other statement runs on
        // m_db.
        if (c.stampa)
            printmarks::markIds(m_db, {m_db.lastInsertId()});
    }

    // The UPDATE has no WHERE, so it changes every Vlasnik row and stores nothing if the table is
    // empty.
    void setNote(const QString &note, const QString &owner = QStringLiteral("Hotel Velmora"))
    {
        m_db.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?, ime = ?")).bind(1, note).bind(2, owner).run();
    }

    // brojReal1 is in ten-thousandths, like the prices: 1234567 is stored as 123.4567.
    void addStampaRow(const QString &tekst1, qint64 brojInt1, qint64 brojReal1)
    {
        m_db.prepare(QStringLiteral("INSERT INTO TableStampa (Tekst1, BrojInt1, BrojReal1) VALUES (?, ?, ?)"))
            .bind(1, tekst1)
            .bind(2, brojInt1)
            .bind(3, Money::fromUnits(brojReal1))
            .run();
    }

    // One marked row in each of the other call tables.
    void addOtherCalls()
    {
        m_db.exec(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, Broj, Trajanje, Ring, Stampa) VALUES "
                                 "('2024-03-01 10:00:00', '101', '0601234567', '00:01:10', '5', 1)"));
        m_db.exec(QStringLiteral("INSERT INTO InternalCall (Datum, Vreme, Lokal, Destination, Trajanje, Stampa) "
                                 "VALUES ('2024-03-01 11:00:00', '11:00', '101', '102', '00:00:30', 1)"));
        m_db.exec(QStringLiteral("INSERT INTO PorukeSaCentrale (Datum, Vreme, Lokal, Poruka, Stampa) VALUES "
                                 "('2024-03-01 12:00:00', '12:00', '101', 'Budjenje', 1)"));
    }

    // A failing ASSERT here leaves only this helper, so the caller has to check HasFatalFailure
    // itself.
    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        // An unreadable file and an empty one both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TestSite m_home;
    db::Connection m_db;
};

} // namespace velmora::test
