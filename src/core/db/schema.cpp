#include "core/db/schema.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/errors.h"

#include <QFile>
#include <QFileInfo>

namespace velmora::db {

namespace {

struct TableDef
{
    const char *name;
    QString columns;
};

// Widths of the installed text columns follow the created tables: extension
// Text(5), room Text(6), duration Text(20), outside line Text(20).
QList<TableDef> tableDefs()
{
    const QString id = QStringLiteral("ID ") + Dialect::counterKey();
    const auto t = [](int w) { return Dialect::text(w); };
    const QString money = Dialect::money();
    const QString integer = Dialect::integer();
    const QString flag = Dialect::boolean() + QStringLiteral(" DEFAULT 0");
    const QString date = Dialect::dateTime();
    const QString real = Dialect::real();
    return {
        {"Log", QStringLiteral("%1, Cena %2, Impuls %3, Datum %4, Lokal %5, Soba %6, CO %7, Transfer %8, Broj %9, ")
                        .arg(id, money, t(10), date, t(5), t(6), t(20), t(5), t(30)) +
                    QStringLiteral("Trajanje %1, AccCode %2, Govornica %3, TarifaVrsta %4, SourceId %5, "
                                   "ZapisPoslat %3, naplaceno %3, naplata %6, smena %5, stampa %3")
                        .arg(t(20), t(10), flag, t(1), integer, date)},
        {"Incoming", QStringLiteral("%1, Datum %2, Lokal %3, Soba %4, CO %5, Transfer %6, Broj %7, Trajanje %8, "
                                    "Ring %9, ")
                             .arg(id, date, t(5), t(6), t(20), t(5), t(30), t(20), t(8)) +
                         QStringLiteral("Stampa %1, Vreme %2").arg(flag, t(10))},
        {"InternalCall", QStringLiteral("%1, Vreme %2, Datum %3, Lokal %4, Soba %5, Destination %4, DestSoba %5, "
                                        "Trajanje %6, Stampa %7")
                             .arg(id, t(10), date, t(5), t(6), t(20), flag)},
        {"PorukeSaCentrale", QStringLiteral("%1, Vreme %2, Datum %3, Lokal %4, Soba %5, Poruka %6, Stampa %7")
                                 .arg(id, t(10), date, t(5), t(6), t(80), flag)},
        {"Direktne", QStringLiteral("Linija %1, Broj %2, CenaImp %3, Start %3 DEFAULT 0, Tarifiranje %4 DEFAULT 0, "
                                    "FaktorCene %5 DEFAULT 1, TarifniPaket %4 DEFAULT 0, Seconds_Ignore %4 DEFAULT 0")
                         .arg(t(20), t(30), money, integer, real)},
        {"Tarif", QStringLiteral("IDTAR %1, naztar %2, SecPoImp %3, SlabSaobracaj %4, MinVreme %5 DEFAULT 0, "
                                 "SecPoImpSlabSaobracaj %3")
                      .arg(t(5), t(30), real, flag, integer)},
        {"Tarifiranje", QStringLiteral("IDRec %1, Pozivni %2, Naziv %3, OznakaTarife %4, StartPrice %5 DEFAULT 0")
                            .arg(Dialect::counterKey(), t(20), t(30), t(5), money)},
        {"Poziv", QStringLiteral("idpoz %1, nazpoz %2, idtar %3, Origin %2").arg(t(10), t(30), t(5))},
        {"PozivGateway", QStringLiteral("%1, Origin %2, IdPoz %3, NazPoz %2, VremeOd %4, VremeDo %4, Vikend %5, "
                                        "Cena %6, VremeSekund %4, MinVreme %4, Start %6, Pretplata %6, OznakaGrupe %4")
                             .arg(id, t(30), t(10), integer, flag, money)},
        {"Kalendar", QStringLiteral("%1, VremeOd %2, VremeDo %2, Vikend %3, RadniDan %3, Datum %4, Naziv %5")
                         .arg(id, integer, flag, date, t(30))},
        {"Praznici", QStringLiteral("%1, Datum %2, Naziv %3").arg(id, date, t(30))},
        {"Account", QStringLiteral("Account %1, Korisnik %2").arg(t(10), t(20))},
        {"Govornice", QStringLiteral("Lokal %1, CenaImp %2, CenaPrvogimpulsa %2").arg(t(5), money)},
        {"Temp", QStringLiteral("Lokal %1, Suma %2, Log %3, ZapisId %4").arg(t(5), money, t(255), integer)},
        {"LokalSoba", QStringLiteral("Ext %1, Room %2").arg(t(5), t(6))},
        // Wide enough for a password hash, should operators' passwords be hashed.
        {"users", QStringLiteral("username %1, password %2, vaznost %3").arg(t(20), t(128), integer)},
        {"Smena", QStringLiteral("brsmena %1, datum1 %2, datum2 %2, \"user\" %3, zakljucena %4, Lokal %5")
                      .arg(integer, date, t(20), flag, t(5))},
        {"Vlasnik", QStringLiteral("ime %1, Napomena %2").arg(t(50), Dialect::longText())},
        {"TableStampa", QStringLiteral("%1, Tekst1 %2, Tekst2 %2, Tekst3 %2, Tekst4 %2, Tekst5 %3, BrojInt1 %4, "
                                       "BrojInt2 %4, BrojReal1 %5, BrojReal2 %5, Tekst6 %3, Tekst7 %3, Tekst8 %3")
                            .arg(id, t(30), t(50), integer, Dialect::money())},
    };
}

const char *const IndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS Log_Soba_naplaceno ON Log (Soba, naplaceno)",
    "CREATE INDEX IF NOT EXISTS Log_smena ON Log (smena)",
    "CREATE INDEX IF NOT EXISTS Incoming_Datum ON Incoming (Datum)",
    "CREATE INDEX IF NOT EXISTS Kalendar_Datum ON Kalendar (Datum)",
    "CREATE INDEX IF NOT EXISTS Tarifiranje_Pozivni ON Tarifiranje (Pozivni)",
    "CREATE INDEX IF NOT EXISTS Direktne_Linija ON Direktne (Linija)",
    // Booking looks up whether an extension was seen before.
    "CREATE INDEX IF NOT EXISTS Log_Lokal ON Log (Lokal)",
    "CREATE INDEX IF NOT EXISTS Incoming_Lokal ON Incoming (Lokal)",
    "CREATE INDEX IF NOT EXISTS InternalCall_Lokal ON InternalCall (Lokal)",
    "CREATE INDEX IF NOT EXISTS InternalCall_Destination ON InternalCall (Destination)",
};

// A server counts the changes to the price lists, so a desk notices that
// another desk edited them (the file engine has its own counter).
void installChangeCounter(Connection &conn)
{
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS velmora_data_version (n INTEGER NOT NULL)"));
    Statement have = conn.prepare(QStringLiteral("SELECT count(*) FROM velmora_data_version"));
    if (have.next() && have.integer(0) == 0)
        conn.exec(QStringLiteral("INSERT INTO velmora_data_version (n) VALUES (1)"));
    conn.exec(QStringLiteral("CREATE OR REPLACE FUNCTION velmora_count_change() RETURNS trigger LANGUAGE plpgsql AS "
                             "$f$ BEGIN UPDATE velmora_data_version SET n = n + 1; RETURN NULL; END $f$"));
    for (const char *table : {"Direktne", "Tarif", "Tarifiranje", "Poziv", "PozivGateway", "Kalendar", "Praznici",
                              "Govornice", "LokalSoba", "Account"}) {
        conn.exec(QStringLiteral("CREATE OR REPLACE TRIGGER %1_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                 "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION velmora_count_change()")
                      .arg(QLatin1String(table)));
    }
}

// Schema step 1: every table of the call database, its indexes and the one
// organisation row.
void step1(Connection &conn)
{
    for (const TableDef &def : tableDefs()) {
        if (!conn.PostojiTabela(QString::fromLatin1(def.name)))
            conn.exec(createTableStatement(QString::fromLatin1(def.name)));
    }
    for (const QString &sql : indexStatements())
        conn.exec(sql);
    Statement owners = conn.prepare(QStringLiteral("SELECT count(*) FROM Vlasnik"));
    if (owners.next() && owners.integer(0) == 0)
        conn.prepare(QStringLiteral("INSERT INTO Vlasnik (ime) VALUES (?)")).bind(1, QStringLiteral("")).run();
}

// Schema step 2: where the journal of received text is booked up to.
void step2(Connection &conn)
{
    conn.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS PrijemniDnevnik (ID INTEGER PRIMARY KEY, Pozicija INTEGER NOT NULL)"));
}

// Schema step 3: what the call reports filter, sum, list and mark by.
// Each filter column leads with the date after it, so a filtered period is
// one index range in date order; the line index also holds the price, so a
// period's total over the registered lines never reads the calls.  The day
// of a calendar row is its first ten characters, whether it was stored with
// a time of day or without.
void step3(Connection &conn)
{
    const QString lokal = Dialect::trim(QStringLiteral("Lokal"));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_CO_Datum_Cena ON Log (CO, Datum, Cena)"));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Lokal_Datum ON Log ((%1), Datum)").arg(lokal));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_AccCode_Datum ON Log (AccCode, Datum)"));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_stampa ON Log (stampa) WHERE stampa <> 0"));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Kalendar_Dan ON Kalendar ((%1))")
                  .arg(Dialect::left(QStringLiteral("Datum"), 10)));
}

// Schema step 4: a booked position for each journal of received text, by
// the journal's identity, with where it stands in the journal file and the
// folder and host the journal lives in.
void step4(Connection &conn)
{
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS DnevniciPrijema (ID %1, Oznaka %2 NOT NULL, "
                             "Pozicija INTEGER NOT NULL, Pomak INTEGER, Mesto %3)")
                  .arg(Dialect::counterKey(), Dialect::text(32), Dialect::text(255)));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS DnevniciPrijema_Oznaka ON DnevniciPrijema (Oznaka)"));
}

// Schema step 5: alarm rules, the alarm log, the mail outbox of the alarms
// and the small state the rules keep between runs (how far the calls were
// looked at).
void step5(Connection &conn)
{
    const QString id = QStringLiteral("ID ") + Dialect::counterKey();
    const auto t = [](int w) { return Dialect::text(w); };
    const QString flag = Dialect::boolean() + QStringLiteral(" DEFAULT 0");
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AlarmPravila (%1, Naziv %2 NOT NULL, Vrsta %3 NOT NULL, "
                             "Iznos %4, Minuti %3, Broj %3, Prefiksi %5, Lokali %5, Linije %5, Opseg %3, "
                             "Stalno %6, Obavestenje %6, Posta %6, Zbirno %3, Aktivno %6)")
                  .arg(id, t(50), Dialect::integer(), Dialect::money(), t(255), flag));
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AlarmLog (%1, Vreme %2 NOT NULL, Pravilo %3, "
                             "NazivPravila %4, Vrsta %3, ZapisId %3, Lokal %5, Opis %6, Kljuc %7, "
                             "Potvrdio %8, Potvrdjeno %2)")
                  .arg(id, Dialect::dateTime(), Dialect::integer(), t(50), t(6), t(255), t(80), t(20)));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS AlarmLog_Pravilo_Kljuc ON AlarmLog (Pravilo, Kljuc)"));
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AlarmPosta (%1, Pravilo %2, Primaoci %3, Naslov %3, "
                             "Tekst %4, Napravljeno %5, SledeciPokusaj %5, Pokusaja %2 DEFAULT 0, Zbirno %6, "
                             "Poslato %5, Greska %3)")
                  .arg(id, Dialect::integer(), t(255), Dialect::longText(), Dialect::dateTime(), flag));
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS AlarmPosta_Poslato ON AlarmPosta (Poslato, SledeciPokusaj)"));
    conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS AlarmStanje (Naziv %1 NOT NULL, Vrednost %2)")
                  .arg(t(30), Dialect::integer()));
}

// Schema step 6: the seconds of each call's duration as a number beside
// its text, filled for the calls already booked, so a period sorted by
// duration compares numbers instead of taking every text apart.  Then the
// line index that period totals read is built anew: grown call by call, its
// pages lie scattered over the file between those of the calls and the
// other indexes, and a year read the first time waits on the disk for each
// of them.  Built in one pass after everything else, a period's part of it
// is one stretch of the file.  The old one goes only after that, so the new
// one does not take the old one's scattered pages.
void step6(Connection &conn)
{
    if (conn.NedostajeKolona(QStringLiteral("Log"), QStringLiteral("TrajanjeSek")))
        conn.exec(QStringLiteral("ALTER TABLE Log ADD COLUMN TrajanjeSek %1").arg(Dialect::integer()));
    const QString seconds = durationSecondsSql(QStringLiteral("Trajanje"));
    if (conn.engine() == Engine::PostgreSql) {
        // An update of every call would write a new version of each row
        // through every index of Log; the column's conversion to its own
        // type rewrites the table once and builds the indexes anew in bulk.
        conn.exec(QStringLiteral("ALTER TABLE Log ALTER COLUMN TrajanjeSek TYPE bigint USING "
                                 "CAST(COALESCE(TrajanjeSek, %1) AS bigint)")
                      .arg(seconds));
    } else {
        conn.exec(QStringLiteral("UPDATE Log SET TrajanjeSek = %1 WHERE TrajanjeSek IS NULL AND Trajanje IS NOT NULL")
                      .arg(seconds));
    }
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Linija_Datum_Cena ON Log (CO, Datum, Cena)"));
    conn.exec(QStringLiteral("DROP INDEX IF EXISTS Log_CO_Datum_Cena"));
}

// Schema step 7: the print marks leave the calls.  A mark was a column of
// Log, so every marking rewrote each call it changed, and on a server each
// such call went as a new row version through every index of Log (the
// partial index of the marks kept even that from being a light update).
// The marks of the last print move to LogStampa; the column stays for the
// files and copies that carry it, but nothing reads it any more.
// A period's calls sorted by duration, and the keys a marking gathers, are
// read from an index that holds all they need, so the calls themselves are
// not read: the date, line, duration and key of every call.
void step7(Connection &conn)
{
    if (!conn.PostojiTabela(QStringLiteral("LogStampa"))) {
        conn.exec(printMarksTableStatement());
        // What the report engine read as marked, found through the index of
        // the marks (its own condition stands first, so the file uses it).
        conn.exec(QStringLiteral("INSERT INTO LogStampa (ID) SELECT ID FROM Log WHERE stampa <> 0 AND stampa = 1"));
    }
    conn.exec(QStringLiteral("DROP INDEX IF EXISTS Log_stampa"));
    conn.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Datum_Trajanje ON Log (Datum, CO, TrajanjeSek, Trajanje, ID)"));
}

// Schema step 8: the date index and the line index go.  Every call booked
// is written into each index of Log; these two only repeat the first
// columns of the date-line-duration index and of the line-date-price index,
// which serve every search they served.
void step8(Connection &conn)
{
    conn.exec(QStringLiteral("DROP INDEX IF EXISTS Log_Datum"));
    conn.exec(QStringLiteral("DROP INDEX IF EXISTS Log_CO"));
}

} // namespace

QString printMarksTableStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS LogStampa (ID INTEGER PRIMARY KEY)");
}

QString durationSecondsSql(const QString &trajanje)
{
    return QStringLiteral("(%1 * 3600 + %2 * 60 + %3)")
        .arg(Dialect::val(Dialect::left(trajanje, 2)), Dialect::val(QStringLiteral("substr(%1, 4, 2)").arg(trajanje)),
             Dialect::val(QStringLiteral("substr(%1, 7, 2)").arg(trajanje)));
}

std::optional<qint64> durationSecondsOf(QStringView trajanje)
{
    const auto digit = [&](qsizetype at) {
        return at < trajanje.size() && trajanje[at] >= u'0' && trajanje[at] <= u'9' ? trajanje[at].unicode() - u'0' : -1;
    };
    // Two digits at `at`, or -1.
    const auto field = [&](qsizetype at) {
        const int tens = digit(at);
        const int ones = digit(at + 1);
        return tens < 0 || ones < 0 ? -1 : tens * 10 + ones;
    };
    const int hours = field(0);
    const int minutes = field(3);
    const int seconds = field(6);
    if (hours < 0 || minutes < 0 || seconds < 0)
        return std::nullopt;
    return qint64(hours) * 3600 + minutes * 60 + seconds;
}

QString createTableStatement(const QString &table)
{
    for (const TableDef &def : tableDefs()) {
        if (table.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(def.name), def.columns);
    }
    return QString();
}

QStringList indexStatements()
{
    QStringList statements;
    for (const char *sql : IndexStatements)
        statements << QString::fromLatin1(sql);
    return statements;
}

QStringList schemaTables()
{
    QStringList names;
    for (const TableDef &def : tableDefs())
        names << QString::fromLatin1(def.name);
    return names;
}

void createSchema(Connection &conn)
{
    using Step = void (*)(Connection &);
    static const Step steps[SchemaVersion] = {step1, step2, step3, step4, step5, step6, step7, step8};
    for (int version = conn.schemaVersion(); version < SchemaVersion; ++version) {
        Transaction transaction(conn);
        steps[version](conn);
        if (version + 1 == SchemaVersion && conn.engine() == Engine::PostgreSql)
            installChangeCounter(conn);
        conn.setSchemaVersion(version + 1);
        transaction.commit();
    }
}

bool createDatabase(const QString &path, const QString &key)
{
    if (isServerLocation(path)) {
        // A server database is made by its administrator; ours are the
        // tables, and only in an empty one: an existing database is never
        // written over.
        Connection conn;
        if (conn.open(path, key) != OpenError::None) {
            ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), 0, conn.lastErrorText());
            return false;
        }
        try {
            if (!conn.tables().isEmpty()) {
                ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), 0,
                            QStringLiteral("The database already holds tables"));
                return false;
            }
            createSchema(conn);
        } catch (const DbError &e) {
            ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), e.code(), e.message());
            return false;
        }
        return true;
    }
    if (QFileInfo::exists(path)) {
        ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), 0,
                    QStringLiteral("The file already exists: %1").arg(path));
        return false;
    }
    Connection conn;
    if (conn.open(path, key, true) != OpenError::None) {
        ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), 0, conn.lastErrorText());
        return false;
    }
    try {
        createSchema(conn);
    } catch (const DbError &e) {
        ReportError(QStringLiteral("Database"), QStringLiteral("createDatabase"), e.code(), e.message());
        conn.close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        return false;
    }
    return true;
}

} // namespace velmora::db
