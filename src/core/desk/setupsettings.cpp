/*
 * Reads the setup dialog's values from settings keys and writes them back, with side effects on
 * the call database and the run context. load gathers all values at once. saveSetup writes them in
 * order and records the current step name, so a thrown exception is reported with the place where
 * it stopped. It also returns the things the caller must act on. The anonymous-namespace helpers
 * skip keys whose stored text already matches, and the remaining functions build captions and
 * messages and fill the event-login defaults.
 */
#include "core/desk/setupsettings.h"

#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/autostart.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/calllog.h"
#include "core/tariff/tariffcache.h"

#include <QSet>
#include <QSysInfo>

namespace velmora {

namespace {

using namespace keys;

// Flags are stored as the text "1" or "0".
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Written when the box differs from the stored "1"/"0".
void writeFlagIfChanged(const SettingKey &key, bool on)
{
    if (key.text() != flag(on))
        key.write(flag(on));
}

// A key whose stored text already equals value is not rewritten.
void writeIfChanged(const SettingKey &key, const QString &value)
{
    if (key.text() != value)
        key.write(value);
}

// A layout position pair written only when its first key is empty.
void defaultPair(const SettingKey &first, const SettingKey &second, const char *a, const char *b)
{
    // Only the first key is checked, so a pair whose first key is set is left alone even when its
    // second key is missing.
    if (!first.isMissing())
        return;
    first.write(QString::fromLatin1(a));
    second.write(QString::fromLatin1(b));
}

} // namespace

SetupValues SetupValues::load()
{
    SetupValues v;
    // An absent owner falls back on the host name, and saveSetup compares against the same
    // fallback, so an unchanged name writes nothing.
    v.organisation = startup::Owner.textOr(QSysInfo::machineHostName());
    v.areaCode = startup::AreaCode.text();
    v.intlPrefix = startup::IntlPrefix.text();
    v.internalCalls = startup::InternalCalls.on();
    v.internalAllExtensions = startup::InternalCallsAllExtensions.on();
    v.internalMarker = startup::InternalCallsMarker.text();
    v.ignoreText = startup::IgnoreText.text();
    // Compared with the text "1" directly, the same form writeFlagIfChanged stores.
    v.diagnosis = startup::Diagnosis.text() == u"1";
    v.exchangeMessages = startup::ExchangeMessages.on();
    v.exchangeModel = startup::ExchangeModel.model();
    v.icon = startup::Icon.on();
    v.hideForm = startup::FormHide.on();
    v.exitConfirm = startup::ExitConfirm.on();
    v.login = startup::Login.on();
    v.startWithSystem = AutoStart::isEnabled();
    v.showErrors = startup::ShowErrorBoxes.on();
    v.incomingCalls = startup::IncomingCalls.on();
    v.incomingMarker = startup::IncomingCallsMarker.text();
    v.incomingWithoutId = startup::IncomingCallsWithoutId.on();
    v.incomingWithoutIdMarker = incoming::WithoutId.text();
    v.serialInput = startup::ServerSerialPort.on();
    v.networkInput = startup::ServerTcpPort.on();
    v.deleteStale = startup::DeleteStaleCalls.on();
    v.staleDays = startup::StaleCallDays.text();
    // This is the path the Lokacija step later compares against.
    v.databasePath = db::CallDatabase::configuredPath();
    v.mailServer = mail::Server.text();
    v.mailPort = mail::Port.text();
    // Any value other than smtps, ignoring case and surrounding blanks, loads as STARTTLS.
    v.mailSmtps = mail::Security.text().trimmed().compare(QStringLiteral("smtps"), Qt::CaseInsensitive) == 0;
    v.mailSender = mail::Sender.text();
    v.mailUser = mail::User.text();
    // Only whether a password is stored is loaded; mailPassword stays empty.
    v.mailPasswordStored = !mail::Password.isMissing();
    v.mailRecipients = mail::Recipients.text();
    v.mailCaFile = mail::CaFile.text();
    return v;
}

SetupSaveResult saveSetup(const SetupValues &v, db::Connection *conn, RunContext *context)
{
    SetupSaveResult result;
    // Holds the name of the section in progress; the catch puts it before the exception text.
    QString step;
    try {
        step = QStringLiteral("Vlasnik");
        if (v.organisation != startup::Owner.textOr(QSysInfo::machineHostName())) {
            startup::Owner.write(v.organisation);
            if (context)
                context->OrganisationName = v.organisation;
            // The owner table is updated when it has rows and gets one inserted otherwise. Without
            // an open connection, only the setting and the context change.
            if (conn && conn->isOpen()) {
                db::Transaction t(*conn);
                db::Statement owners = conn->prepare(QStringLiteral("SELECT count(*) FROM Vlasnik"));
                if (owners.next() && owners.integer(0) > 0)
                    conn->prepare(QStringLiteral("UPDATE Vlasnik SET ime = ?")).bind(1, v.organisation).run();
                else
                    conn->prepare(QStringLiteral("INSERT INTO Vlasnik (ime) VALUES (?)")).bind(1, v.organisation).run();
                t.commit();
            }
        }

        step = QStringLiteral("TelCentrala");
        startup::ExchangeModel.write(v.exchangeModel);
        // Models other than Panasonic get the date keys rewritten on every save. The column
        // position pairs are written only where the first key is missing, so adjusted layouts are
        // kept.
        if (v.exchangeModel != ExchangeModel::Panasonic) {
            centrala::Datum1.write(QStringLiteral("0"));
            centrala::DateFormat.write(QStringLiteral("MM/dd/yyyy"));
            centrala::TimeSeparatorSecond.write(QStringLiteral(":"));
            defaultPair(centrala::Vreme1, centrala::Vreme2, "10", "14");
            defaultPair(centrala::CO1, centrala::CO2, "16", "18");
            defaultPair(centrala::Trajanje1, centrala::Trajanje2, "27", "35");
            defaultPair(centrala::Lokal1, centrala::Lokal2, "36", "40");
            defaultPair(centrala::OznakaPoziva1, centrala::OznakaPoziva2, "4", "7");
            defaultPair(centrala::Broj1, centrala::Broj2, "46", "59");
            defaultPair(centrala::Transfer1, centrala::Transfer2, "1", "2");
        } else {
            centrala::Datum1.write(QStringLiteral("1"));
        }

        step = QStringLiteral("Login");
        startup::Login.write(v.login);
        // Without a context, the old prefix comes from the global runContext.
        const QString oldPrefix = context ? context->IntlPrefix : runContext().IntlPrefix;
        if (v.intlPrefix != oldPrefix) {
            step = QStringLiteral("PozivMedjunarodni");
            // The rewrite is skipped for an empty old prefix, because a zero-length prefix would
            // match every row.
            if (conn && conn->isOpen() && !oldPrefix.isEmpty()) {
                db::Transaction t(*conn);
                // Gives codes that start with the old prefix the new one, keeping the rest from
                // position old length + 1. Example: with old 00 and new 99, code 0044 becomes
                // 9944, while 044 is left as is.
                db::Statement rewrite =
                    conn->prepare(QStringLiteral("UPDATE Tarifiranje SET Pozivni = ? || substr(Pozivni, ?) "
                                                 "WHERE substr(Pozivni, 1, ?) = ?"));
                rewrite.bind(1, v.intlPrefix)
                    .bind(2, qint64(oldPrefix.size() + 1))
                    .bind(3, qint64(oldPrefix.size()))
                    .bind(4, oldPrefix);
                result.pricesRewritten = rewrite.run();
                t.commit();
                // Without this, cached tariffs would keep the old prefixes after the commit.
                TariffCache::invalidate();
            }
            startup::IntlPrefix.write(v.intlPrefix);
            if (context)
                context->IntlPrefix = v.intlPrefix;
        }

        step = QStringLiteral("Username");
        // With login on, the icon is forced off and the user and rights keys are emptied. Without
        // login, user Supervisor with rights 9 is written.
        const bool icon = v.login ? false : v.icon;
        if (v.login) {
            startup::UserName.write(QString());
            startup::Rights.write(QString());
        } else {
            startup::UserName.write(QStringLiteral("Supervisor"));
            startup::Rights.write(QStringLiteral("9"));
        }

        step = QStringLiteral("Icon");
        startup::Icon.write(icon);
        startup::FormHide.write(v.hideForm);
        startup::ShowErrorBoxes.write(v.showErrors);
        // The stale-days value is written only when its trimmed text parses as an integer;
        // otherwise the stored value stays.
        bool numeric = false;
        v.staleDays.trimmed().toInt(&numeric);
        if (numeric)
            startup::StaleCallDays.write(v.staleDays.trimmed());
        startup::DeleteStaleCalls.write(v.deleteStale);
        writeFlagIfChanged(startup::Diagnosis, v.diagnosis);

        step = QStringLiteral("Server");
        // Server turns off when neither input is chosen. It turns on for serial input, or for
        // network input while it is off.
        if (!v.serialInput && !v.networkInput && startup::Server.on())
            startup::Server.write(false);
        if (v.serialInput || (v.networkInput && !startup::Server.on()))
            startup::Server.write(true);
        // Serial wins when both inputs are chosen. networkInputChosen is set only when the network
        // port switches from off to on.
        if (v.serialInput) {
            startup::ServerSerialPort.write(true);
            startup::ServerTcpPort.write(false);
        } else if (v.networkInput && !startup::ServerTcpPort.on()) {
            startup::ServerTcpPort.write(true);
            startup::ServerSerialPort.write(false);
            result.networkInputChosen = true;
        }

        step = QStringLiteral("IncomingCalls");
        writeFlagIfChanged(startup::IncomingCalls, v.incomingCalls);
        writeFlagIfChanged(startup::IncomingCallsWithoutId, v.incomingWithoutId);
        writeFlagIfChanged(startup::ExitConfirm, v.exitConfirm);
        writeFlagIfChanged(startup::InternalCalls, v.internalCalls);
        writeFlagIfChanged(startup::InternalCallsAllExtensions, v.internalAllExtensions);
        writeFlagIfChanged(startup::ExchangeMessages, v.exchangeMessages);
        writeIfChanged(startup::IgnoreText, v.ignoreText);
        writeIfChanged(startup::IncomingCallsMarker, v.incomingMarker);
        writeIfChanged(startup::InternalCallsMarker, v.internalMarker);
        writeIfChanged(incoming::WithoutId, v.incomingWithoutIdMarker);

        step = QStringLiteral("AutoStart");
        // The entry is changed only when its state differs. A failed write throws a DbError naming
        // the entry path, which the catch below handles like any other step.
        if (v.startWithSystem != AutoStart::isEnabled() && !AutoStart::setEnabled(v.startWithSystem))
            throw db::DbError(0,
                              QStringLiteral("Cannot write %1").arg(AutoStart::entryPath(AppFolder::executableName())));

        step = QStringLiteral("Lokacija");
        // A blank path keeps the current location; a change is reported through
        // databasePathChanged.
        if (!v.databasePath.trimmed().isEmpty() && v.databasePath.trimmed() != db::CallDatabase::configuredPath()) {
            startup::DatabaseLocation.write(v.databasePath.trimmed());
            result.databasePathChanged = true;
        }

        step = QStringLiteral("Posta");
        // A failed write throws and stops the save, leaving earlier mail keys written. mailChanged
        // is set by any actual change.
        const auto writeMail = [&result](const SettingKey &key, const QString &value) {
            if (key.text() == value)
                return;
            // The key's name only: the value may be the password.
            if (!key.write(value))
                throw db::DbError(0, QStringLiteral("Cannot write %1/%2").arg(key.sectionName(), key.keyName()));
            result.mailChanged = true;
        };
        writeMail(mail::Server, v.mailServer.trimmed());
        writeMail(mail::Port, v.mailPort.trimmed());
        writeMail(mail::Security, v.mailSmtps ? QStringLiteral("smtps") : QStringLiteral("starttls"));
        writeMail(mail::Sender, v.mailSender.trimmed());
        writeMail(mail::User, v.mailUser.trimmed());
        // No user name clears the password; with a user name, an empty password field keeps the
        // stored one.
        if (v.mailUser.trimmed().isEmpty())
            writeMail(mail::Password, QString());
        else if (!v.mailPassword.isEmpty())
            writeMail(mail::Password, v.mailPassword);
        writeMail(mail::Recipients, v.mailRecipients.trimmed());
        writeMail(mail::CaFile, v.mailCaFile.trimmed());

        step = QStringLiteral("Pozivni");
        // Without an open connection, the price list counts as empty.
        bool noPrices = true;
        if (conn && conn->isOpen()) {
            db::Statement any = conn->prepare(QStringLiteral("SELECT count(*) FROM Tarifiranje"));
            noPrices = !any.next() || any.integer(0) == 0;
        }
        // An empty price list makes the area code be written even when it is unchanged.
        if (noPrices || v.areaCode != startup::AreaCode.text()) {
            startup::AreaCode.write(v.areaCode);
            result.areaCodeWritten = true;
        }
    } catch (const std::exception &e) {
        result.ok = false;
        result.failedStep = step + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    return result;
}

QString restartMessage()
{
    return MessageOr(112, QStringLiteral("Program morate restartovati da bi promene imale efekta  "));
}

// Counts the distinct trimmed extensions in the log, with empty ones dropped, and the list entries
// matching one of them, repeats included. Example: log 101, 102, 103 and list "101,104" give
// "Odaberi lokale ( 1 od  3)".
QString chooseExtensionsCaption(db::Connection &conn)
{
    QSet<QString> seen;
    for (const QString &ext : CallLog(conn).extensions())
        seen.insert(ext.trimmed());
    seen.remove(QString());
    int chosen = 0;
    for (const QString &ext : keys::run::InternalCallList.text().split(u',', Qt::SkipEmptyParts)) {
        if (seen.contains(ext.trimmed()))
            ++chosen;
    }
    return QStringLiteral("Odaberi lokale ( ") + QString::number(chosen) + QStringLiteral(" od  ") +
           QString::number(seen.size()) + u')';
}

bool hasOperators(db::Connection &conn)
{
    // True only when the count query returns a row with a value above zero.
    db::Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM users"));
    return q.next() && q.integer(0) > 0;
}

QString noOperatorsMessage()
{
    return MessageOr(135, QStringLiteral("Najpre unesite Korisnike ")) + QStringLiteral("\r\n") +
           QStringLiteral("Options - > Operateri");
}

// Each key is written only when it is missing, so values set by hand are kept.
void fillEventLoginDefaults()
{
    if (startup::TcpWelcome.isMissing())
        startup::TcpWelcome.write(QStringLiteral("Asterisk Call Manager"));
    if (startup::TcpFirstCommand.isMissing())
        startup::TcpFirstCommand.write(QStringLiteral("Action: Login"));
    // The login name and password keys have defaults of the line login; an
    // absent key is what gets the event interface's lines.
    if (startup::TcpLoginName.isMissing())
        startup::TcpLoginName.write(QStringLiteral("Username: SMDR"));
    if (startup::TcpPassword.isMissing())
        startup::TcpPassword.write(QStringLiteral("Secret: Kvtrelma804"));
}

} // namespace velmora
