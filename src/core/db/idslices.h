#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmora::db {

// A slice of a long list of keys for one statement: its placeholders
// ("?, ?, ?") and the keys to bind to them, in order.
struct IdSlice
{
    QString places;
    QVariantList ids;
};

// SQLite of the oldest engines takes at most 999 parameters a statement,
// so a long list of keys goes in slices of 500.
inline QList<IdSlice> idSlices(const QList<qint64> &ids)
{
    constexpr qsizetype PerSlice = 500;
    QList<IdSlice> slices;
    for (qsizetype start = 0; start < ids.size(); start += PerSlice) {
        IdSlice slice;
        const qsizetype n = qMin(PerSlice, ids.size() - start);
        slice.places = QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
        for (qsizetype i = start; i < start + n; ++i)
            slice.ids.append(ids.at(i));
        slices.append(std::move(slice));
    }
    return slices;
}

} // namespace velmora::db
