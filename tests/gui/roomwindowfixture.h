#pragma once

// The set-up shared by the tests of the room windows: a temporary
// application folder with its settings file, a real encrypted call
// database with the shipped report templates beside it, and calls booked
// to rooms.

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "gui/desk/framestamparacuna.h"

#include <QtTest>

#include <memory>

namespace velmora::test {

class RoomWindowFixture
{
protected:
    static inline const QString Key = QStringLiteral("kljuc");

    std::unique_ptr<test::TestSite> m_home;
    db::Connection m_conn;

    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }

    // `templates` false leaves the folder without report templates.
    bool openRooms(bool templates = true)
    {
        m_home = std::make_unique<test::TestSite>();
        if (!m_home->isValid())
            return false;
        m_home->run().ShowErrorBoxes = false;
        if (templates && !reports::installDefaultTemplates(m_home->folder(), m_home->folder()).failed.isEmpty())
            return false;
        return db::createDatabase(dbPath(), Key) && m_conn.open(dbPath(), Key) == db::OpenError::None;
    }
    void closeRooms()
    {
        m_conn.close();
        m_home.reset();
    }

    // A call of extension 201 booked to the room on the line.
    void call(const QString &room, const QString &number, double price, bool paid = false,
              const QString &line = QStringLiteral("01"))
    {
        m_conn
            .prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Cena, Impuls, naplaceno) "
                                    "VALUES ('2024-03-20 10:00:00', '201', ?, ?, ?, '00:01:00', ?, '1', ?)"))
            .bind(1, room)
            .bind(2, line)
            .bind(3, number)
            .bind(4, Money::fromDouble(price))
            .bindBool(5, paid)
            .run();
    }
    // The numbers of the calls that meet the condition, in booking order.
    QStringList numbers(const char *where)
    {
        QStringList out;
        auto q = m_conn.prepare(QStringLiteral("SELECT Broj FROM Log WHERE %1 ORDER BY ID").arg(QLatin1String(where)));
        while (q.next())
            out << q.text(0);
        return out;
    }
    // Bills and statements written to the PDF file.
    BillFrameOptions billOptions(const QString &pdf = QString())
    {
        BillFrameOptions o;
        o.databasePath = dbPath();
        o.key = Key;
        o.templateFolder = m_home->folder();
        o.applicationFolder = m_home->folder();
        o.destination = reports::ReportDestination::Pdf;
        o.pdfFile = pdf;
        return o;
    }
};

} // namespace velmora::test
