// The journal of received text: attached at start-up before the input
// opens, so that text booked by no one before a crash is booked now, and
// drained by a last pass before the database closes.
#include "application.h"

#include "core/db/journalposition.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace velmora {

QString Application::receiveJournalPath() const
{
    return m_site.file(QStringLiteral("Primljeno.jnl"));
}

void Application::attachReceiveJournal()
{
    db::Connection &conn = m_db.main();
    if (!conn.isOpen())
        return;
    runStep([&] {
        // A file made by an earlier version lacks the position table.  A
        // step over a large call table takes minutes, once after an upgrade
        // of the program: the status line says so meanwhile.
        if (conn.schemaVersion() < db::SchemaVersion) {
            emit statusText(MessageOr(690, QStringLiteral("Baza podataka se jednom nadograđuje za ovu verziju, "
                                                          "sačekajte...")));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            db::createSchema(conn);
            emit statusText(m_banner);
        }
        const qsizetype pending = db::attachReceiveJournal(
            conn, m_received, receiveJournalPath(),
            QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(m_site.folder()), QSysInfo::machineHostName()));
        if (pending > 0)
            UpisiGresku(QStringLiteral("Prijem zapisa"),
                        QStringLiteral("Primljeni tekst koji pre prekida rada nije knjižen (%1 znakova) knjiži se sada")
                            .arg(pending));
    });
}

void Application::finishReceivedText()
{
    RecordBuffer &buffer = m_received;
    if (m_db.main().isOpen() && !m_processingStopped && !m_layout.flags().LayoutUnset &&
        !m_layout.layout().isYeastar()) {
        // Everything received and complete is booked before the database
        // closes; a pass is bounded in time, so run them until one books
        // nothing more.
        qsizetype before = 0;
        do {
            before = buffer.size();
            m_pipeline->ObradaRazgovora();
        } while (!buffer.isEmpty() && buffer.size() < before);
    }
    buffer.setPositionStore(nullptr);
    buffer.detachJournal();
}

} // namespace velmora
