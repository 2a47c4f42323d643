#pragma once

#include "core/foundation/setting.h"

// Every key of the settings file, declared once: section, key, default and
// how the text is read (see setting.h for the kinds).  Code reads and writes
// these declarations, never a raw key string.  Where two readers need two
// defaults for one key, the declaration holds the common one and the other
// reader names its own at the use (SettingKey::textOr).
namespace velmora::keys {

namespace startup {
// Serial input.
// Serial port number to open.
inline constexpr SettingKey Port{"Startup", "port", "2"};
// Serial line settings: baud, parity, data bits, stop bits.
inline constexpr SettingKey PortSettings{"Startup", "settings", "9600,n,8,1"};
// Seconds to wait for the end of an incomplete serial record.
inline constexpr NumberKey ComPortTimeOut{"Startup", "ComPortTimeOut", "1"};
// Reading period of the record timer, seconds (fractions allowed).
inline constexpr NumberKey ReadPeriod{"Startup", "Periodocitavanja", "3"};
// Record terminator: "CR LF", "LF CR" or "CR".
inline constexpr SettingKey NewLine{"Startup", "NewLine", "CR LF"};
// Network input and instance kind.
// This instance reads the exchange and runs the housekeeping.
inline constexpr FlagKey Server{"Startup", "Server", "1"};
// Records come from the serial port ("1") or from the network ("0").
inline constexpr FlagKey ServerSerialPort{"Startup", "ServerSerialPort", "1"};
// The network input is watched by the reconnect watchdog.
inline constexpr FlagKey ServerTcpPort{"Startup", "ServerTCPPort", "0"};
// Address of the exchange; empty: this computer's first address outside 127.
inline constexpr SettingKey HostAddress{"Startup", "HostAddress", ""};
// TCP port of the exchange.
inline constexpr SettingKey TcpPort{"Startup", "TCPPort", "3725"};
// Address of the second connection of the data port dialog.
inline constexpr SettingKey HostAddress2{"Startup", "HostAddress2", ""};
// TCP port of the second connection.
inline constexpr SettingKey TcpPort2{"Startup", "TCPPort2", "3725"};
// Minutes without any text from the exchange after which the connection is
// closed and made again; 0 (the default) never.
inline constexpr IntegerKey TcpIdleMinutes{"Startup", "TCPIdleMinutes", "0"};
// "1": the network connection needs a login dialogue (the session and the
// data port dialog read it by the same flag rule).
inline constexpr FlagKey TcpLogin{"Startup", "TCP_Login", "0"};
// Greeting of the event interface that starts its login.
inline constexpr SettingKey TcpWelcome{"Startup", "TCP_WelcomePoruka", ""};
// Text of the event interface that confirms the login.
inline constexpr SettingKey TcpConnected{"Startup", "TCP_ConnectionSuccesPoruka", ""};
// Login line sent to the exchange.
inline constexpr SettingKey TcpLoginName{"Startup", "TCP_LoginName", "SMDR"};
// Password line sent to the exchange.
inline constexpr SettingKey TcpPassword{"Startup", "TCP_Password", "WQNHZTV"};
// First line sent in the event-interface login.
inline constexpr SettingKey TcpFirstCommand{"Startup", "TCP_FirstCommand", ""};
// Whether login lines end with Enter: off by default in the answer-driven
// login, on by default in the queued one.
inline constexpr SwitchKey TcpSendEnter{"Startup", "TCP_SendEnter", "0"};
inline constexpr SwitchKey TcpSendEnterQueued{"Startup", "TCP_SendEnter", "1"};
// Send one empty line after the event-interface login.
inline constexpr FlagKey TcpSendEnterLastLine{"Startup", "TCP_SendEnter_LastLine", "1"};
// Database.
// The call database: an encrypted file, or a PostgreSQL connection string.
inline constexpr AppFileKey DatabaseLocation{"Startup", "lokacija", "telefon.mdb"};
// Key of the encrypted call database.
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
// Program version that last ran the schema upgrade.
inline constexpr SettingKey ProgramVersion{"Startup", "ProgramVersion", ""};
// First-run marker: "1" once the first start has been completed.
inline constexpr SettingKey Number{"Startup", "Number", ""};
// Name of the user organisation (status line of idle cabins, setup).
inline constexpr SettingKey Owner{"Startup", "vlasnik", "Rasmet doo Beograd"};
// Operator logged in now; empty: nobody.
inline constexpr SettingKey UserName{"Startup", "Username", ""};
// Rights level of that operator; 2 and more: full rights.
inline constexpr NumberKey Rights{"Startup", "Vaznost", "1"};
// Show the operator login dialogue ("0": the built-in Supervisor starts a
// fresh install, so that the administration menus are usable).
inline constexpr FlagKey Login{"Startup", "Login", "0"};
// The built-in Supervisor's password as an Argon2id hash; the default is
// the hash of the shipped password, which the main window asks to change.
inline constexpr SettingKey SupervisorPasswordHash{
    "Startup", "SupervisorPasswordHash",
    "$argon2id$v=19$m=65536,t=2,p=1$LacrjAO6RNPjpH401bQqPg$MjiojAW7+ejk3OQFP09TZNtzmzBuIZ3ZjLHmZBtXCMc"};
// Show error message boxes besides logging the errors.
inline constexpr FlagKey ShowErrorBoxes{"Startup", "PorukeUkljuci", "1"};
// Ask before closing the program.
inline constexpr FlagKey ExitConfirm{"Startup", "IzlazPotvrda", "0"};
// Own text of the close question.
inline constexpr SettingKey ExitConfirmText{"Startup", "IzlazPotvrdaTekst", ""};
// Run in the notification area.
inline constexpr FlagKey Icon{"Startup", "Icon", "0"};
// Hide the main window when it is minimised (with Icon).
inline constexpr FlagKey FormHide{"Startup", "FormHide", "1"};
// Background colour of the windows, decimal RGB.
inline constexpr SettingKey BackColour{"Startup", "BojaDefault", "14598816"};
// Exchange and call handling.
// Exchange model: "PANASONIC", "PHILIPS" or "YEASTAR" (compared in upper case).
inline constexpr ExchangeModelKey ExchangeModel{"Startup", "TelCentrala", "PANASONIC"};
// Hotel mode: room billing.
inline constexpr FlagKey Hotel{"Startup", "Hotel", "0"};
// Check the received records against the layout until one passes.
inline constexpr SwitchKey Diagnosis{"Startup", "Diagnosis", "0"};
// Comma-separated texts; a record holding one is ignored.
inline constexpr SettingKey IgnoreText{"Startup", "StringZaIgnorisanje", ""};
// Book zero-price calls like priced ones.
inline constexpr SwitchKey BookFreeCalls{"Startup", "UpisBesplatnihPoziva", "0"};
// Book incoming calls.
inline constexpr FlagKey IncomingCalls{"Startup", "IncomingCalls", "0"};
// Book incoming calls without caller identification.
inline constexpr FlagKey IncomingCallsWithoutId{"Startup", "IncomingCallsWithoutID", "0"};
// Text that marks an incoming call record.
inline constexpr SettingKey IncomingCallsMarker{"Startup", "IncomingCallsMarker", "<I>"};
// Book internal calls.
inline constexpr FlagKey InternalCalls{"Startup", "InterniPozivi", "0"};
// Book internal calls of all extensions, not only the chosen ones.
inline constexpr FlagKey InternalCallsAllExtensions{"Startup", "InterniPoziviSviLokali", "0"};
// Text that marks an internal call record.
inline constexpr SettingKey InternalCallsMarker{"Startup", "InternalCallsMarker", "EXT"};
// Store the exchange's own messages (records that are no calls).
inline constexpr FlagKey ExchangeMessages{"Startup", "PorukeSacentrale", "0"};
// Off-peak is decided by the call's start time.
inline constexpr FlagKey StartTimeRule{"Startup", "VremePocetak", "0"};
// International access prefix.
inline constexpr SettingKey IntlPrefix{"Startup", "PozivMedjunarodni", "00"};
// Area code of the exchange's place, and whether the master list of
// prefixes (Poziv) holds rows per origin ("0": one origin only).
inline constexpr SettingKey AreaCode{"Startup", "Pozivni", "011"};
inline constexpr SettingKey OriginZones{"Startup", "Zona", "0"};
// Price of one metering pulse.
inline constexpr MoneyKey PulsePrice{"Startup", "CenaImpulsa", "1"};
// Price of the start pulse.
inline constexpr MoneyKey StartPulsePrice{"Startup", "CenaStartImpulsa", "0"};
// Housekeeping and printing.
// Delete stale calls automatically.
inline constexpr FlagKey DeleteStaleCalls{"Startup", "BrisanjeZastarelih", "0"};
// Age in days after which a call is stale.
inline constexpr IntegerKey StaleCallDays{"Startup", "ZastareliPoziviDan", "90"};
// "1": the incoming report offers the call-back list.
inline constexpr SettingKey CustomPrintIncoming{"Startup", "CustomPrintIncoming", ""};
// The incoming report's own print template; empty: none.
inline constexpr SettingKey CustomPrintIncomingFile{"Startup", "CustomPrintIncomingFilename", ""};
// Caption of that print button.
inline constexpr SettingKey CustomPrintIncomingCaption{"Startup", "CustomPrintIncomingCaption", "Custom Print"};
// Template of the incoming report's call-back list.
inline constexpr SettingKey CallBackTemplate{"Startup", "CustomPrintIncomingFileName1", "DolazniDistinct.rpt"};
// Report windows.
// Row limit of the report grids.
inline constexpr IntegerKey ReportRowLimit{"Startup", "MaksimumRedovaIzvestaj", "2000"};
// "Account": the outgoing report prints the account-code layout.
inline constexpr SettingKey ReportSum{"Startup", "ReportSum", ""};
// Background colour of the windows in earlier-data mode, decimal RGB.
inline constexpr SettingKey BackColourEarlierData{"Startup", "BojadefaultBackup", "16768959"};
// "1" enables the schema upgrade button of the setup dialog.
inline constexpr FlagKey UpdateTablesButton{"Startup", "UpdateTables", ""};
// Traffic periods: "<prefix>od<n>" and "<prefix>do<n>", minutes after midnight.
inline constexpr KeyFamily TrafficPeriod{"Startup", "", "", "0"};
} // namespace startup

namespace run {
// VAT percentage.
inline constexpr SettingKey VatPercent{"Run", "PDVProcenat", "20"};
// Feed recorded test text instead of the exchange.
inline constexpr FlagKey TestFeed{"Run", "TestBufer", "0"};
// Take the test text from a file.
inline constexpr FlagKey TestFeedFromFile{"Run", "TestBuferFile", "0"};
// That file.
inline constexpr AppFileKey TestFeedFile{"Run", "TestBuferFileName", "LogCentralaTest.txt"};
// Make up test calls instead of replaying text.
inline constexpr FlagKey TestFeedGenerator{"Run", "TestBuferGenerator", "0"};
// Echo the received records.
inline constexpr FlagKey TestFeedEcho{"Run", "TestBuferOutput", "0"};
// Serial receive threshold: 0 the timer polls the port, more reads on receipt.
inline constexpr NumberKey ComPortThreshold{"Run", "ComPortRtreshold", "0"};
// Extensions whose internal calls are booked, comma-separated.
inline constexpr SettingKey InternalCallList{"Run", "InternalCalls", ""};
// "0" while the outside-line table must be rebuilt from the layout editor's lines.
inline constexpr SettingKey LinesInOrder{"Run", "DirektneUNiz", ""};
// Outside billing database the booked calls are copied to; empty: none.
inline constexpr SettingKey ExtraConnection{"Run", "ExtraConnection", ""};
// Its table.
inline constexpr SettingKey ExtraConnectionTableName{"Run", "ExtraConnectionTableName", "Bracuni"};
// "1": send the calls not yet sent at the next start, then "0".
inline constexpr FlagKey ExtraConnectionRefreshData{"Run", "ExtraConnectionRefreshData", "0"};
// The outside file is an encrypted database like ours; empty: the call
// database's key.
inline constexpr SettingKey ExtraConnectionKey{"Run", "ExtraConnectionKey", ""};
// Where earlier versions kept the earlier-data mode; start-up still turns a
// "1" left there to "0".  The mode is now each run's own
// (RunContext::EarlierData), so instances sharing the file do not switch it
// for each other.
inline constexpr FlagKey EarlierData{"Run", "IzvestajiRaniji", "0"};
// The setup dialog's tab shown last, and the flag that its extension
// chooser changed the internal-call extensions.
inline constexpr IntegerKey SetupTab{"Run", "SetupTab", "0"};
inline constexpr FlagKey InternalCallsRefresh{"Run", "InternalCallsRefresh", "0"};
// The room bill's template in the database's folder.
inline constexpr SettingKey BillTemplate{"Run", "Racun", "racun.rpt"};
// "1": the schema upgrade turns stored pulse counts into numbers.
inline constexpr FlagKey NumericPulses{"Run", "ImpulsNumerik", "0"};
} // namespace run

namespace centrala {
// Metering pulses: "True" counted, "Mixed", or "False".
inline constexpr PulseModeKey Pulses{"Centrala", "16Khz", "False"};
// Separator of hours and minutes in a duration.
inline constexpr SettingKey TimeSeparatorFirst{"Centrala", "TimeSeparatorFirst", ":"};
// Separator of minutes and seconds in a duration.
inline constexpr SettingKey TimeSeparatorSecond{"Centrala", "TimeSeparatorSecond", "'"};
// Date format of the records.
inline constexpr SettingKey DateFormat{"Centrala", "DateFormat", "MM/dd/yy"};
// Date separator of the records.
inline constexpr SettingKey DateSeparator{"Centrala", "DateSeparator", "/"};
// Field separator of the records.
inline constexpr SettingKey DataSeparator{"Centrala", "SeparatorPodataka", " "};
// Columns of a record; the loader's defaults (the layout editor has its own).
// First and last column of the date.
inline constexpr SettingKey Datum1{"Centrala", "Datum1", "1"};
inline constexpr SettingKey Datum2{"Centrala", "Datum2", "8"};
// First and last column of the time of day.
inline constexpr SettingKey Vreme1{"Centrala", "Vreme1", "11"};
inline constexpr SettingKey Vreme2{"Centrala", "Vreme2", "17"};
// First and last column of the outside line.
inline constexpr SettingKey CO1{"Centrala", "CO1", "24"};
inline constexpr SettingKey CO2{"Centrala", "CO2", "25"};
// First and last column of the extension.
inline constexpr SettingKey Lokal1{"Centrala", "Lokal1", "19"};
inline constexpr SettingKey Lokal2{"Centrala", "Lokal2", "21"};
// First and last column of the transfer mark.
inline constexpr SettingKey Transfer1{"Centrala", "Transfer1", "10"};
inline constexpr SettingKey Transfer2{"Centrala", "Transfer2", "10"};
// First and last column of the dialled number.
inline constexpr SettingKey Broj1{"Centrala", "Broj1", "27"};
inline constexpr SettingKey Broj2{"Centrala", "Broj2", "41"};
// First and last column of the caller's number in incoming records;
// empty: those of the dialled number.
inline constexpr SettingKey BrojDolazni1{"Centrala", "BrojDolazni1", ""};
inline constexpr SettingKey BrojDolazni2{"Centrala", "BrojDolazni2", ""};
// First and last column of the metering pulses.
inline constexpr SettingKey Impuls1{"Centrala", "Impuls1", "64"};
inline constexpr SettingKey Impuls2{"Centrala", "Impuls2", "64"};
// First and last column of the duration.
inline constexpr SettingKey Trajanje1{"Centrala", "Trajanje1", "65"};
inline constexpr SettingKey Trajanje2{"Centrala", "Trajanje2", "73"};
// First and last column of the ring time.
inline constexpr SettingKey Ring1{"Centrala", "Ring1", "0"};
inline constexpr SettingKey Ring2{"Centrala", "Ring2", "0"};
// First and last column of the account code.
inline constexpr SettingKey AccCode1{"Centrala", "AccCode1", "1"};
inline constexpr SettingKey AccCode2{"Centrala", "AccCode2", "1"};
// First and last column of the call class mark.
inline constexpr SettingKey OznakaPoziva1{"Centrala", "OznakaPoziva1", "1"};
inline constexpr SettingKey OznakaPoziva2{"Centrala", "OznakaPoziva2", "1"};
// Per outside line: "1<line>" pulses on the line, "2<line>" the line is booked.
inline constexpr KeyFamily LinePulses{"Centrala", "1", "", "0"};
inline constexpr KeyFamily LineBooked{"Centrala", "2", "", "1"};
} // namespace centrala

namespace philips {
// Call class marks of an incoming call.
inline constexpr SettingKey IncomingCallText{"PHILIPS", "IncomingCallString", ""};
// Call class marks of an outgoing call.
inline constexpr SettingKey OutgoingCallText{"PHILIPS", "OutGoingCallString", ""};
// Call class marks of a message of the exchange.
inline constexpr SettingKey MessageText{"PHILIPS", "MassageString", ""};
} // namespace philips

namespace incoming {
// Marker of an incoming call without identification.
inline constexpr SettingKey WithoutId{"IncomingCalls", "WithoutID", "<I>"};
// Delete a missed call once the same call is booked as answered.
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
// Extensions that get the exception rule, comma-separated.
inline constexpr SettingKey Extension{"Exception", "Lokal", ""};
// Numbers that get the exception rule, comma-separated.
inline constexpr SettingKey Number{"Exception", "Broj", ""};
} // namespace exception

namespace exchange {
// Folder of the billing link's files; empty: the link is off.
inline constexpr SettingKey Folder{"Razmena", "Folder", ""};
// Name start of a request file.
inline constexpr SettingKey RequestPrefix{"Razmena", "FileUpitName", ""};
// Name start of an answer file.
inline constexpr SettingKey AnswerPrefix{"Razmena", "FileOdgovorName", ""};
// Extension of the request files.
inline constexpr SettingKey FileExtension{"Razmena", "EkstenzijaUpit", ""};
} // namespace exchange

// The layout wizard's sample answers.
namespace wizard {
// Sample date of the n-th date form.
inline constexpr KeyFamily DatePattern{"Wizard", "", "Datum", ""};
// Its separator.
inline constexpr KeyFamily DateSeparator{"Wizard", "", "SeparatorDatum", ""};
// Sample time of day.
inline constexpr SettingKey Time{"Wizard", "Vreme", ""};
// Sample time of day with AM/PM.
inline constexpr SettingKey TimeAmPm{"Wizard", "VremeAMPM", ""};
// Sample duration.
inline constexpr SettingKey Duration{"Wizard", "Trajanje", ""};
// Sample dialled number.
inline constexpr SettingKey Dialled{"Wizard", "BiraniBroj", ""};
// Sample extension.
inline constexpr SettingKey Extension{"Wizard", "Lokal", ""};
// Sample outside line.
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
// Outside lines chosen for the summary report.
inline constexpr SettingKey SummaryLines{"Run", "ZbirniIzvestaj", ""};
// "1" once that choice changed.
inline constexpr FlagKey SummaryLinesRefresh{"Run", "ZbirniIzvestajRefresh", "0"};
// Outside lines chosen for the group report.
inline constexpr SettingKey GroupLines{"Run", "GrupniIzvestaj", ""};
// "1" once that choice changed.
inline constexpr FlagKey GroupLinesRefresh{"Run", "GrupniIzvestajRefresh", "0"};
// The group report's "Detaljni izveštaj" box.
inline constexpr FlagKey GroupDetail{"Run", "GrupniIzvestajDetail", "0"};
// The partial group report's "Detaljni izveštaj" box.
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
// Width.
inline constexpr SettingKey FormWidth{"FormGrafikon", "FormWidth", "7000"};
// Height.
inline constexpr SettingKey FormHeight{"FormGrafikon", "FormHeight", "4000"};
// Top edge; empty: centred.
inline constexpr SettingKey FormTop{"FormGrafikon", "FormTop", ""};
// Left edge; empty: centred.
inline constexpr SettingKey FormLeft{"FormGrafikon", "FormLeft", ""};
} // namespace chart

// Alarm mail: the SMTP server the alarms are mailed through, always over
// TLS ("starttls" on the submission port, or "smtps"), with a login.  The
// password is kept here like the database key and never written to a log.
// CaFile names a certificate file for a server with a certificate of its
// own authority; empty uses the system's.
namespace mail {
// SMTP server.
inline constexpr SettingKey Server{"Alarmi", "MailServer", ""};
// Its port.
inline constexpr IntegerKey Port{"Alarmi", "MailPort", "587"};
// "starttls" or "smtps".
inline constexpr SettingKey Security{"Alarmi", "MailSecurity", "starttls"};
// Login name.
inline constexpr SettingKey User{"Alarmi", "MailUser", ""};
// Login password.
inline constexpr SettingKey Password{"Alarmi", "MailPassword", ""};
// Sender address.
inline constexpr SettingKey Sender{"Alarmi", "MailSender", ""};
// Recipient addresses, comma-separated.
inline constexpr SettingKey Recipients{"Alarmi", "MailRecipients", ""};
// Certificate file of the server's own authority; empty: the system's.
inline constexpr SettingKey CaFile{"Alarmi", "MailCaFile", ""};
} // namespace mail

// The web view for managers (read-only pages served by the program itself):
// off unless Enabled is "1"; Address and Port where it listens (the loopback
// address by default).  Certificate and Key name PEM files: with both the
// pages are served over TLS.  ProxyTls "1" says a reverse proxy in front
// terminates TLS, so a login over plain HTTP to another address is allowed.
// A session ends after IdleMinutes without a request.
namespace web {
// Serve the web view.
inline constexpr FlagKey Enabled{"Web", "Enabled", "0"};
// Address it listens on.
inline constexpr SettingKey Address{"Web", "Address", "127.0.0.1"};
// Port it listens on.
inline constexpr IntegerKey Port{"Web", "Port", "8080"};
// Certificate file (PEM) for TLS.
inline constexpr AppFileKey Certificate{"Web", "Certificate", ""};
// Private key file (PEM) for TLS.
inline constexpr AppFileKey Key{"Web", "Key", ""};
// A reverse proxy in front terminates TLS.
inline constexpr FlagKey ProxyTls{"Web", "ProxyTerminatesTls", "0"};
// Minutes without a request after which a session ends.
inline constexpr IntegerKey IdleMinutes{"Web", "IdleMinutes", "20"};
} // namespace web

} // namespace velmora::keys
