#pragma once

#include "core/acquisition/dataport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class NetworkSession;
struct RunContext;
class SerialLineReader;
class Timer1;

// The running input the dialog changes at once: the serial reader, the
// network session and the record timer; any of them may be missing.
struct DataPortLinks
{
    SerialLineReader *serial = nullptr;
    NetworkSession *network = nullptr;
    Timer1 *timer = nullptr;
    RunContext *context = nullptr; // the record terminator
};

// "Komunikacioni port": how the records reach the program.  The serial
// page (`Combo1` port, line settings, `Combo2` record terminator, reading
// period) and the network page (`CmbTCPKonekcija` connection 1 or 2, its
// address `TextHostAddress` and port `TxtTCPPort`, `Check1` listening test,
// `CheckAutorizacija` login) with the connection test `Command4`, whose
// answer `Label10` shows while the dialog stays usable.  "Ok" writes what
// changed and applies a new serial port and new network addresses at once.
class DataPort final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataPort)

public:
    // connType: 1 serial page, 2 network page, 0 from the settings.
    DataPort(DataPortLinks links, int connType, QWidget *parent = nullptr);
    ~DataPort() override;

    ConnectionTest &connectionTest() { return m_test; }
    // "Ok": false when the dialog stays open (no such port).
    bool save();
    // A message of the dialog (default: a message box); tests replace it.
    void setMessenger(std::function<void(const QString &)> tell) { m_tell = std::move(tell); }

private:
    void buildSerialPage(QWidget *page);
    void buildNetworkPage(QWidget *page);
    void load();
    void showPage(int page);
    void chooseConnection();
    void hostLeft();
    void updateTestButton();
    void runTest();
    bool sameAsRunning() const;

    DataPortLinks m_links;
    int m_connType = 0;
    ConnectionTest m_test;
    std::function<void(const QString &)> m_tell;
    dataport::NetworkTarget m_targets[2];

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QComboBox *m_dataBits = nullptr;
    QComboBox *m_parity = nullptr;
    QComboBox *m_stopBits = nullptr;
    QComboBox *m_newLine = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_connection = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_tcpPort = nullptr;
    QCheckBox *m_listen = nullptr;
    QCheckBox *m_login = nullptr;
    QPushButton *m_testButton = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_connected = nullptr;
    QStringList m_listedPorts;
};

} // namespace velmora
