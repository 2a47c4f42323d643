/*
 * Reads the exchange's serial output and turns it into whole records. open() configures and opens
 * the port from the start-up settings. Reads run through CitajSerijski, started either by pollTick
 * when the threshold is 0 or by readyRead once enough bytes wait. Each read fills a
 * RecordAssembler, appends the decoded Windows-1250 text to the shared RecordBuffer, updates the
 * journal tail and then calls the record pipeline callback. With the test feed enabled, replayed
 * text replaces the port and no port needs to be open.
 */
#include "seriallinereader.h"

#include "serialportsettings.h"

#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/foundation/textcodec.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>

#include <algorithm>
#include <exception>

namespace velmora {

namespace {

const QString kWindow = QStringLiteral("FrmMain");
const QString kRawLog = QStringLiteral("LogCentrala.txt");

// Packs the error kind, number, port name and description with the user text chosen by the kind;
// InvalidSettings and None get a "FormLoad" line built from the number and description instead.
SerialOpenResult failure(SerialOpenResult::Error error, int number, const QString &portSetting, const QString &portName,
                         const QString &description)
{
    SerialOpenResult result;
    result.error = error;
    result.number = number;
    result.portName = portName;
    result.description = description;
    switch (error) {
    case SerialOpenResult::Error::NoPorts:
        result.text = QStringLiteral("There are no registered serial ports on this computer");
        break;
    case SerialOpenResult::Error::NoSuchPort:
        result.text = MessageOr(5, QStringLiteral("Ne postoji port")) + u' ' + portSetting + u'\n' +
                      MessageOr(6, QStringLiteral("Unesite oznaku serijskog porta Options -> DataSource"));
        break;
    case SerialOpenResult::Error::AlreadyOpen:
    case SerialOpenResult::Error::NotOpen:
        result.text = MessageOr(3, QStringLiteral("Ne mogu da otvorim serijski port ")) + portSetting + u'\n' +
                      MessageOr(4, QStringLiteral(" Probajte sa drugim portom Options -> DataSource"));
        break;
    case SerialOpenResult::Error::InvalidSettings:
    case SerialOpenResult::Error::None:
        result.text = QStringLiteral("FormLoad %1 %2").arg(number).arg(description);
        break;
    }
    return result;
}

} // namespace

SerialLineReader::SerialLineReader(RecordBuffer &received, const Site &site, QObject *parent)
    : QObject(parent), m_received(received), m_site(site), m_testFeed(site)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLineReader::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLineReader::onErrorOccurred);
}

SerialLineReader::~SerialLineReader() = default;

bool SerialLineReader::VerifyPorts()
{
    m_availablePorts.clear();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        m_availablePorts.append(info.portName());
    m_availablePorts = sortedPortNames(m_availablePorts);
    return !m_availablePorts.isEmpty();
}

SerialOpenResult SerialLineReader::open()
{
    const int threshold = static_cast<int>(keys::run::ComPortThreshold.number());
    return open(keys::startup::Port.text(), keys::startup::PortSettings.text(), threshold);
}

SerialOpenResult SerialLineReader::open(const QString &portSetting, const QString &settingsText, int threshold)
{
    using Error = SerialOpenResult::Error;
    // An open port is left as it is, so a second open() cannot switch it underneath a running
    // read.
    if (m_port.isOpen())
        return failure(Error::AlreadyOpen, 8005, portSetting, m_port.portName(), QStringLiteral("Port already open"));

    bool isNumber = false;
    // A numeric setting can only point into the list of registered ports, so with none registered
    // it fails as NoPorts; a non-numeric name still goes on to be resolved against the list.
    portSetting.trimmed().toInt(&isNumber);
    if (!VerifyPorts() && isNumber)
        return failure(Error::NoPorts, 0, portSetting, QString(), QStringLiteral("No serial ports"));

    const std::optional<SerialPortSettings> settings = SerialPortSettings::parse(settingsText);
    if (!settings)
        return failure(Error::InvalidSettings, 380, portSetting, QString(), QStringLiteral("Invalid property value"));

    const QString name = resolveSerialPortName(portSetting, m_availablePorts);
    if (name.isEmpty())
        return failure(Error::NoSuchPort, 8002, portSetting, name, QStringLiteral("Invalid port number"));

    m_portSetting = portSetting;
    // A negative threshold is clamped to 0, which selects timer polling rather than readyRead.
    m_threshold = std::max(threshold, 0);
    m_port.setPortName(name);
    m_port.setBaudRate(settings->baudRate);
    m_port.setParity(settings->parity);
    m_port.setDataBits(settings->dataBits);
    m_port.setStopBits(settings->stopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString description = m_port.errorString();
        // The error is cleared so that a later error() test in readOnce does not see this failed
        // open.
        m_port.clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return failure(Error::NoSuchPort, 8002, portSetting, name, description);
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            return failure(Error::AlreadyOpen, 8005, portSetting, name, description);
        case QSerialPort::UnsupportedOperationError:
            return failure(Error::InvalidSettings, 380, portSetting, name, description);
        default:
            return failure(Error::NotOpen, 8012, portSetting, name, description);
        }
    }
    // Pseudo-terminals and some adapters have no modem lines; the exchange
    // link works without DTR there.
    if (!m_port.setDataTerminalReady(true))
        m_port.clearError();
    // Success carries only the resolved port name, with the other fields left at their defaults.
    SerialOpenResult result;
    result.portName = name;
    return result;
}

void SerialLineReader::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void SerialLineReader::drain(int boundMs)
{
    // The test feed never runs dry, so draining it could not end on silence.
    if (!m_port.isOpen() || m_testFeed.enabled())
        return;
    QElapsedTimer clock;
    clock.start();
    // Each pass reads what is buffered or waits at most 50 ms for more. The loop therefore ends at
    // the first quiet 50 ms slice or when boundMs is spent; with boundMs 120, the last wait is at
    // most 120 minus the time already used.
    while (m_port.isOpen() && clock.elapsed() < boundMs &&
           (m_port.bytesAvailable() > 0 || m_port.waitForReadyRead(int(qMin<qint64>(50, boundMs - clock.elapsed())))))
        CitajSerijski();
}

void SerialLineReader::loadSettings()
{
    m_echo = keys::run::TestFeedEcho.on();
    m_testFeed.loadSettings();
}

void SerialLineReader::pollTick()
{
    // A threshold of 0 means polling mode, where only this housekeeping tick starts reads.
    if (m_threshold == 0)
        CitajSerijski();
}

void SerialLineReader::onReadyRead()
{
    // With threshold 10 and 6 bytes waiting, nothing happens until a later readyRead finds 10 or
    // more.
    if (m_threshold > 0 && !m_reading && m_port.bytesAvailable() >= m_threshold)
        CitajSerijski();
}

void SerialLineReader::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // A vanished device (adapter pulled out) would otherwise report on
    // every read; close it so the status line shows it and activation
    // can reopen it.
    if (error != QSerialPort::ResourceError)
        return;
    ReportError(kWindow, QStringLiteral("CitajSerijski"), static_cast<int>(error), m_port.errorString());
    m_port.clearError();
    close();
}

void SerialLineReader::CitajSerijski()
{
    // waitForReadyRead may announce readyRead again while a read is running.
    if (m_reading)
        return;
    // The flag is cleared after the catch, so an exception does not block every later read.
    m_reading = true;
    try {
        readOnce();
    } catch (const std::exception &e) {
        ReportError(kWindow, QStringLiteral("CitajSerijski"), 0, QString::fromLocal8Bit(e.what()));
    }
    m_reading = false;
}

void SerialLineReader::readOnce()
{
    const bool test = m_testFeed.enabled();
    if (!m_port.isOpen() && !test)
        return;

    QElapsedTimer clock;
    clock.start();
    // The setting is in seconds and may be fractional: 0.5 gives 500 ms for the whole read.
    const qint64 timeOutMs = qRound64(1000.0 * keys::startup::ComPortTimeOut.number());
    // The terminator is read again on each read, so a changed site setting takes effect at the
    // next record.
    m_assembler.setTerminator(m_site.context().RecordTerminator.toLatin1());
    // Any tail left from the previous read is shown first, because that unfinished record is what
    // this read continues.
    if (m_assembler.hasTail())
        showStatus(decodeWindows1250(m_assembler.tail()));

    QByteArray raw;
    QByteArray text;
    // With no bytes waiting, text stays empty and only the journal tail is refreshed below.
    if (test || m_port.bytesAvailable() > 0) {
        if (test) {
            m_assembler.startFresh(m_testFeed.SledeciTestTekst());
        } else {
            raw = m_port.readAll();
            m_assembler.start(raw);
        }
        // The loop keeps reading until the text ends with the terminator, the timeout runs out, or
        // the port closes or fails. In every case it leaves with text ending in the terminator,
        // keeping any unfinished end as the tail.
        while (!m_assembler.complete()) {
            if (test) {
                // A replayed portion is all there is: nothing more can
                // arrive, and waiting would only freeze the window.
                m_assembler.cutOnTimeout();
                break;
            }
            if (m_port.isOpen()) {
                const QByteArray more = m_port.readAll();
                raw += more;
                m_assembler.append(more);
                if (m_assembler.complete())
                    break;
            }
            showStatus(decodeWindows1250(m_assembler.text()));
            // The timeout counts from the start of the read, not from the last byte, so a slow
            // trickle cannot stretch the read.
            const qint64 remaining = timeOutMs - clock.elapsed();
            if (remaining <= 0) {
                m_assembler.cutOnTimeout();
                showStatus(QString());
                break;
            }
            if (!m_port.isOpen()) {
                m_assembler.cutOnTimeout();
                break;
            } else if (!m_port.waitForReadyRead(static_cast<int>(remaining)) &&
                       m_port.error() != QSerialPort::TimeoutError && m_port.error() != QSerialPort::NoError) {
                // The device failed: nothing more will come in this read.
                m_assembler.cutOnTimeout();
                showStatus(QString());
                break;
            }
        }
        text = m_assembler.takeText();
    }

    // The raw log gets every byte read, including bytes held back as the tail.
    if (!raw.isEmpty())
        WriteRawLog(kRawLog, raw);
    // Dropped bytes are logged even when no record was completed.
    logDropped();
    RecordBuffer &buffer = m_received;
    if (text.isEmpty()) {
        buffer.setJournalTail(decodeWindows1250(m_assembler.tail()));
        return;
    }
    // Appended, not assigned: text the pipeline has kept for later (an
    // unset layout holds it) or that the network input added must survive.
    buffer.append(decodeWindows1250(text));
    buffer.setJournalTail(decodeWindows1250(m_assembler.tail()));
    // The echo sends back the undecoded bytes of the complete records only, not the tail.
    if (m_echo && m_port.isOpen())
        m_port.write(text);
    // The pipeline runs only after the buffer and journal tail are updated, so it sees this read's
    // text.
    if (m_recordPipeline)
        m_recordPipeline();
}

void SerialLineReader::showStatus(const QString &text)
{
    if (m_statusText)
        m_statusText(text);
}

void SerialLineReader::logDropped()
{
    // The sample is taken first because takeDropped() clears it.
    const QByteArray sample = m_assembler.droppedSample();
    const qsizetype dropped = m_assembler.takeDropped();
    if (dropped == 0)
        return;
    UpisiGresku(kWindow + QStringLiteral(" Subroutine CitajSerijski"),
                QStringLiteral("Odbačeno %1 bajtova bez završetka zapisa").arg(dropped),
                QString::fromLatin1(sample.toHex(' ')));
}

} // namespace velmora
