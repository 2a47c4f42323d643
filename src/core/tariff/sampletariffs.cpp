/*
 * Loads a tariff set from a semicolon-separated text file. Each non-comment line starts with its
 * kind, "zone", "prefix" or "package", and is inserted into Tarif, Tarifiranje or PozivGateway.
 * The helpers number, amount and flag turn fields into bound values and throw BadLine on a
 * malformed field. A BadLine, like a database error, ends the load before the commit and returns
 * -1. Only after a commit is the tariff cache invalidated, so pricing rereads the rows.
 */
#include "sampletariffs.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/tariff/tariffcache.h"

#include <QFile>
#include <QStringList>

namespace velmora {

namespace {

// Carries only the text; the line number is taken from lineNo where the exception is caught.
struct BadLine
{
    QString message;
};

// An empty field becomes NULL. Integer fields reject fractions, so "60.5" passes as a real field
// but throws as an integer field.
QVariant number(const QString &field, bool real)
{
    if (field.isEmpty())
        return QVariant();
    bool ok = false;
    const double v = field.toDouble(&ok);
    if (!ok || (!real && v != qint64(v)))
        throw BadLine{QStringLiteral("not a number: ") + field};
    return real ? QVariant(v) : QVariant(qint64(v));
}

// An empty field becomes NULL; anything Money::parse rejects throws.
QVariant amount(const QString &field)
{
    if (field.isEmpty())
        return QVariant();
    const std::optional<Money> m = Money::parse(field);
    if (!m)
        throw BadLine{QStringLiteral("not an amount: ") + field};
    return QVariant::fromValue(*m);
}

// Only exactly "0" or "1" pass; unlike number and amount, an empty field throws.
QVariant flag(const QString &field)
{
    if (field != u"0" && field != u"1")
        throw BadLine{QStringLiteral("not 0 or 1: ") + field};
    return QVariant(field == u"1");
}

} // namespace

int loadSampleTariffs(db::Connection &conn, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ReportErrorLabel(QStringLiteral("Function loadSampleTariffs"), 53, QStringLiteral("File not found: ") + path);
        return -1;
    }
    // lineNo counts every line, including blank and comment lines, so reported numbers match the
    // file.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    int lineNo = 0;
    int inserted = 0;
    try {
        db::Transaction tx(conn);
        db::Statement zone = conn.prepare(QStringLiteral(
            "INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, SecPoImpSlabSaobracaj, MinVreme) "
            "VALUES (?, ?, ?, ?, ?, ?)"));
        db::Statement prefix = conn.prepare(QStringLiteral(
            "INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES (?, ?, ?, ?)"));
        db::Statement package = conn.prepare(QStringLiteral(
            "INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
            "VremeSekund, MinVreme, Start) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QString &raw : lines) {
            ++lineNo;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            QStringList f = line.split(u';');
            for (QString &s : f)
                s = s.trimmed();
            // The kind is removed first, and the remaining field count must match exactly: 6 for
            // zone, 4 for prefix, 11 for package.
            const QString kind = f.takeFirst();
            db::Statement *st = nullptr;
            QVariantList values;
            if (kind == u"zone" && f.size() == 6) {
                st = &zone;
                values = {f[0], f[1], number(f[2], true), flag(f[3]), number(f[4], true), number(f[5], false)};
            } else if (kind == u"prefix" && f.size() == 4) {
                st = &prefix;
                // An empty start price is stored as a zero amount, not as NULL as amount() would
                // give.
                values = {f[0], f[1], f[2], f[3].isEmpty() ? QVariant::fromValue(Money()) : amount(f[3])};
            } else if (kind == u"package" && f.size() == 11) {
                st = &package;
                values = {f[0], number(f[1], false), f[2], f[3], number(f[4], false), number(f[5], false),
                          flag(f[6]), amount(f[7]), number(f[8], false), number(f[9], false), amount(f[10])};
            } else {
                throw BadLine{QStringLiteral("unknown line kind or wrong field count")};
            }
            // The three statements are reused for every line, so each is reset before new values
            // are bound.
            st->reset();
            st->bindAll(values);
            inserted += st->run();
        }
        // Reached only when every line succeeded; any throw skips the commit.
        tx.commit();
    } catch (const BadLine &bad) {
        ReportErrorLabel(QStringLiteral("Function loadSampleTariffs"), lineNo,
                         path + QStringLiteral(": ") + bad.message);
        return -1;
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function loadSampleTariffs"), e.code(), e.message());
        return -1;
    }
    // The cache is invalidated only after a successful commit; failed loads return before reaching
    // it.
    TariffCache::invalidate();
    return inserted;
}

} // namespace velmora
