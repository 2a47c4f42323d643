/*
 * Drives the record pipeline without a window. The constructor ties the pipeline to the driver's
 * own buffer and layout state. start() loads the layout, the booking settings and the cabins that
 * passes read. feed() appends text and repeats passes while they make progress.
 */
#include "recorddriver.h"

#include "core/db/database.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/textcodec.h"
#include "core/records/parametri.h"

#include <QFile>

namespace velmora {

// m_received and m_layout are declared before m_pipeline, so they already exist when the pipeline
// takes references to them.
RecordDriver::RecordDriver(const Site &site, db::Connection &db)
    : m_db(db), m_pipeline(std::make_unique<RecordPipeline>(site, db, m_received, m_layout))
{
}

RecordDriver::~RecordDriver() = default;

bool RecordDriver::start()
{
    // Parametri's result is not checked; faults are reported by Parametri itself.
    Parametri(&m_db, m_layout);
    m_pipeline->booking().setSettings(BookingSettings::load());
    const bool lines = m_pipeline->booking().COInArray();
    m_pipeline->loadCabins();
    m_pipeline->armDiagnosisFromSettings();
    return lines;
}

void RecordDriver::feed(const QString &text)
{
    RecordBuffer &buf = m_received;
    buf.append(text);
    // A pass books a bounded number of records; the driver runs passes
    // until the pipeline stops consuming, so everything fed is booked.
    qsizetype before = 0;
    do {
        before = buf.size();
        m_pipeline->ObradaRazgovora();
    } while (!buf.isEmpty() && buf.size() < before);
}

bool RecordDriver::feedFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Bytes that are not valid UTF-8 are read as Windows-1250.
    feed(isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1250(bytes));
    return true;
}

} // namespace velmora
