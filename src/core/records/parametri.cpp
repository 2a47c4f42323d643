#include "parametri.h"

#include "datereaders.h"
#include "db/database.h"
#include "foundation/errors.h"
#include "foundation/keappini.h"
#include "foundation/logs.h"
#include "recordlayout.h"

#include <QDate>

#include <cmath>

namespace velmora {

namespace {

const QString kCentrala = QStringLiteral("Centrala");
const QString kStartup = QStringLiteral("Startup");

// A fault of one loading step: ends the loading there.
struct LoadFault
{
    int number;
    QString description;
};

// A column number of the layout is a byte; anything else in the file is a
// fault of its step rather than a silently wrong column.
int readByte(const QString &key, int defaultValue)
{
    const QString text = settings().GetIniValue(kCentrala, key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw LoadFault{13, QStringLiteral("Type mismatch: %1=%2").arg(key, text)};
    const long rounded = std::lround(v);
    if (rounded < 0 || rounded > 255)
        throw LoadFault{6, QStringLiteral("Overflow: %1=%2").arg(key, text)};
    return int(rounded);
}

void loadColumns(RecordLayout &l)
{
    l.Datum1 = readByte(QStringLiteral("Datum1"), 1);
    l.Datum2 = readByte(QStringLiteral("Datum2"), 8);
    l.Vreme1 = readByte(QStringLiteral("Vreme1"), 11);
    l.Vreme2 = readByte(QStringLiteral("Vreme2"), 17);
    l.CO1 = readByte(QStringLiteral("CO1"), 24);
    l.CO2 = readByte(QStringLiteral("CO2"), 25);
    l.Lokal1 = readByte(QStringLiteral("Lokal1"), 19);
    l.Lokal2 = readByte(QStringLiteral("Lokal2"), 21);
    l.Transfer1 = readByte(QStringLiteral("Transfer1"), 10);
    l.Transfer2 = readByte(QStringLiteral("Transfer2"), 10);
    l.Broj1 = readByte(QStringLiteral("Broj1"), 27);
    l.Broj2 = readByte(QStringLiteral("Broj2"), 41);
    l.BrojDolazni1 = readByte(QStringLiteral("BrojDolazni1"), l.Broj1);
    l.BrojDolazni2 = readByte(QStringLiteral("BrojDolazni2"), l.Broj2);
    l.Impuls1 = readByte(QStringLiteral("Impuls1"), 64);
    l.Impuls2 = readByte(QStringLiteral("Impuls2"), 64);
    l.Trajanje1 = readByte(QStringLiteral("Trajanje1"), 65);
    l.Trajanje2 = readByte(QStringLiteral("Trajanje2"), 73);
    l.Ring1 = readByte(QStringLiteral("Ring1"), 0);
    l.Ring2 = readByte(QStringLiteral("Ring2"), 0);
    l.AccCode1 = readByte(QStringLiteral("AccCode1"), 1);
    l.AccCode2 = readByte(QStringLiteral("AccCode2"), 1);
    l.OznakaPoziva1 = settings().GetIniValue(kCentrala, QStringLiteral("OznakaPoziva1"), QStringLiteral("1"));
    l.OznakaPoziva2 = settings().GetIniValue(kCentrala, QStringLiteral("OznakaPoziva2"), QStringLiteral("1"));
}

void loadTariffConstants(db::Connection *conn, ParametriResult &result)
{
    if (!conn || !conn->isOpen())
        throw LoadFault{3704, QStringLiteral("Baza podataka nije otvorena")};
    db::Statement q = conn->prepare(
        QStringLiteral("SELECT secpoimp, secpoimpslabsaobracaj FROM Tarif WHERE IDTAR = ?"));
    q.bind(1, QStringLiteral("G1"));
    if (!q.next()) {
        result.tariffMissing = true;
        ShowMessage(MessageOr(14, QStringLiteral("Ne postoje podaci o cenama razgovora")) + QStringLiteral("\r\n")
                    + MessageOr(15, QStringLiteral("Unesite pozivni znak u meniju About -> Setup")));
        emit layoutEvents().stopProcessingTimer();
        return;
    }
    TariffConstants &t = tariffConstants();
    t.SecPoImp = q.isNull(0) ? 0.0f : float(q.real(0));
    t.SecPoImpSlabSaobracaj = q.isNull(1) ? 0.0f : float(q.real(1));
}

void clampLokal(db::Connection *conn, RecordLayout &l)
{
    const int width = conn->declaredWidth(QStringLiteral("Log"), QStringLiteral("Lokal"));
    if (width > 0 && width < l.Lokal2 - l.Lokal1 + 1)
        l.Lokal2 = l.Lokal1 + width - 1;
}

void loadSwitches()
{
    HandlingSwitches &s = handlingSwitches();
    s.IncomingCalls = iniFlag(kStartup, QStringLiteral("IncomingCalls"), QStringLiteral("0"));
    s.IncomingCallsWithoutID =
        s.IncomingCalls && iniFlag(kStartup, QStringLiteral("IncomingCallsWithoutID"), QStringLiteral("0"));
    s.InterniPozivi = iniFlag(kStartup, QStringLiteral("InterniPozivi"), QStringLiteral("0"));
    s.InterniPoziviSviLokali =
        s.InterniPozivi && iniFlag(kStartup, QStringLiteral("InterniPoziviSviLokali"), QStringLiteral("0"));
}

} // namespace

ParametriResult Parametri(db::Connection *conn)
{
    ParametriResult result;
    RecordLayout &l = recordLayout();
    try {
        l.Model = settings().GetIniValue(kStartup, QStringLiteral("TelCentrala"), QStringLiteral("PANASONIC")).toUpper();

        if (settings().GetIniValue(kCentrala, QStringLiteral("Datum1"), QStringLiteral("@")) == QLatin1String("@")) {
            layoutFlags().LayoutUnset = true;
            emit layoutEvents().parametersMissingChanged(true);
        }

        loadColumns(l);

        // Exact comparison: "true" in other letter case is not "True".
        const QString pulses = settings().GetIniValue(kCentrala, QStringLiteral("16Khz"), QStringLiteral("False"));
        l.Pulses = pulses == QLatin1String("True")    ? PulseMode::True
                   : pulses == QLatin1String("Mixed") ? PulseMode::Mixed
                                                      : PulseMode::False;

        l.DateFormat = settings().GetIniValue(kCentrala, QStringLiteral("DateFormat"), QStringLiteral("MM/dd/yy"));
        l.DateSeparator = settings().GetIniValue(kCentrala, QStringLiteral("DateSeparator"), QStringLiteral("/"));

        if (l.isPhilips()) {
            QString pattern = l.DateFormat;
            for (const QChar c : {QChar(u'M'), QChar(u'd'), QChar(u'y')})
                pattern.replace(c, u'#');
            l.DatePattern = pattern;
            l.Datum1 = 0;
        }

        if (l.Datum1 == 0)
            l.CurrentDateText = formatPictureDate(QDate::currentDate(), l.DateFormat);

        loadTariffConstants(conn, result);
        clampLokal(conn, l);
        loadSwitches();
        layoutFlags().LayoutReloadPending = false;
        result.completed = true;
    } catch (const LoadFault &f) {
        ReportErrorLabel(QStringLiteral("Subroutine Parametri"), f.number, f.description);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Subroutine Parametri"), e.code(), e.message());
    }
    return result;
}

QStringList dateFormatList(const QString &separator)
{
    static const char *const pictures[] = {"MM/dd/yy",   "dd/MM/yy",   "yy/MM/dd",   "yy/dd/MM",
                                           "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "yyyy/dd/MM"};
    QStringList list;
    for (const char *p : pictures)
        list << QString::fromLatin1(p).replace(u'/', separator);
    return list;
}

QString pictureSeparator(const QString &format)
{
    for (const QChar c : format) {
        if (!QStringLiteral("MmYyDd").contains(c))
            return QString(c);
    }
    return QString();
}

} // namespace velmora
