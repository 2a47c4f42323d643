#pragma once

// Set-up shared by the benchmarks: a temporary application folder with the
// PANASONIC "Pattern A" column layout, the way an installation reads it.

#include "core/db/database.h"
#include "core/db/journalposition.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <utility>

namespace velmora::bench {

// "VmRSS" or "VmHWM" of this process, in MiB; -1 when unknown.
inline double memoryMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A site in `dir` (settings velmora.ini) with a Panasonic record layout.
inline void preparePanasonicFolder(std::optional<Site> &site, const QTemporaryDir &dir)
{
    site.emplace(QStringLiteral("velmora"), dir.path());
    site->editContext().ShowErrorBoxes = false;
    const std::pair<const char *, const char *> keys[] = {
        {"Datum1", "1"},    {"Datum2", "8"},     {"Vreme1", "10"},    {"Vreme2", "16"},    {"Lokal1", "18"},
        {"Lokal2", "22"},   {"CO1", "24"},       {"CO2", "25"},       {"Broj1", "27"},     {"Broj2", "51"},
        {"Ring1", "53"},    {"Ring2", "56"},     {"Trajanje1", "58"}, {"Trajanje2", "65"}, {"AccCode1", "67"},
        {"AccCode2", "76"}, {"Transfer1", "78"}, {"Transfer2", "80"}, {"Impuls1", "0"},    {"Impuls2", "0"},
    };
    for (const auto &[k, v] : keys)
        settings().SetIniValue(QStringLiteral("Centrala"), QString::fromLatin1(k), QString::fromLatin1(v));
}

// As the reading instance runs: received text journalled in the folder,
// its booked position stored with every pass.
inline void attachJournal(RecordBuffer &received, const QTemporaryDir &dir, db::Connection &conn)
{
    db::attachReceiveJournal(conn, received, dir.filePath(QStringLiteral("Primljeno.jnl")), dir.path());
}

inline void detachJournal(RecordBuffer &received)
{
    received.setPositionStore(nullptr);
    received.detachJournal();
}

} // namespace velmora::bench
