/*
 * Base fixture for the alarm tests. On top of DatabaseFolderTest's scratch database it fixes
 * m_now, writes Log rows with addCall and stores rules through RuleStore. It also builds engines
 * that read m_now as their only clock, so a test moves time by changing m_now and then reads
 * results with count.
 */
#pragma once

// A scratch call database with the alarm tables, Log rows written as the
// booking writes them, and a clock the test moves.

#include "dbtestsupport.h"

#include "core/alarms/alarmengine.h"
#include "core/alarms/alarmlog.h"
#include "core/alarms/alarmrule.h"
#include "core/db/database.h"

#include <QDateTime>

namespace velmora::test {

class AlarmTest : public DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        m_now = QDateTime(QDate(2026, 3, 2), QTime(10, 0)); // a Monday, inside the default working hours
    }

    struct LogRow
    {
        QString lokal = QStringLiteral("101");
        QString co = QStringLiteral("1");
        QString broj = QStringLiteral("0112345678");
        QString trajanje = QStringLiteral("00:01:00");
        double cena = 10;
        QDateTime datum = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        QString soba = QString();
        bool cabin = false;
    };

    qint64 addCall(const LogRow &row)
    {
        db::Statement q = m_db.prepare(
            QStringLiteral("INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, Broj, Trajanje, Govornica) "
                           "VALUES (?, '0', ?, ?, ?, ?, ?, ?, ?)"));
        q.bind(1, Money::fromDouble(row.cena));
        q.bind(2, row.datum);
        q.bind(3, row.lokal);
        // An empty soba stores the extension in Soba as well.
        q.bind(4, row.soba.isEmpty() ? row.lokal : row.soba);
        q.bind(5, row.co);
        q.bind(6, row.broj);
        q.bind(7, row.trajanje);
        q.bindBool(8, row.cabin);
        q.run();
        // Returns the new Log id that the engine's alarms record, as ZapisId shows.
        return m_db.lastInsertId();
    }

    qint64 addRule(alarms::AlarmRule rule)
    {
        QString problem;
        const qint64 id = alarms::RuleStore(m_db).save(rule, &problem);
        // The check is non-fatal: a refused rule prints its problem, returns 0 and lets the test
        // go on.
        EXPECT_NE(id, 0) << problem.toStdString();
        return id;
    }

    std::unique_ptr<alarms::AlarmEngine> makeEngine()
    {
        auto engine = std::make_unique<alarms::AlarmEngine>(m_db);
        // The lambda captures this, so the fixture must outlive the engine; the clock and
        // recipients are set before start().
        engine->setClock([this] { return m_now; });
        engine->setMailRecipients(QStringLiteral("desk@example.com"));
        engine->start();
        return engine;
    }

    void exec(const QString &sql) { m_db.exec(sql); }

    qint64 count(const QString &sql)
    {
        db::Statement q = m_db.prepare(sql);
        // First column of the first row, or -1 when the query returns no row.
        return q.next() ? q.integer(0) : -1;
    }

    QDateTime m_now;
};

} // namespace velmora::test
