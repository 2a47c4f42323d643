/*
 * Prepares a demo folder and prints a summary of booked calls. initDemoFolder works step by step:
 * it makes the folder and returns 0 at once if telefon.mdb already exists. It then requires the
 * tariff file, makes a random key and writes the settings and default layout. It copies or
 * generates the test feed, creates and opens the database and loads the sample tariffs. Any
 * failing step prints one line and returns 1. printBookingSummary opens the configured database
 * and counts the rows of four tables plus the total price.
 */
#include "demofolder.h"

#include "core/acquisition/testfeedgenerator.h"
#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/records/calllog.h"
#include "core/records/layoutproposal.h"
#include "core/tariff/sampletariffs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace velmora {

namespace {

// The key is read from the settings on each call, so once initDemoFolder has written
// DatabasePassword this returns the new random key.
QString databaseKey()
{
    return db::CallDatabase::configuredPassword();
}

QString databasePath()
{
    return db::CallDatabase::configuredPath();
}

struct Setting
{
    const SettingKey &key;
    QString value;
};

// Generated calls of the last days that end about now, so that the calls
// generated while the demonstration runs follow on from them.
bool writeBacklog(const QString &path, int lines)
{
    // The probe only measures the span of lines generated from now. If its last call ends three
    // days ahead, secsTo is 259200 seconds and the written feed starts that far back, so with the
    // same seed its last call ends at about the present.
    constexpr quint32 seed = 20260105;
    const QDateTime now = QDateTime::currentDateTime();
    TestFeedGenerator probe(seed, now);
    probe.generate(lines);
    return TestFeedGenerator(seed, now.addSecs(-now.secsTo(probe.lastCallEnd()))).writeFile(path, lines);
}

} // namespace

int initDemoFolder(Site &site, const QString &tariffFile, const QString &feedFile, int feedLines, QTextStream &out)
{
    if (!site.createFolder()) {
        out << "Cannot create the folder " << site.folder() << "\n";
        return 1;
    }
    const QString dbPath = site.file(QStringLiteral("telefon.mdb"));
    // An existing database means the folder was prepared before, and nothing is rewritten.
    if (QFileInfo::exists(dbPath)) {
        out << "Demo folder already prepared: " << site.folder() << "\n";
        return 0;
    }
    if (!QFileInfo::exists(tariffFile)) {
        out << "Sample tariff file not found: " << tariffFile << "\n";
        return 1;
    }
    // A key of its own: the default one is known to everybody who has the
    // program.
    const QString key = db::CallDatabase::newRandomKey();
    if (key.isEmpty()) {
        out << "No random source for the database key\n";
        return 1;
    }
    const QString feedPath = site.file(QStringLiteral("LogCentralaTest.txt"));
    const QString one = QStringLiteral("1");
    // Column positions of the synthetic PANASONIC records.
    const Setting values[] = {
        {keys::startup::DatabaseLocation, dbPath},
        {keys::startup::DatabasePassword, key},
        {keys::startup::Server, one},
        {keys::startup::ServerSerialPort, one},
        {keys::startup::ReadPeriod, one},
        {keys::startup::ShowErrorBoxes, QStringLiteral("0")},
        {keys::startup::Hotel, QStringLiteral("0")},
        {keys::startup::Number, one},
        {keys::startup::ExchangeModel, exchangeModelName(ExchangeModel::Panasonic)},
        {keys::startup::IncomingCalls, one},
        {keys::startup::InternalCalls, one},
        {keys::startup::InternalCallsAllExtensions, one},
        {keys::startup::ExchangeMessages, one},
        {keys::run::TestFeed, one},
        {keys::run::TestFeedFromFile, one},
        {keys::run::TestFeedFile, feedPath},
        {keys::centrala::Datum1, one},
        {keys::centrala::Datum2, QStringLiteral("8")},
        {keys::centrala::Vreme1, QStringLiteral("10")},
        {keys::centrala::Vreme2, QStringLiteral("16")},
        {keys::centrala::Lokal1, QStringLiteral("19")},
        {keys::centrala::Lokal2, QStringLiteral("21")},
        {keys::centrala::CO1, QStringLiteral("24")},
        {keys::centrala::CO2, QStringLiteral("25")},
        {keys::centrala::Broj1, QStringLiteral("27")},
        {keys::centrala::Broj2, QStringLiteral("51")},
        {keys::centrala::Ring1, QStringLiteral("53")},
        {keys::centrala::Ring2, QStringLiteral("56")},
        {keys::centrala::Trajanje1, QStringLiteral("58")},
        {keys::centrala::Trajanje2, QStringLiteral("65")},
        {keys::centrala::Impuls1, QStringLiteral("67")},
        {keys::centrala::Impuls2, QStringLiteral("71")},
        {keys::centrala::AccCode1, QStringLiteral("73")},
        {keys::centrala::AccCode2, QStringLiteral("76")},
        {keys::centrala::DateFormat, QStringLiteral("MM/dd/yy")},
        {keys::centrala::DateSeparator, QStringLiteral("/")},
    };
    // Writing stops at the first setting that fails, and the values written before it stay in the
    // file.
    for (const Setting &s : values) {
        if (!s.key.write(s.value)) {
            out << "Cannot write the settings file " << site.settingsFilePath() << "\n";
            return 1;
        }
    }
    writeDefaultLayoutSettings(site.settings());

    if (!feedFile.isEmpty()) {
        // The old feed is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(feedPath);
        // A copy keeps the mode of its source.
        if (!QFile::copy(feedFile, feedPath) || !QFile::setPermissions(feedPath, AppFolder::OwnerOnlyFile)) {
            out << "Cannot copy the feed file " << feedFile << "\n";
            return 1;
        }
    } else {
        if (!writeBacklog(feedPath, feedLines)) {
            out << "Cannot write the feed file " << feedPath << "\n";
            return 1;
        }
        // A given feed is an installer's recording and is replayed once; the
        // generated one goes on with new calls once its backlog is booked.
        if (!keys::run::TestFeedGenerator.write(one)) {
            out << "Cannot write the settings file " << site.settingsFilePath() << "\n";
            return 1;
        }
    }

    // databaseKey() reads the key written with the settings above, so the file is created with the
    // new key.
    if (!db::createDatabase(dbPath, databaseKey())) {
        out << "Cannot create the database " << dbPath << "\n";
        return 1;
    }
    db::Connection conn;
    if (conn.open(dbPath, databaseKey()) != db::OpenError::None) {
        out << "Cannot open the new database: " << conn.lastErrorText() << "\n";
        return 1;
    }
    const int rows = loadSampleTariffs(conn, tariffFile);
    if (rows < 0) {
        conn.close();
        // The half-made database is removed so that a rerun does not stop at the "already
        // prepared" test and can load the tariffs again; the settings and feed stay.
        QFile::remove(dbPath);
        out << "Cannot load the sample tariffs (see ErrorLog.txt)\n";
        return 1;
    }
    out << "Demo folder prepared: " << site.folder() << "\n"
        << "  tariff rows: " << rows << "\n"
        << "  test feed: " << feedPath << "\n";
    return 0;
}

int printBookingSummary(QTextStream &out)
{
    const QString path = databasePath();
    db::Connection conn;
    const db::OpenError e = conn.open(path, databaseKey());
    if (e != db::OpenError::None) {
        out << "Cannot open the database " << path << ": " << conn.lastErrorText() << "\n";
        return 1;
    }
    try {
        struct Kind
        {
            const char *label;
            const char *table;
        };
        const Kind kinds[] = {{"outgoing", "Log"},
                              {"incoming", "Incoming"},
                              {"internal", "InternalCall"},
                              {"exchange messages", "PorukeSaCentrale"}};
        out << "Booked calls in " << path << "\n";
        // A table that does not exist is counted as 0 rather than failing.
        for (const Kind &k : kinds) {
            const QString table = QString::fromLatin1(k.table);
            qint64 count = 0;
            // Table names come from the fixed list above, never from input.
            if (conn.PostojiTabela(table)) {
                db::Statement q = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
                count = q.next() ? q.integer(0) : 0;
            }
            out << "  " << QString::fromLatin1(k.label).leftJustified(18) << count << "\n";
        }
        // With no total to report, the default Money value is printed.
        const Money sum = CallLog(conn).total().value_or(Money());
        out << "  " << QStringLiteral("total price").leftJustified(18) << sum.toString() << "\n";
    } catch (const db::DbError &err) {
        out << "Cannot read the database: " << err.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace velmora
