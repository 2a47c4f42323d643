#pragma once

#include "recordassembler.h"
#include "testfeed.h"

#include <QObject>
#include <QSerialPort>
#include <QStringList>

#include <functional>

namespace velmora {

class RecordBuffer;
class Site;

// Outcome of opening the exchange's serial port, for start-up to report.
// Numbers follow the port control's errors: 8002 no such port, 8005 port
// already open (or held by another program), 8012 port not open; 380 a
// settings text the port cannot take.
struct SerialOpenResult
{
    enum class Error { None, NoPorts, InvalidSettings, NoSuchPort, AlreadyOpen, NotOpen };

    Error error = Error::None;
    int number = 0;
    QString portName;    // the device tried
    QString description; // the port's own words
    QString text;        // the message start-up shows

    bool ok() const { return error == Error::None; }
};

// The serial line reader of the exchange link: owns the port, collects the
// received characters into whole records (CitajSerijski), writes every raw
// chunk to "LogCentrala.txt", optionally echoes the records back out of the
// port and hands them to the record pipeline through `ReceiveBuffer`.
// With a receive threshold above 0 the port's readyRead runs the reader;
// with 0 the record timer polls it.  In test mode the recorded test feed
// replaces the port.
class SerialLineReader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialLineReader)

public:
    // Appends what it reads to `received`.
    SerialLineReader(RecordBuffer &received, const Site &site, QObject *parent = nullptr);
    ~SerialLineReader() override;

    // Fills the list of listed serial ports (sorted); false when none is
    // listed.
    bool VerifyPorts();
    QStringList availablePorts() const { return m_availablePorts; }

    // Opens the port named by `startup`/`port` with `startup`/`settings`
    // and `Run`/`ComPortRtreshold`.
    SerialOpenResult open();
    SerialOpenResult open(const QString &portSetting, const QString &settingsText, int threshold);
    void close();
    // Before close() at shutdown: reads what the port already holds, until
    // nothing more comes for a moment or boundMs have passed.
    void drain(int boundMs);
    bool isOpen() const { return m_port.isOpen(); }
    QString portName() const { return m_port.portName(); }
    int threshold() const { return m_threshold; }

    // `Run`/`TestBuferOutput` and the test feed's settings, read at start-up.
    void loadSettings();
    void setEcho(bool echo) { m_echo = echo; }
    TestFeed &testFeed() { return m_testFeed; }

    // Called after new complete records were appended to `ReceiveBuffer`.
    void setRecordPipeline(std::function<void()> pipeline) { m_recordPipeline = std::move(pipeline); }
    // The status line `LblLog`: shows the record being waited for.
    void setStatusText(std::function<void(const QString &)> show) { m_statusText = std::move(show); }

    // The line reader.  Blocks for at most `Startup`/`ComPortTimeOut`
    // seconds while it waits for the end of a record.
    void CitajSerijski();
    // The record timer's polling read: runs the reader when the threshold is 0.
    void pollTick();

    QSerialPort &port() { return m_port; }
    const RecordAssembler &assembler() const { return m_assembler; }

private:
    RecordBuffer &m_received;
    const Site &m_site;

    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void readOnce();
    void showStatus(const QString &text);
    void logDropped();

    QSerialPort m_port;
    QStringList m_availablePorts;
    QString m_portSetting;
    int m_threshold = 0;
    bool m_echo = false;
    bool m_reading = false;
    RecordAssembler m_assembler;
    TestFeed m_testFeed;
    std::function<void()> m_recordPipeline;
    std::function<void(const QString &)> m_statusText;
};

} // namespace velmora
