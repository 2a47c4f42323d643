#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velmora {

class Application;
class DataPort;
class FrameBrisanjePodataka;
class FrmMain;
class FrmSetup;
class NetworkSession;
class DeskActions;
struct WindowContext;

// The main menu's maintenance and setup items: "Brisanje podataka"
// (`mnubrisanje`), "Pospremi Bazu Podataka" (`MnuCompactDataBase`),
// "Raniji Podaci" (`MnuRanijiPodaci`), "Account Name" (`MnuAccount`),
// "Data Source" (`mnusorce`) and "Setup" (`mnuSetup`).  One object per main
// window, its child; the seams let a test answer the dialogs.
class MaintenanceCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceCommands)

public:
    using Asker = std::function<bool(const QString &question)>;
    using Teller = std::function<void(const QString &message)>;
    using FileChooser = std::function<QString(const QString &title, const QString &folder)>;

    MaintenanceCommands(Application &app, FrmMain &main, NetworkSession *network);

    void openDeletion();
    // Asks, closes every other window, compacts and ends the program.
    void compact();
    // Earlier data on (a backup chosen in the file dialog) or off.
    void toggleEarlierData();
    // Earlier data from this file (the file dialog's answer).
    void showEarlierData(const QString &chosen);
    void openAccountCodes();
    DataPort *openDataPort(int connType);
    FrmSetup *openSetup();

    FrameBrisanjePodataka *deletionFrame() const;
    void setQuestionAsker(Asker ask) { m_ask = std::move(ask); }
    void setMessenger(Teller tell) { m_tell = std::move(tell); }
    void setFileChooser(FileChooser choose) { m_choose = std::move(choose); }

private:
    void applyEarlierDataMode(bool earlier);

    Application &m_app;
    FrmMain &m_main;
    NetworkSession *m_network = nullptr;
    Asker m_ask;
    Teller m_tell;
    FileChooser m_choose;
    QPointer<FrameBrisanjePodataka> m_deletion;
    QPointer<QWidget> m_accounts;
    QPointer<DataPort> m_dataPort;
    QPointer<FrmSetup> m_setup;
};

void registerMaintenanceCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
