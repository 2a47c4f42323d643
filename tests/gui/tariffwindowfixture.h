#pragma once

// The set-up shared by the tests of the lines, calendar and periods windows:
// a temporary application folder with its settings file, a real encrypted
// call database, the messages shown, and a fixed-network call priced
// through the program's pricing.

#include "../core/support/testsite.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/tariff/pricing.h"
#include "core/tariff/trafficperiods.h"

#include <QtTest>

#include <memory>

namespace velmora::test {

class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

class TariffWindowFixture
{
protected:
    std::unique_ptr<test::TestSite> m_home;
    RecordingSink m_sink;
    db::Connection m_db;

    bool open()
    {
        m_home = std::make_unique<test::TestSite>();
        if (!m_home->isValid())
            return false;
        m_home->run().ShowErrorBoxes = false;
        m_sink.messages.clear();
        setErrorSink(&m_sink);
        const QString path = AppFolder::file(QStringLiteral("telefon.mdb"));
        return db::createDatabase(path, db::CallDatabase::DefaultPassword) &&
               m_db.open(path, db::CallDatabase::DefaultPassword) == db::OpenError::None;
    }
    void close()
    {
        setErrorSink(nullptr);
        m_db.close();
        m_home.reset();
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        db::Statement st = m_db.prepare(sql);
        st.bindAll(values);
        st.run();
    }
    qint64 count(const QString &sql)
    {
        db::Statement st = m_db.prepare(sql);
        return st.next() ? st.integer(0) : -1;
    }

    // A mobile destination with its own off-peak interval: 60 s per impulse
    // at peak, 120 s off-peak.
    void addOffPeakTariff()
    {
        exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, "
                            "SecPoImpSlabSaobracaj) VALUES ('M', 'Mobilni', 60, 1, 0, 120)"));
        exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('064', '@Mobilni', 'M')"));
    }
    // Impulses of a five-minute call to the mobile destination that started
    // at `time` on `date`, with the periods the program holds now.
    float impulses(const QDate &date, const QString &time)
    {
        PricingInputs in = PricingInputs::fromSite(m_home->site(), u':', u'\'');
        in.vremePocetak = true;
        return CenaRazgovora(m_db, in, LineParams(), QStringLiteral("0641234567"), QStringLiteral("00:05'00"), time,
                             date, false)
            .impulses;
    }
};

} // namespace velmora::test
