#pragma once

#include "foundation/setting.h"

// Every key of the settings file, declared once: section, key, default and
// how the text is read (see setting.h for the kinds).  Code reads and writes
// these declarations, never a raw key string.  Where two readers need two
// defaults for one key, the declaration holds the common one and the other
// reader names its own at the use (SettingKey::textOr).
namespace velmora::keys {

namespace startup {
// Serial input.
inline constexpr SettingKey Port{"Startup", "port", "2"};
inline constexpr SettingKey PortSettings{"Startup", "settings", "9600,n,8,1"};
inline constexpr NumberKey ComPortTimeOut{"Startup", "ComPortTimeOut", "1"};
inline constexpr NumberKey ReadPeriod{"Startup", "Periodocitavanja", "3"};
inline constexpr SettingKey NewLine{"Startup", "NewLine", "CR LF"};
// Network input and instance kind.
inline constexpr FlagKey Server{"Startup", "Server", "1"};
inline constexpr FlagKey ServerSerialPort{"Startup", "ServerSerialPort", "1"};
inline constexpr FlagKey ServerTcpPort{"Startup", "ServerTCPPort", "0"};
inline constexpr SettingKey HostAddress{"Startup", "HostAddress", ""};
inline constexpr SettingKey TcpPort{"Startup", "TCPPort", "3725"};
inline constexpr SettingKey HostAddress2{"Startup", "HostAddress2", ""};
inline constexpr SettingKey TcpPort2{"Startup", "TCPPort2", "3725"};
// Minutes without any text from the exchange after which the connection is
// closed and made again; 0 (the default) never.
inline constexpr IntegerKey TcpIdleMinutes{"Startup", "TCPIdleMinutes", "0"};
inline constexpr FlagKey TcpLogin{"Startup", "TCP_Login", "0"};
inline constexpr SettingKey TcpWelcome{"Startup", "TCP_WelcomePoruka", ""};
inline constexpr SettingKey TcpConnected{"Startup", "TCP_ConnectionSuccesPoruka", ""};
inline constexpr SettingKey TcpLoginName{"Startup", "TCP_LoginName", "SMDR"};
inline constexpr SettingKey TcpPassword{"Startup", "TCP_Password", "WQNHZTV"};
inline constexpr SettingKey TcpFirstCommand{"Startup", "TCP_FirstCommand", ""};
// Whether login lines end with Enter: off by default in the answer-driven
// login, on by default in the queued one.
inline constexpr SwitchKey TcpSendEnter{"Startup", "TCP_SendEnter", "0"};
inline constexpr SwitchKey TcpSendEnterQueued{"Startup", "TCP_SendEnter", "1"};
inline constexpr FlagKey TcpSendEnterLastLine{"Startup", "TCP_SendEnter_LastLine", "1"};
// Database.
inline constexpr AppFileKey DatabaseLocation{"Startup", "lokacija", "telefon.mdb"};
inline constexpr SettingKey DatabasePassword{"Startup", "DatabasePassword", "k71-m"};
// A key the database no longer uses, kept when it is replaced (a new key,
// a new database): "DatabasePassword-<yyyyMMdd-HHmmss>" in the same section,
// so a backup or a database on a share that was not mounted still opens.
inline constexpr KeyFamily ReplacedDatabasePassword{"Startup", "DatabasePassword-", "", ""};
// The password of a PostgreSQL location ("Startup"/"lokacija" holding a
// connection string); empty: libpq's password file or PGPASSWORD.
inline constexpr SettingKey DatabaseServerPassword{"Startup", "DatabaseServerPassword", ""};
// Folder of the last export file, with its trailing separator.
inline constexpr SettingKey ExportFolder{"Startup", "InitDir", ""};
// Program and window.
inline constexpr SettingKey ProgramVersion{"Startup", "ProgramVersion", ""};
inline constexpr SettingKey Number{"Startup", "Number", ""};
inline constexpr SettingKey Owner{"Startup", "vlasnik", "Rasmet doo Beograd"};
inline constexpr SettingKey UserName{"Startup", "Username", ""};
inline constexpr NumberKey Rights{"Startup", "Vaznost", "1"};
// Show the operator login dialogue ("0": the built-in Supervisor starts a
// fresh install, so that the administration menus are usable).
inline constexpr FlagKey Login{"Startup", "Login", "0"};
// The built-in Supervisor's password as an Argon2id hash; the default is
// the hash of the shipped password, which the main window asks to change.
inline constexpr SettingKey SupervisorPasswordHash{
    "Startup", "SupervisorPasswordHash",
    "$argon2id$v=19$m=65536,t=2,p=1$LacrjAO6RNPjpH401bQqPg$MjiojAW7+ejk3OQFP09TZNtzmzBuIZ3ZjLHmZBtXCMc"};
inline constexpr FlagKey ShowErrorBoxes{"Startup", "PorukeUkljuci", "1"};
inline constexpr FlagKey ExitConfirm{"Startup", "IzlazPotvrda", "0"};
inline constexpr SettingKey ExitConfirmText{"Startup", "IzlazPotvrdaTekst", ""};
inline constexpr FlagKey Icon{"Startup", "Icon", "0"};
inline constexpr FlagKey FormHide{"Startup", "FormHide", "1"};
inline constexpr SettingKey BackColour{"Startup", "BojaDefault", "14598816"};
// Exchange and call handling.
inline constexpr SettingKey ExchangeModel{"Startup", "TelCentrala", "PANASONIC"};
inline constexpr FlagKey Hotel{"Startup", "Hotel", "0"};
inline constexpr SwitchKey Diagnosis{"Startup", "Diagnosis", "0"};
inline constexpr SettingKey IgnoreText{"Startup", "StringZaIgnorisanje", ""};
inline constexpr SwitchKey BookFreeCalls{"Startup", "UpisBesplatnihPoziva", "0"};
inline constexpr FlagKey IncomingCalls{"Startup", "IncomingCalls", "0"};
inline constexpr FlagKey IncomingCallsWithoutId{"Startup", "IncomingCallsWithoutID", "0"};
inline constexpr SettingKey IncomingCallsMarker{"Startup", "IncomingCallsMarker", "<I>"};
inline constexpr FlagKey InternalCalls{"Startup", "InterniPozivi", "0"};
inline constexpr FlagKey InternalCallsAllExtensions{"Startup", "InterniPoziviSviLokali", "0"};
inline constexpr SettingKey InternalCallsMarker{"Startup", "InternalCallsMarker", "EXT"};
inline constexpr FlagKey ExchangeMessages{"Startup", "PorukeSacentrale", "0"};
inline constexpr FlagKey StartTimeRule{"Startup", "VremePocetak", "0"};
inline constexpr SettingKey IntlPrefix{"Startup", "PozivMedjunarodni", "00"};
// Area code of the exchange's place, and whether the master list of
// prefixes (Poziv) holds rows per origin ("0": one origin only).
inline constexpr SettingKey AreaCode{"Startup", "Pozivni", "011"};
inline constexpr SettingKey OriginZones{"Startup", "Zona", "0"};
inline constexpr MoneyKey PulsePrice{"Startup", "CenaImpulsa", "1"};
inline constexpr MoneyKey StartPulsePrice{"Startup", "CenaStartImpulsa", "0"};
// Housekeeping and printing.
inline constexpr FlagKey DeleteStaleCalls{"Startup", "BrisanjeZastarelih", "0"};
inline constexpr IntegerKey StaleCallDays{"Startup", "ZastareliPoziviDan", "90"};
inline constexpr SettingKey CustomPrintIncoming{"Startup", "CustomPrintIncoming", ""};
inline constexpr SettingKey CustomPrintIncomingFile{"Startup", "CustomPrintIncomingFilename", ""};
inline constexpr SettingKey CustomPrintIncomingCaption{"Startup", "CustomPrintIncomingCaption", "Custom Print"};
inline constexpr SettingKey CallBackTemplate{"Startup", "CustomPrintIncomingFileName1", "DolazniDistinct.rpt"};
// Report windows.
inline constexpr IntegerKey ReportRowLimit{"Startup", "MaksimumRedovaIzvestaj", "2000"};
inline constexpr SettingKey ReportSum{"Startup", "ReportSum", ""};
inline constexpr SettingKey BackColourEarlierData{"Startup", "BojadefaultBackup", "16768959"};
// "1" enables the schema upgrade button of the setup dialog.
inline constexpr FlagKey UpdateTablesButton{"Startup", "UpdateTables", ""};
// Traffic periods: "<prefix>od<n>" and "<prefix>do<n>", minutes after midnight.
inline constexpr KeyFamily TrafficPeriod{"Startup", "", "", "0"};
} // namespace startup

namespace run {
inline constexpr SettingKey VatPercent{"Run", "PDVProcenat", "20"};
inline constexpr FlagKey TestFeed{"Run", "TestBufer", "0"};
inline constexpr FlagKey TestFeedFromFile{"Run", "TestBuferFile", "0"};
inline constexpr AppFileKey TestFeedFile{"Run", "TestBuferFileName", "LogCentralaTest.txt"};
inline constexpr FlagKey TestFeedGenerator{"Run", "TestBuferGenerator", "0"};
inline constexpr FlagKey TestFeedEcho{"Run", "TestBuferOutput", "0"};
inline constexpr NumberKey ComPortThreshold{"Run", "ComPortRtreshold", "0"};
inline constexpr SettingKey InternalCallList{"Run", "InternalCalls", ""};
// "0" while the outside-line table must be rebuilt from the layout editor's lines.
inline constexpr SettingKey LinesInOrder{"Run", "DirektneUNiz", ""};
inline constexpr SettingKey ExtraConnection{"Run", "ExtraConnection", ""};
inline constexpr SettingKey ExtraConnectionTableName{"Run", "ExtraConnectionTableName", "Bracuni"};
inline constexpr FlagKey ExtraConnectionRefreshData{"Run", "ExtraConnectionRefreshData", "0"};
// The outside file is an encrypted database like ours; empty: the call
// database's key.
inline constexpr SettingKey ExtraConnectionKey{"Run", "ExtraConnectionKey", ""};
inline constexpr FlagKey EarlierData{"Run", "IzvestajiRaniji", "0"};
// The setup dialog's tab shown last, and the flag that its extension
// chooser changed the internal-call extensions.
inline constexpr IntegerKey SetupTab{"Run", "SetupTab", "0"};
inline constexpr FlagKey InternalCallsRefresh{"Run", "InternalCallsRefresh", "0"};
// The room bill's template in the database's folder.
inline constexpr SettingKey BillTemplate{"Run", "Racun", "racun.rpt"};
inline constexpr FlagKey NumericPulses{"Run", "ImpulsNumerik", "0"};
} // namespace run

namespace centrala {
inline constexpr PulseModeKey Pulses{"Centrala", "16Khz", "False"};
inline constexpr SettingKey TimeSeparatorFirst{"Centrala", "TimeSeparatorFirst", ":"};
inline constexpr SettingKey TimeSeparatorSecond{"Centrala", "TimeSeparatorSecond", "'"};
inline constexpr SettingKey DateFormat{"Centrala", "DateFormat", "MM/dd/yy"};
inline constexpr SettingKey DateSeparator{"Centrala", "DateSeparator", "/"};
inline constexpr SettingKey DataSeparator{"Centrala", "SeparatorPodataka", " "};
// Columns of a record; the loader's defaults (the layout editor has its own).
inline constexpr SettingKey Datum1{"Centrala", "Datum1", "1"};
inline constexpr SettingKey Datum2{"Centrala", "Datum2", "8"};
inline constexpr SettingKey Vreme1{"Centrala", "Vreme1", "11"};
inline constexpr SettingKey Vreme2{"Centrala", "Vreme2", "17"};
inline constexpr SettingKey CO1{"Centrala", "CO1", "24"};
inline constexpr SettingKey CO2{"Centrala", "CO2", "25"};
inline constexpr SettingKey Lokal1{"Centrala", "Lokal1", "19"};
inline constexpr SettingKey Lokal2{"Centrala", "Lokal2", "21"};
inline constexpr SettingKey Transfer1{"Centrala", "Transfer1", "10"};
inline constexpr SettingKey Transfer2{"Centrala", "Transfer2", "10"};
inline constexpr SettingKey Broj1{"Centrala", "Broj1", "27"};
inline constexpr SettingKey Broj2{"Centrala", "Broj2", "41"};
// Default: the dialled number's columns.
inline constexpr SettingKey BrojDolazni1{"Centrala", "BrojDolazni1", ""};
inline constexpr SettingKey BrojDolazni2{"Centrala", "BrojDolazni2", ""};
inline constexpr SettingKey Impuls1{"Centrala", "Impuls1", "64"};
inline constexpr SettingKey Impuls2{"Centrala", "Impuls2", "64"};
inline constexpr SettingKey Trajanje1{"Centrala", "Trajanje1", "65"};
inline constexpr SettingKey Trajanje2{"Centrala", "Trajanje2", "73"};
inline constexpr SettingKey Ring1{"Centrala", "Ring1", "0"};
inline constexpr SettingKey Ring2{"Centrala", "Ring2", "0"};
inline constexpr SettingKey AccCode1{"Centrala", "AccCode1", "1"};
inline constexpr SettingKey AccCode2{"Centrala", "AccCode2", "1"};
inline constexpr SettingKey OznakaPoziva1{"Centrala", "OznakaPoziva1", "1"};
inline constexpr SettingKey OznakaPoziva2{"Centrala", "OznakaPoziva2", "1"};
// Per outside line: "1<line>" pulses on the line, "2<line>" the line is booked.
inline constexpr KeyFamily LinePulses{"Centrala", "1", "", "0"};
inline constexpr KeyFamily LineBooked{"Centrala", "2", "", "1"};
} // namespace centrala

namespace philips {
inline constexpr SettingKey IncomingCallText{"PHILIPS", "IncomingCallString", ""};
inline constexpr SettingKey OutgoingCallText{"PHILIPS", "OutGoingCallString", ""};
inline constexpr SettingKey MessageText{"PHILIPS", "MassageString", ""};
} // namespace philips

namespace incoming {
inline constexpr SettingKey WithoutId{"IncomingCalls", "WithoutID", "<I>"};
inline constexpr FlagKey DeleteAnsweredCalls{"IncomingCalls", "DeleteAnsweredCalls", "0"};
// The incoming report's answered/missed boxes at opening.
inline constexpr FlagKey ShowAnswered{"IncomingCalls", "PrimljeniPozivi", "1"};
inline constexpr FlagKey ShowMissed{"IncomingCalls", "PropusteniPozivi", "0"};
// How a missed call is told: a column ("transfer", "trajanje" or "ring")
// that equals, or with MissedPrefix "1" begins with, a value.
inline constexpr SettingKey MissedColumn{"IncomingCalls", "PropusteniKolona", "transfer"};
inline constexpr SettingKey MissedValue{"IncomingCalls", "PropusteniVrednost", "NA"};
inline constexpr FlagKey MissedPrefix{"IncomingCalls", "PropusteniPocetak", "0"};
// The older form: an SQL condition text, read once into the keys above.
inline constexpr SettingKey MissedCondition{"IncomingCalls", "PropusteniPoziviString", "        "};
} // namespace incoming

namespace exception {
inline constexpr SettingKey Extension{"Exception", "Lokal", ""};
inline constexpr SettingKey Number{"Exception", "Broj", ""};
} // namespace exception

namespace exchange {
inline constexpr SettingKey Folder{"Razmena", "Folder", ""};
inline constexpr SettingKey RequestPrefix{"Razmena", "FileUpitName", ""};
inline constexpr SettingKey AnswerPrefix{"Razmena", "FileOdgovorName", ""};
inline constexpr SettingKey FileExtension{"Razmena", "EkstenzijaUpit", ""};
} // namespace exchange

// The layout wizard's sample answers.
namespace wizard {
inline constexpr KeyFamily DatePattern{"Wizard", "", "Datum", ""};
inline constexpr KeyFamily DateSeparator{"Wizard", "", "SeparatorDatum", ""};
inline constexpr SettingKey Time{"Wizard", "Vreme", ""};
inline constexpr SettingKey TimeAmPm{"Wizard", "VremeAMPM", ""};
inline constexpr SettingKey Duration{"Wizard", "Trajanje", ""};
inline constexpr SettingKey Dialled{"Wizard", "BiraniBroj", ""};
inline constexpr SettingKey Extension{"Wizard", "Lokal", ""};
inline constexpr SettingKey Line{"Wizard", "CO", ""};
} // namespace wizard

// What the line and extension pickers remember, under a key the caller
// names in "Run": the choice, and "<key>Refresh" = "1" once a choice was
// applied, so the caller refreshes when it is next activated.
namespace picker {
inline constexpr KeyFamily Choice{"Run", "", "", ""};
inline constexpr KeyFamily Refresh{"Run", "", "Refresh", "0"};
} // namespace picker

// The summary and extension-group reports: their line choices (picker keys
// above) and the group report's two "Detaljni izveštaj" boxes.
namespace groupreports {
inline constexpr SettingKey SummaryLines{"Run", "ZbirniIzvestaj", ""};
inline constexpr FlagKey SummaryLinesRefresh{"Run", "ZbirniIzvestajRefresh", "0"};
inline constexpr SettingKey GroupLines{"Run", "GrupniIzvestaj", ""};
inline constexpr FlagKey GroupLinesRefresh{"Run", "GrupniIzvestajRefresh", "0"};
inline constexpr FlagKey GroupDetail{"Run", "GrupniIzvestajDetail", "0"};
inline constexpr FlagKey GroupLinesDetail{"Run", "GrupniDelimicniIzvestajDetail", "0"};
// Extension groups: their names under the keys 1 to 50; each group's
// extensions under the keys 1, 2, ... of the section named after the group.
inline constexpr KeyFamily GroupName{"Grupa Naziv", "", "", ""};
inline FamilyMember groupExtension(const QString &group, int number)
{
    return {group, QString::number(number), QString()};
}
} // namespace groupreports

// Where the line-need chart window stands, in twips; the place is stored
// only when the user asks for it.
namespace chart {
inline constexpr SettingKey FormWidth{"FormGrafikon", "FormWidth", "7000"};
inline constexpr SettingKey FormHeight{"FormGrafikon", "FormHeight", "4000"};
inline constexpr SettingKey FormTop{"FormGrafikon", "FormTop", ""};
inline constexpr SettingKey FormLeft{"FormGrafikon", "FormLeft", ""};
} // namespace chart

// Alarm mail: the SMTP server the alarms are mailed through, always over
// TLS ("starttls" on the submission port, or "smtps"), with a login.  The
// password is kept here like the database key and never written to a log.
// CaFile names a certificate file for a server with a certificate of its
// own authority; empty uses the system's.
namespace mail {
inline constexpr SettingKey Server{"Alarmi", "MailServer", ""};
inline constexpr IntegerKey Port{"Alarmi", "MailPort", "587"};
inline constexpr SettingKey Security{"Alarmi", "MailSecurity", "starttls"};
inline constexpr SettingKey User{"Alarmi", "MailUser", ""};
inline constexpr SettingKey Password{"Alarmi", "MailPassword", ""};
inline constexpr SettingKey Sender{"Alarmi", "MailSender", ""};
inline constexpr SettingKey Recipients{"Alarmi", "MailRecipients", ""};
inline constexpr SettingKey CaFile{"Alarmi", "MailCaFile", ""};
} // namespace mail

// The web view for managers (read-only pages served by the program itself):
// off unless Enabled is "1"; Address and Port where it listens (the loopback
// address by default).  Certificate and Key name PEM files: with both the
// pages are served over TLS.  ProxyTls "1" says a reverse proxy in front
// terminates TLS, so a login over plain HTTP to another address is allowed.
// A session ends after IdleMinutes without a request.
namespace web {
inline constexpr FlagKey Enabled{"Web", "Enabled", "0"};
inline constexpr SettingKey Address{"Web", "Address", "127.0.0.1"};
inline constexpr IntegerKey Port{"Web", "Port", "8080"};
inline constexpr AppFileKey Certificate{"Web", "Certificate", ""};
inline constexpr AppFileKey Key{"Web", "Key", ""};
inline constexpr FlagKey ProxyTls{"Web", "ProxyTerminatesTls", "0"};
inline constexpr IntegerKey IdleMinutes{"Web", "IdleMinutes", "20"};
} // namespace web

} // namespace velmora::keys
