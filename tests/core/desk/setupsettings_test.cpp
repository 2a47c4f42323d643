// The setup dialog's values over a temporary settings file and a real
// encrypted database: every value written and read back, the keys the
// save writes only when changed, the prefix rewrite of the price list, the
// layout defaults of other models and the data source rule.
#include "dbtestsupport.h"

#include "core/desk/setupsettings.h"
#include "core/foundation/autostart.h"
#include "core/foundation/settingkeys.h"

#include <QFile>

namespace velmora {
namespace {

// Points XDG_CONFIG_HOME at a folder inside the test folder, so the settings file is a fresh
// temporary one, and restores the old value afterwards.
class SetupSettingsTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        // The database path and the "00" international prefix are the shared state each save is
        // compared with.
        run().DatabasePath = path(QStringLiteral("telefon.mdb"));
        run().IntlPrefix = QStringLiteral("00");
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        DatabaseFolderTest::TearDown();
    }
    static QString stored(const char *section, const char *key)
    {
        return settings().GetIniValue(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    // All price prefixes in Tarifiranje, sorted as text.
    QStringList prefixes()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Pozivni FROM Tarifiranje ORDER BY Pozivni"));
        while (q.next())
            out << q.text(0);
        return out;
    }
    QByteArray m_oldConfig;
};

TEST_F(SetupSettingsTest, EveryValueIsWrittenAndReadBack)
{
    SetupValues v = SetupValues::load();
    v.organisation = QStringLiteral("Hotel Šumadija");
    v.areaCode = QStringLiteral("034");
    v.intlPrefix = QStringLiteral("99");
    v.internalCalls = true;
    v.internalAllExtensions = true;
    v.internalMarker = QStringLiteral("INT");
    v.ignoreText = QStringLiteral("ALARM,TEST");
    v.diagnosis = true;
    v.exchangeMessages = true;
    v.exchangeModel = ExchangeModel::Yeastar;
    v.icon = true;
    v.hideForm = false;
    v.exitConfirm = true;
    v.login = false;
    v.startWithSystem = true;
    v.showErrors = false;
    v.incomingCalls = true;
    v.incomingMarker = QStringLiteral("<IN>");
    v.incomingWithoutId = true;
    v.incomingWithoutIdMarker = QStringLiteral("<N>");
    v.serialInput = false;
    v.networkInput = true;
    v.deleteStale = true;
    v.staleDays = QStringLiteral("120");
    v.databasePath = path(QStringLiteral("data/telefon2.mdb"));

    // The save gets both the database and the shared state, since some values go to the Vlasnik
    // table and to run() as well as to the file.
    const SetupSaveResult result = saveSetup(v, &m_db, &run());
    ASSERT_TRUE(result.ok) << result.failedStep.toStdString();
    // The new path differs from the one in run(), so the save reports it changed; network input
    // was switched on, so that is reported too.
    EXPECT_TRUE(result.databasePathChanged);
    EXPECT_TRUE(result.networkInputChosen);

    struct Case
    {
        const char *section;
        const char *key;
        QString text;
    };
    // Keys are checked exactly as written, "StartUp" included. Username and Vaznost are written
    // because login is off; Server stays absent because it is on by default.
    const Case cases[] = {
        {"Startup", "vlasnik", QStringLiteral("Hotel Šumadija")},
        {"Startup", "Pozivni", QStringLiteral("034")},
        {"Startup", "PozivMedjunarodni", QStringLiteral("99")},
        {"Startup", "InterniPozivi", QStringLiteral("1")},
        {"Startup", "InterniPoziviSviLokali", QStringLiteral("1")},
        {"Startup", "InternalCallsMarker", QStringLiteral("INT")},
        {"Startup", "StringZaIgnorisanje", QStringLiteral("ALARM,TEST")},
        {"Startup", "Diagnosis", QStringLiteral("1")},
        {"Startup", "PorukeSaCentrale", QStringLiteral("1")},
        {"StartUp", "TelCentrala", QStringLiteral("YEASTAR")},
        {"Startup", "Icon", QStringLiteral("1")},
        {"Startup", "FormHide", QStringLiteral("0")},
        {"Startup", "IzlazPotvrda", QStringLiteral("1")},
        {"Startup", "Login", QStringLiteral("0")},
        {"Startup", "Username", QStringLiteral("Supervisor")},
        {"Startup", "Vaznost", QStringLiteral("9")},
        {"Startup", "PorukeUkljuci", QStringLiteral("0")},
        {"Startup", "IncomingCalls", QStringLiteral("1")},
        {"Startup", "IncomingCallsMarker", QStringLiteral("<IN>")},
        {"Startup", "IncomingCallsWithoutID", QStringLiteral("1")},
        {"IncomingCalls", "WithoutID", QStringLiteral("<N>")},
        {"Startup", "Server", QStringLiteral("<none>")}, // on by default: left alone
        {"Startup", "ServerSerialPort", QStringLiteral("0")},
        {"Startup", "ServerTCPPort", QStringLiteral("1")},
        {"Startup", "BrisanjeZastarelih", QStringLiteral("1")},
        {"Startup", "ZastareliPoziviDan", QStringLiteral("120")},
        {"Startup", "lokacija", path(QStringLiteral("data/telefon2.mdb"))},
    };
    // The section and key are printed with any mismatch.
    for (const Case &c : cases)
        EXPECT_EQ(stored(c.section, c.key), c.text) << c.section << '/' << c.key;

    // Loading again must give back every value that was saved.
    const SetupValues back = SetupValues::load();
    EXPECT_EQ(back.organisation, v.organisation);
    EXPECT_EQ(back.areaCode, v.areaCode);
    EXPECT_EQ(back.intlPrefix, v.intlPrefix);
    EXPECT_EQ(back.internalMarker, v.internalMarker);
    EXPECT_EQ(back.ignoreText, v.ignoreText);
    EXPECT_EQ(back.exchangeModel, v.exchangeModel);
    EXPECT_EQ(back.incomingMarker, v.incomingMarker);
    EXPECT_EQ(back.incomingWithoutIdMarker, v.incomingWithoutIdMarker);
    EXPECT_EQ(back.staleDays, v.staleDays);
    EXPECT_EQ(back.databasePath, v.databasePath);
    const QList<bool> flags{
        back.internalCalls, back.internalAllExtensions, back.diagnosis,     back.exchangeMessages,  back.icon,
        back.exitConfirm,   back.startWithSystem,       back.incomingCalls, back.incomingWithoutId, back.networkInput,
        back.deleteStale};
    // Every flag set to true reads back true, and each one set to false reads back false.
    EXPECT_FALSE(flags.contains(false));
    EXPECT_FALSE(back.hideForm || back.login || back.showErrors || back.serialInput);

    // Shared values follow at once; the database path only at the next start.
    EXPECT_EQ(run().OrganisationName, QStringLiteral("Hotel Šumadija"));
    // The prefix in the shared state follows at once, but the database path in run() keeps the old
    // file until the next start.
    EXPECT_EQ(run().IntlPrefix, QStringLiteral("99"));
    EXPECT_EQ(run().DatabasePath, path(QStringLiteral("telefon.mdb")));
    // The organisation name is also stored in the database's Vlasnik table.
    auto owner = m_db.prepare(QStringLiteral("SELECT ime FROM Vlasnik"));
    ASSERT_TRUE(owner.next());
    EXPECT_EQ(owner.text(0), QStringLiteral("Hotel Šumadija"));
    // Starting with the system registers this program in the autostart entry under the
    // executable's name.
    EXPECT_EQ(AutoStart::ReadRunValue(AppFolder::executableName()), AutoStart::thisProgram());
}

TEST_F(SetupSettingsTest, UnchangedValuesLeaveTheirKeysAbsent)
{
    // Saving exactly what was loaded changes no value.
    const SetupValues v = SetupValues::load();
    // None of these keys is written, and autostart stays off.
    ASSERT_TRUE(saveSetup(v, &m_db, &run()).ok);
    for (const char *key : {"Diagnosis", "IncomingCalls", "InterniPozivi", "StringZaIgnorisanje", "IncomingCallsMarker",
                            "InternalCallsMarker", "lokacija", "PozivMedjunarodni", "vlasnik"})
        EXPECT_EQ(stored("Startup", key), QStringLiteral("<none>")) << key;
    EXPECT_FALSE(AutoStart::isEnabled());
}

// The alarm mail: the values reach the keys the mail reads, the stored
// password never comes back into the values, an empty one keeps it, and a
// mail without a login name keeps no password.
TEST_F(SetupSettingsTest, MailSettingsKeepTheirPasswordUnlessTheLoginGoes)
{
    SetupValues v = SetupValues::load();
    // Before any save the mail defaults to port 587 without SMTPS.
    EXPECT_EQ(v.mailPort, QStringLiteral("587"));
    EXPECT_FALSE(v.mailSmtps);
    // Surrounding spaces are trimmed from the server name on save.
    v.mailServer = QStringLiteral(" smtp.example.com ");
    v.mailPort = QStringLiteral("465");
    v.mailSmtps = true;
    v.mailSender = QStringLiteral("velmora@example.com");
    v.mailUser = QStringLiteral("alarm");
    v.mailPassword = QStringLiteral("Tajna 1");
    v.mailRecipients = QStringLiteral("a@example.com, b@example.com");
    v.mailCaFile = QStringLiteral("/etc/ssl/site-ca.pem");
    SetupSaveResult result = saveSetup(v, &m_db, &run());
    ASSERT_TRUE(result.ok) << result.failedStep.toStdString();
    EXPECT_TRUE(result.mailChanged);
    // Each mail value lands under its key in the Alarmi section; SMTPS is stored as "smtps".
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"MailServer", "smtp.example.com"},
             {"MailPort", "465"},
             {"MailSecurity", "smtps"},
             {"MailSender", "velmora@example.com"},
             {"MailUser", "alarm"},
             {"MailPassword", "Tajna 1"},
             {"MailRecipients", "a@example.com, b@example.com"},
             {"MailCaFile", "/etc/ssl/site-ca.pem"}})
        EXPECT_EQ(stored("Alarmi", key), QString::fromLatin1(value)) << key;

    // The cases run in order over one file, each starting from the password the case before left
    // stored.
    const struct
    {
        const char *name;
        const char *user;
        const char *password; // as typed; empty: left empty
        const char *stored;   // the password afterwards
        bool changed;
    } cases[] = {
        {"an empty password keeps the stored one", "alarm", "", "Tajna 1", false},
        {"a typed password replaces it", "alarm", "Nova-2", "Nova-2", true},
        {"no login name, no password", "", "", "", true},
        {"a password without a login name is not kept", "", "Treca", "", false},
    };
    // Reads the password straight from the file, empty when absent.
    const auto storedPassword = [] {
        return settings().GetIniValue(QStringLiteral("Alarmi"), QStringLiteral("MailPassword"), QString());
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetupValues again = SetupValues::load();
        // A load never fills the password field; mailPasswordStored only says whether one is kept.
        EXPECT_TRUE(again.mailPassword.isEmpty()); // never read back
        EXPECT_EQ(again.mailPasswordStored, !storedPassword().isEmpty());
        again.mailUser = QString::fromLatin1(c.user);
        again.mailPassword = QString::fromLatin1(c.password);
        // With no login name the password is dropped; in the last case there was none left to
        // drop, so nothing changed.
        result = saveSetup(again, &m_db, &run());
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(storedPassword(), QString::fromLatin1(c.stored));
        EXPECT_EQ(result.mailChanged, c.changed);
    }
}

TEST_F(SetupSettingsTest, ANewInternationalPrefixRewritesOnlyPricesThatStartWithTheOld)
{
    // Only prefixes starting with "00", the old international prefix, are rewritten: "0043"
    // becomes "9943" and "00" becomes "99", while "0381" and "011" keep their single leading zero.
    for (const char *p : {"0043", "0381", "011", "00"})
        m_db.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv) VALUES (?, 'x')"))
            .bind(1, QString::fromLatin1(p))
            .run();
    SetupValues v = SetupValues::load();
    v.intlPrefix = QStringLiteral("99");
    const SetupSaveResult result = saveSetup(v, &m_db, &run());
    ASSERT_TRUE(result.ok);
    // Two prices were rewritten.
    EXPECT_EQ(result.pricesRewritten, 2);
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("011"), QStringLiteral("0381"), QStringLiteral("99"),
                                       QStringLiteral("9943")}));
}

TEST_F(SetupSettingsTest, OtherModelsGetTheirLayoutDefaultsOnce)
{
    // Choosing this model fills its layout defaults: Datum1 0, the date format and the number
    // positions 46 and 59.
    SetupValues v = SetupValues::load();
    v.exchangeModel = ExchangeModel::Philips;
    ASSERT_TRUE(saveSetup(v, &m_db, &run()).ok);
    EXPECT_EQ(stored("Centrala", "Datum1"), QStringLiteral("0"));
    EXPECT_EQ(stored("Centrala", "DateFormat"), QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(stored("Centrala", "Broj1"), QStringLiteral("46"));
    EXPECT_EQ(stored("Centrala", "Broj2"), QStringLiteral("59"));

    set("Centrala", "Broj1", "50");
    set("Centrala", "Broj2", "70");
    // Saving again keeps the positions 50 and 70 set by hand.
    ASSERT_TRUE(saveSetup(v, &m_db, &run()).ok);
    EXPECT_EQ(stored("Centrala", "Broj1"), QStringLiteral("50")) << "positions already set are kept";
    EXPECT_EQ(stored("Centrala", "Broj2"), QStringLiteral("70"));

    // Switching the model again writes that model's Datum1, 1.
    v.exchangeModel = ExchangeModel::Panasonic;
    ASSERT_TRUE(saveSetup(v, &m_db, &run()).ok);
    EXPECT_EQ(stored("Centrala", "Datum1"), QStringLiteral("1"));
}

TEST_F(SetupSettingsTest, DataSourceAndLoginRules)
{
    struct Case
    {
        bool serial;
        bool network;
        bool login;
        const char *server;
        const char *serialKey;
        const char *user;
    };
    // With no input Server is 0 and the serial key is absent; serial input with login gives Server
    // 1, serial 1 and no Username; network input gives Server 1 and serial 0.
    for (const Case c : {Case{false, false, false, "0", "<none>", "Supervisor"}, Case{true, false, true, "1", "1", ""},
                         Case{false, true, false, "1", "0", "Supervisor"}}) {
        SetupValues v = SetupValues::load();
        v.serialInput = c.serial;
        v.networkInput = c.network;
        v.login = c.login;
        // The icon is always asked for, so a 0 in Icon can only come from the login rule.
        v.icon = true;
        ASSERT_TRUE(saveSetup(v, &m_db, &run()).ok);
        EXPECT_EQ(stored("Startup", "Server"), QString::fromLatin1(c.server)) << c.serial << c.network;
        EXPECT_EQ(stored("Startup", "ServerSerialPort"), QString::fromLatin1(c.serialKey)) << c.serial << c.network;
        // An empty expected user means the Username key must be absent.
        EXPECT_EQ(stored("Startup", "Username"), c.user[0] ? QString::fromLatin1(c.user) : QStringLiteral("<none>"));
        // The operator must log in at the next start: no start in the tray.
        EXPECT_EQ(stored("Startup", "Icon"), c.login ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

TEST_F(SetupSettingsTest, EventLoginDefaultsFillOnlyEmptyKeys)
{
    set("Startup", "TCP_LoginName", "Username: admin");
    // An empty key gets its default, while the login name already set is kept.
    fillEventLoginDefaults();
    EXPECT_EQ(stored("Startup", "TCP_WelcomePoruka"), QStringLiteral("Asterisk Call Manager"));
    EXPECT_EQ(stored("Startup", "TCP_FirstCommand"), QStringLiteral("Action: Login"));
    EXPECT_EQ(stored("Startup", "TCP_LoginName"), QStringLiteral("Username: admin"));
    EXPECT_EQ(stored("Startup", "TCP_Password"), QStringLiteral("Secret: Kvtrelma804"));
}

} // namespace
} // namespace velmora
