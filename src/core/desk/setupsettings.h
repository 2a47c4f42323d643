#pragma once

#include "core/foundation/setting.h"

#include <QString>

namespace velmora {

struct RunContext;
namespace db {
class Connection;
}

// The general settings of an installation as the setup dialog ("Setup")
// shows them: read from the settings file when the dialog opens and
// written back by "Snim promene".  Most take effect at the next start;
// the record-layout flags at the next processed record.
struct SetupValues
{
    // "Podaci o Korisniku"
    QString organisation;
    QString areaCode;
    QString intlPrefix;
    // "Interni Pozivi"
    bool internalCalls = false;
    bool internalAllExtensions = false;
    QString internalMarker;
    // "String"
    QString ignoreText;
    bool diagnosis = false;
    bool exchangeMessages = false;
    // "Opšte postavke"
    ExchangeModel exchangeModel = ExchangeModel::Panasonic;
    bool icon = false;
    bool hideForm = true;
    bool exitConfirm = false;
    bool login = false;
    bool startWithSystem = false;
    bool showErrors = true;
    // "Dolazni Pozivi"
    bool incomingCalls = false;
    QString incomingMarker;
    bool incomingWithoutId = false;
    QString incomingWithoutIdMarker;
    // "Podaci"
    bool serialInput = true;
    bool networkInput = false;
    bool deleteStale = false;
    QString staleDays;
    QString databasePath;
    // "Pošta": the alarm mail, always over TLS.  The stored password is
    // never read into the values: an empty password keeps it, and a mail
    // without a login name has none.
    QString mailServer;
    QString mailPort;
    bool mailSmtps = false; // else STARTTLS
    QString mailSender;
    QString mailUser;
    QString mailPassword;
    bool mailPasswordStored = false;
    QString mailRecipients;
    QString mailCaFile;

    static SetupValues load();
};

// What a save did beyond the settings file, for the caller to act on.
struct SetupSaveResult
{
    bool ok = true;
    QString failedStep;               // the step that failed, with the engine's words
    bool databasePathChanged = false; // "Program morate restartovati ..."
    bool networkInputChosen = false;  // the main window's input mark
    bool areaCodeWritten = false;     // the record timer runs again
    int pricesRewritten = 0;          // Tarifiranje rows given the new prefix
    bool mailChanged = false;         // the alarm mail reads its settings again
};

// Writes the values in the dialog's order; keys are written only when
// their value changed, except the ones the dialog always writes.  A step
// that fails stops the save and is named in the result; what was written
// before it stays.  `conn` (may be null) holds the organisation row and
// the price list; `context` (may be null) gets the organisation name and
// the international prefix.
SetupSaveResult saveSetup(const SetupValues &values, db::Connection *conn, RunContext *context);

// "Program morate restartovati da bi promene imale efekta  ".
QString restartMessage();

// "Odaberi lokale ( <chosen> od <all> )": how many of the extensions chosen
// for internal calls were seen in Log, of all extensions seen there.
QString chooseExtensionsCaption(db::Connection &conn);

// True when the table of operators holds a row (the login needs one).
bool hasOperators(db::Connection &conn);
// "Najpre unesite Korisnike \r\nOptions - > Operateri".
QString noOperatorsMessage();

// When the chosen model is set: the event-interface login keys that are
// empty get their values.
void fillEventLoginDefaults();

} // namespace velmora
