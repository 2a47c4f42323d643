/*
 * Builds a scratch call-recording setup for the pipeline tests on top of the database folder
 * fixture. SetUp writes the column positions of the printout into the settings group Centrala and
 * seeds the tariff tables. The driver is created on first use from those settings and the open
 * database. panasonicLine lays text out in the same columns, so the configured positions cut a fed
 * line back into its fields. Each lblLogChanged the pipeline emits after the connection is stored
 * in m_shown and counted in m_shownCount.
 */
#pragma once

// A scratch installation for the record pipeline tests: application folder,
// settings file and an encrypted call database with a small tariff set, all
// in a temporary folder.

#include "core/records/parametri.h"
#include "core/records/recorddriver.h"
#include "core/records/recordlayout.h"
#include "dbtestsupport.h"

#include <memory>

namespace velmora::testing {

// One line in the column layout of the Panasonic "Pattern A" printout.
inline QString panasonicLine(const QString &date, const QString &time, const QString &ext, const QString &co,
                             const QString &dial, const QString &ring, const QString &duration,
                             const QString &acc = QString(), const QString &cd = QString())
{
    return date.leftJustified(8) + u' ' + time.leftJustified(7) + u' ' + ext.rightJustified(5) + u' ' +
           co.leftJustified(2) + u' ' + dial.leftJustified(25) + u' ' + ring.rightJustified(4) + u' ' +
           duration.leftJustified(8) + u' ' + acc.leftJustified(10) + u' ' + cd.leftJustified(3);
}

class PipelineTest : public velmora::test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // Stops when the base setup failed fatally, so nothing is written into a fixture that is
        // not ready.
        if (HasFatalFailure())
            return;

        // Panasonic "Pattern A" columns.
        set(QStringLiteral("Centrala"), QStringLiteral("Datum1"), QStringLiteral("1"));
        set(QStringLiteral("Centrala"), QStringLiteral("Datum2"), QStringLiteral("8"));
        set(QStringLiteral("Centrala"), QStringLiteral("Vreme1"), QStringLiteral("10"));
        set(QStringLiteral("Centrala"), QStringLiteral("Vreme2"), QStringLiteral("16"));
        set(QStringLiteral("Centrala"), QStringLiteral("Lokal1"), QStringLiteral("18"));
        set(QStringLiteral("Centrala"), QStringLiteral("Lokal2"), QStringLiteral("22"));
        set(QStringLiteral("Centrala"), QStringLiteral("CO1"), QStringLiteral("24"));
        set(QStringLiteral("Centrala"), QStringLiteral("CO2"), QStringLiteral("25"));
        set(QStringLiteral("Centrala"), QStringLiteral("Broj1"), QStringLiteral("27"));
        set(QStringLiteral("Centrala"), QStringLiteral("Broj2"), QStringLiteral("51"));
        set(QStringLiteral("Centrala"), QStringLiteral("Ring1"), QStringLiteral("53"));
        set(QStringLiteral("Centrala"), QStringLiteral("Ring2"), QStringLiteral("56"));
        set(QStringLiteral("Centrala"), QStringLiteral("Trajanje1"), QStringLiteral("58"));
        set(QStringLiteral("Centrala"), QStringLiteral("Trajanje2"), QStringLiteral("65"));
        set(QStringLiteral("Centrala"), QStringLiteral("AccCode1"), QStringLiteral("67"));
        set(QStringLiteral("Centrala"), QStringLiteral("AccCode2"), QStringLiteral("76"));
        set(QStringLiteral("Centrala"), QStringLiteral("Transfer1"), QStringLiteral("78"));
        set(QStringLiteral("Centrala"), QStringLiteral("Transfer2"), QStringLiteral("80"));
        set(QStringLiteral("Centrala"), QStringLiteral("Impuls1"), QStringLiteral("0"));
        set(QStringLiteral("Centrala"), QStringLiteral("Impuls2"), QStringLiteral("0"));

        // Tariffs: default zone 60 s, zone Z1 30 s for the prefixes 011 and 12.
        exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)"));
        exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'Beograd', 'Z1')"));
        exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('12', 'Test', 'Z1')"));
        // Line 01: 1.00 a pulse, 0.50 added to every call.
        exec(
            QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 5000)"));
    }

    // Order matters: tearing the base down first would leave a live driver over a database the
    // base has already closed.
    void TearDown() override
    {
        // The driver still holds the database.
        m_driver.reset();
        DatabaseFolderTest::TearDown();
    }

    void exec(const QString &sql) { m_db.exec(sql); }

    qint64 count(const QString &table)
    {
        auto q = m_db.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
        // Returns the table's row count, or -1 when the query yields no row.
        return q.next() ? q.integer(0) : -1;
    }

    // Starts the headless driver with the settings written so far.
    RecordDriver &driver()
    {
        // The driver is created once; later calls return the same one, so settings written after
        // this point never reach its constructor.
        if (!m_driver) {
            m_driver = std::make_unique<RecordDriver>(site(), m_db);
            m_driver->start();
            // The connection is made after start, so a lblLogChanged emitted during start itself
            // is not recorded. Each later signal overwrites m_shown and increments m_shownCount.
            QObject::connect(&m_driver->pipeline(), &RecordPipeline::lblLogChanged, [this](const LblLogState &s) {
                m_shown = s;
                ++m_shownCount;
            });
        }
        return *m_driver;
    }

    // Each of these goes through driver(), so whichever is used first also creates and starts the
    // driver.
    void feed(const QString &text) { driver().feed(text); }
    RecordBuffer &received() { return driver().received(); }
    RecordLayoutState &layoutState() { return driver().layoutState(); }

    std::unique_ptr<RecordDriver> m_driver;
    // The last log state the pipeline reported; it stays default-constructed until the first
    // signal.
    LblLogState m_shown;
    // Counts the signals, so a test can tell a repeat of the same state from no signal at all.
    int m_shownCount = 0;
};

} // namespace velmora::testing
