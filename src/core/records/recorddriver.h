#pragma once

#include "core/foundation/recordbuffer.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

#include <QString>

#include <memory>

namespace velmora {

namespace db {
class Connection;
}
class Site;

// Feeds exchange text to the record pipeline without any window: the
// headless mode of the application, the tests and the benchmarks.  Loads
// the layout, the outside-line tables and the cabins the way start-up does,
// then appends text to its receive buffer and runs passes until nothing
// more can be taken from it.  It owns the buffer and the layout state.
class RecordDriver final
{
public:
    RecordDriver(const Site &site, db::Connection &db);
    ~RecordDriver();
    RecordDriver(const RecordDriver &) = delete;
    RecordDriver &operator=(const RecordDriver &) = delete;

    // Start-up part of the record input: Parametri, COInArray, cabins,
    // diagnosis flag.  False when the outside-line tables failed to load.
    bool start();

    // Appends text to the receive buffer and runs passes until it is used up.
    void feed(const QString &text);
    // Feeds a file's text (UTF-8, else Windows-1250); false when unreadable.
    bool feedFile(const QString &path);

    RecordPipeline &pipeline() { return *m_pipeline; }
    CallBooking &booking() { return m_pipeline->booking(); }
    RecordBuffer &received() { return m_received; }
    RecordLayoutState &layoutState() { return m_layout; }

private:
    db::Connection &m_db;
    RecordBuffer m_received;
    RecordLayoutState m_layout;
    std::unique_ptr<RecordPipeline> m_pipeline;
};

} // namespace velmora
