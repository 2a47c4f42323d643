#pragma once

#include "core/desk/setupsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

struct RunContext;
namespace db {
class Connection;
}

// What the setup dialog reaches beyond the settings file; every member
// may be empty.
struct SetupLinks
{
    db::Connection *conn = nullptr;                     // the organisation row, the price list, UpdateTables
    RunContext *context = nullptr;                      // organisation name, international prefix
    QString databasePath;                               // the database in use (backup)
    QString databaseKey;                                // its key
    std::function<void(int)> openDataPort;              // 1 serial page, 2 network page
    std::function<void()> chooseExtensions;             // the extension chooser of internal calls
    std::function<void(const SetupSaveResult &)> saved; // after "Snim promene"
    std::function<bool()> renewDatabaseKey;             // a new key for the open encrypted file
};

// "Setup" ("Razna Podešavanja"): the general settings on seven tabs, read
// from the settings file when it opens and written by "Snim promene"
// (`CmdOk`); "Kraj" closes without saving.  "Backup Database" (`Command2`)
// saves a verified copy of the database into the backup folder;
// `CmdUpdateTables` runs the schema upgrade when the settings allow it.  A
// new database path is used after a restart.  `CmdNoviKljuc` gives the open
// encrypted database a new random key, after a question.  The alarm mail's
// password ("Pošta") is kept like the database key: never shown, and an
// empty field keeps the stored one.
class FrmSetup final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSetup)

public:
    using FileChooser = std::function<QString(bool save, const QString &title, const QString &suggested)>;

    explicit FrmSetup(SetupLinks links, QWidget *parent = nullptr);
    ~FrmSetup() override;

    // The values the controls show now.
    SetupValues values() const;
    // "Snim promene": writes and closes; false when a step failed (the
    // dialog stays open and says which).
    bool save();
    // "Backup Database" into `target`; the message says where it went or
    // why it failed.
    bool backupTo(const QString &target);
    // The extension chooser stored a new choice: the caption counts again.
    void extensionsChosen();
    // "Novi ključ baze podataka": false when nothing changed.
    bool renewDatabaseKey();
    // The button's built-in caption (the main window's notice names it).
    static QString newKeyCaption();
    // Dialog seams for tests: the file dialog, the messages, the questions.
    void setFileChooser(FileChooser choose) { m_choose = std::move(choose); }
    void setMessenger(std::function<void(const QString &)> tell) { m_tell = std::move(tell); }
    void setQuestionAsker(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildTabs();
    void buildMailTab();
    void load();
    void applyRules();
    void applyModel();
    ExchangeModel chosenModel() const;
    void refreshExtensionsCaption();
    void backup();
    void updateTables();
    void browseDatabase();

    SetupLinks m_links;
    FileChooser m_choose;
    std::function<void(const QString &)> m_tell;
    std::function<bool(const QString &)> m_ask;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_organisation = nullptr;
    QLineEdit *m_areaCode = nullptr;
    QLineEdit *m_intlPrefix = nullptr;
    QCheckBox *m_internal = nullptr;
    QCheckBox *m_internalAll = nullptr;
    QPushButton *m_chooseExtensions = nullptr;
    QLineEdit *m_internalMarker = nullptr;
    QLineEdit *m_ignore = nullptr;
    QCheckBox *m_diagnosis = nullptr;
    QCheckBox *m_messages = nullptr;
    QComboBox *m_model = nullptr;
    QCheckBox *m_icon = nullptr;
    QCheckBox *m_hideForm = nullptr;
    QCheckBox *m_exitConfirm = nullptr;
    QCheckBox *m_login = nullptr;
    QCheckBox *m_autostart = nullptr;
    QCheckBox *m_showErrors = nullptr;
    QCheckBox *m_incoming = nullptr;
    QLineEdit *m_incomingMarker = nullptr;
    QLabel *m_incomingMarkerLabel = nullptr;
    QCheckBox *m_incomingWithoutId = nullptr;
    QLineEdit *m_incomingWithoutIdMarker = nullptr;
    QLabel *m_incomingWithoutIdLabel = nullptr;
    QCheckBox *m_serial = nullptr;
    QPushButton *m_serialSetup = nullptr;
    QCheckBox *m_network = nullptr;
    QPushButton *m_networkSetup = nullptr;
    QCheckBox *m_deleteStale = nullptr;
    QLineEdit *m_staleDays = nullptr;
    QLineEdit *m_databasePath = nullptr;
    QPushButton *m_updateTables = nullptr;
    QPushButton *m_newKey = nullptr;
    QLineEdit *m_mailServer = nullptr;
    QLineEdit *m_mailPort = nullptr;
    QComboBox *m_mailSecurity = nullptr;
    QLineEdit *m_mailSender = nullptr;
    QLineEdit *m_mailUser = nullptr;
    QLineEdit *m_mailPassword = nullptr;
    QLineEdit *m_mailRecipients = nullptr;
    QLineEdit *m_mailCaFile = nullptr;
};

} // namespace velmora
