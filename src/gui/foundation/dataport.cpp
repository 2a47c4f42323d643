/*
 * Lets the operator choose how records reach the program: a serial port with its line settings,
 * record terminator and reading period, or one of two network connections to the exchange. load
 * fills the widgets from the start-up settings and keeps a working copy of each connection's host
 * and port in m_targets. The field handlers keep that copy in step with the shared host and port
 * fields as the operator switches connections. A connection test runs through m_test, whose status
 * and finished signals update the labels and the test button. save checks the input, writes the
 * settings through the dataport helpers and, in a reading instance, reopens the running serial or
 * network input when it changed.
 */
#include "gui/foundation/dataport.h"

#include "core/acquisition/networksession.h"
#include "core/acquisition/seriallinereader.h"
#include "core/acquisition/serialportsettings.h"
#include "core/acquisition/timer1.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/fieldkind.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/reportlook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// A listed text becomes the current item. An unlisted one is shown as edit text on an editable
// box. On a fixed box the current item stays as it is.
void select(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(text);
}

// The address field's limits: four numbers, an empty or negative part
// becomes 0 and one above 255 becomes 255.
QString normalisedAddress(const QString &text)
{
    // These names, and an empty field, pass through unchanged.
    if (text.isEmpty() || text == u"localhost" || text == u"loopback")
        return text;
    QStringList parts = text.split(u'.');
    while (parts.size() < 4)
        parts.append(QString());
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts[i].trimmed().toInt(&ok);
        out << QString::number(ok ? qBound(0, value, 255) : 0);
    }
    return out.join(u'.');
}

// A typed "." or "," in the period becomes the run's decimal separator.
class DecimalKeys final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only a "." or "," key press is swallowed, and the run's separator is typed in its place. The
    // key is consumed even when the watched object is not a line edit. All other events pass on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() != u"." && key->text() != u",")
            return false;
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->insert(runContext().DecimalSeparator);
        return true;
    }
};

} // namespace

// The pages are built before the signals are connected, and load comes last, so the loaded values
// go through the same handlers the operator's edits use.
DataPort::DataPort(DataPortLinks links, int connType, QWidget *parent)
    : QDialog(parent), m_links(links), m_connType(connType)
{
    setObjectName(QStringLiteral("DataPort"));
    setWindowTitle(QStringLiteral("Komunikacioni port"));
    // The default messenger shows a message box; setMessenger can replace it.
    m_tell = [this](const QString &message) { showProgramMessage(this, message); };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    auto *serialPage = new QWidget(m_tabs);
    auto *networkPage = new QWidget(m_tabs);
    buildSerialPage(serialPage);
    buildNetworkPage(networkPage);
    m_tabs->addTab(serialPage, QStringLiteral("&Serijski port"));
    m_tabs->addTab(networkPage, QStringLiteral("&LAN (TCP/IP)"));

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // The dialog closes only when save accepts the input. Otherwise it stays open with the problem
    // shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &DataPort::showPage);
    connect(&m_test, &ConnectionTest::status, this, [this](const QString &text, ConnectionTest::Tone tone) {
        m_status->setText(text);
        // Good is shown in blue and Bad in red. Any other tone gives an empty colour, which clears
        // the style sheet back to the default look.
        const char *colour = tone == ConnectionTest::Tone::Good  ? "blue"
                             : tone == ConnectionTest::Tone::Bad ? "red"
                                                                 : "";
        m_status->setStyleSheet(*colour ? QStringLiteral("color: %1").arg(QLatin1String(colour)) : QString());
    });
    // A finished test re-enables the button that runTest disabled. It also swaps the label's text
    // and its object name between the connected and not-connected pair that chooseConnection uses.
    connect(&m_test, &ConnectionTest::finished, this, [this](bool reached) {
        m_connected->setText(reached ? QStringLiteral("Povezano") : QStringLiteral("Nije povezano"));
        m_connected->setObjectName(reached ? QStringLiteral("ImageConnected") : QStringLiteral("ImageNotConnected"));
        m_testButton->setEnabled(true);
    });

    applyReportLook(*this, windowTitle(), false);
    load();
}

DataPort::~DataPort() = default;

void DataPort::buildSerialPage(QWidget *page)
{
    // The port can be typed as well as picked. save refuses a port that portExists does not find
    // among the listed ports.
    m_port = combo(QStringLiteral("Combo1"), {}, page);
    m_port->setEditable(true);
    m_baud = combo(QStringLiteral("CmbBoudRate"), dataport::baudRates(), page);
    m_dataBits = combo(QStringLiteral("CmbDataBits"), dataport::dataBits(), page);
    m_parity = combo(QStringLiteral("CmbParity"), dataport::parities(), page);
    m_stopBits = combo(QStringLiteral("CmbStopBit"), dataport::stopBits(), page);
    m_newLine = combo(QStringLiteral("Combo2"), dataport::newLines(), page);
    m_period = combo(QStringLiteral("CmbPeriodOcitavanja"), dataport::readPeriods(), page);
    m_period->setEditable(true);
    // The combo owns the filter, so the filter lives as long as the period field.
    m_period->lineEdit()->installEventFilter(new DecimalKeys(m_period));

    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("&Port"), m_port);
    form->addRow(QStringLiteral("&Bits per second"), m_baud);
    form->addRow(QStringLiteral("&Data bits"), m_dataBits);
    form->addRow(QStringLiteral("P&arity"), m_parity);
    form->addRow(QStringLiteral("S&top bit"), m_stopBits);
    form->addRow(QStringLiteral("&New Line"), m_newLine);
    auto *period = new QHBoxLayout;
    period->addWidget(m_period);
    period->addWidget(new QLabel(QStringLiteral("s"), page));
    period->addStretch();
    auto *periodLabel = new QLabel(QStringLiteral("Period &očitavanja serijskog porta"), page);
    periodLabel->setBuddy(m_period);
    form->addRow(periodLabel, period);
}

void DataPort::buildNetworkPage(QWidget *page)
{
    m_connection = combo(QStringLiteral("CmbTCPKonekcija"), {QStringLiteral("1"), QStringLiteral("2")}, page);
    m_host = new QLineEdit(page);
    m_host->setObjectName(QStringLiteral("TextHostAddress"));
    // The pattern accepts partial input while typing, such as "192.168.", with up to four groups
    // of at most three digits. The 0–255 range is applied only when the field is left, in
    // hostLeft.
    static const QRegularExpression address(QStringLiteral("^(localhost|loopback|[0-9]{0,3}(\\.[0-9]{0,3}){0,3})$"));
    m_host->setValidator(new QRegularExpressionValidator(address, m_host));
    m_tcpPort = new QLineEdit(page);
    m_tcpPort->setObjectName(QStringLiteral("TxtTCPPort"));
    // The port must be a whole number from 1 to 65535. save checks this through refuseFieldProblem
    // before writing.
    setFieldKind(m_tcpPort, FieldRule::whole(QStringLiteral("Port"), 1, 65535));
    m_listen = new QCheckBox(QStringLiteral("&Server"), page);
    m_listen->setObjectName(QStringLiteral("Check1"));
    m_login = new QCheckBox(QStringLiteral("A&utorizacija"), page);
    m_login->setObjectName(QStringLiteral("CheckAutorizacija"));
    m_testButton = new QPushButton(QStringLiteral("&Probaj Konekciju sa Telefonskom centralom"), page);
    m_testButton->setObjectName(QStringLiteral("Command4"));
    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("Label10"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_connected = new QLabel(page);
    m_connected->setObjectName(QStringLiteral("ImageNotConnected"));

    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("&Konekcija"), m_connection);
    form->addRow(QStringLiteral("&Host address:"), m_host);
    form->addRow(QStringLiteral("Port &number:"), m_tcpPort);
    form->addRow(QString(), m_listen);
    form->addRow(QString(), m_login);
    form->addRow(m_testButton);
    form->addRow(m_connected, m_status);

    // activated fires only on the operator's choice. The setCurrentIndex in load therefore does
    // not run chooseConnection.
    connect(m_connection, &QComboBox::activated, this, &DataPort::chooseConnection);
    // Every change to the port text goes straight into the working copy of the connection shown.
    // That includes texts set by load, showPage and chooseConnection. The host, by contrast, is
    // stored only when the field is left.
    connect(m_tcpPort, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_targets[m_connection->currentIndex() == 1 ? 1 : 0].port = text;
        updateTestButton();
    });
    connect(m_host, &QLineEdit::editingFinished, this, &DataPort::hostLeft);
    connect(m_listen, &QCheckBox::toggled, this, &DataPort::updateTestButton);
    connect(m_testButton, &QPushButton::clicked, this, &DataPort::runTest);
}

void DataPort::load()
{
    // Serial page.
    if (m_links.serial) {
        // The ports are listed after VerifyPorts runs. Without a serial reader the list stays
        // empty, and the stored port can only appear as edit text.
        m_links.serial->VerifyPorts();
        m_listedPorts = m_links.serial->availablePorts();
    }
    m_port->addItems(m_listedPorts);
    select(m_port, keys::startup::Port.text());
    const dataport::SerialLine line = dataport::splitSettings(keys::startup::PortSettings.text());
    select(m_baud, line.baudRate);
    select(m_parity, line.parity);
    select(m_dataBits, line.dataBits);
    select(m_stopBits, line.stopBits);
    select(m_newLine, dataport::newLineName(runContext().RecordTerminator));
    const QString period = keys::startup::ReadPeriod.textOr(QStringLiteral("2"));
    // The listed periods are padded to two characters, so a stored "2" is looked up as " 2" and
    // "10" as "10". A period not in the list is shown as typed.
    const int listed = m_period->findText(period.rightJustified(2, u' '));
    if (listed >= 0)
        m_period->setCurrentIndex(listed);
    else
        m_period->setEditText(period);

    // Network page: the working copies of both connections.
    m_targets[0] = {keys::startup::HostAddress.text(), keys::startup::TcpPort.text()};
    m_targets[1] = {keys::startup::HostAddress2.text(), keys::startup::TcpPort2.text()};
    // Both working copies are filled before any field is set. The fields then show connection 1
    // directly, because chooseConnection is not triggered here.
    m_connection->setCurrentIndex(0);
    m_host->setText(m_targets[0].host);
    m_tcpPort->setText(m_targets[0].port);
    m_login->setChecked(keys::startup::TcpLogin.on());

    // With connType 0 the settings choose the page. An enabled serial server gives page 1,
    // otherwise an enabled TCP server gives page 2, and otherwise page 1. Page 2 maps to the
    // network tab; every other value maps to the serial tab.
    int page = m_connType;
    if (page == 0)
        page = keys::startup::ServerSerialPort.on() ? 1 : (keys::startup::ServerTcpPort.on() ? 2 : 1);
    m_tabs->setCurrentIndex(page == 2 ? 1 : 0);
    // Called directly because selecting the tab that is already current emits no currentChanged.
    showPage(m_tabs->currentIndex());
}

void DataPort::showPage(int page)
{
    // Only the network tab needs defaults.
    if (page != 1)
        return;
    if (m_host->text().isEmpty() || m_host->text() == u"0.0.0.0") {
        m_host->setText(NetworkSession::firstLocalIPv4());
        m_targets[m_connection->currentIndex() == 1 ? 1 : 0].host = m_host->text();
    }
    if (m_tcpPort->text().isEmpty())
        m_tcpPort->setText(QStringLiteral("3725"));
    updateTestButton();
}

void DataPort::chooseConnection()
{
    // Any index other than 1 means connection 1 (working copy 0).
    const int index = m_connection->currentIndex() == 1 ? 1 : 0;
    dataport::NetworkTarget &target = m_targets[index];
    // Parts left empty in the working copy are filled from that connection's stored settings.
    if (target.host.isEmpty())
        target.host = (index == 0 ? keys::startup::HostAddress : keys::startup::HostAddress2).text();
    if (target.port.isEmpty())
        target.port = (index == 0 ? keys::startup::TcpPort : keys::startup::TcpPort2).text();
    // The values are copied first because setting the port text fires the textChanged handler,
    // which writes into this same working copy.
    const dataport::NetworkTarget shown = target;
    m_host->setText(shown.host);
    m_tcpPort->setText(shown.port);
    bool connected = false;
    // The indicator shows whether the running socket of the chosen connection is connected.
    // Without a network session it always shows not connected.
    if (m_links.network) {
        const QTcpSocket &socket = index == 0 ? m_links.network->TcpClient1() : m_links.network->TcpClient2();
        connected = socket.state() == QAbstractSocket::ConnectedState;
    }
    m_connected->setText(connected ? QStringLiteral("Povezano") : QStringLiteral("Nije povezano"));
    m_connected->setObjectName(connected ? QStringLiteral("ImageConnected") : QStringLiteral("ImageNotConnected"));
    updateTestButton();
}

void DataPort::hostLeft()
{
    // The field always shows the normalised text. The working copy takes it only when
    // IspravnaAdresa accepts it or the listening test is checked. Otherwise the copy keeps its
    // earlier host.
    m_host->setText(normalisedAddress(m_host->text()));
    if (IspravnaAdresa(m_host->text()) || m_listen->isChecked())
        m_targets[m_connection->currentIndex() == 1 ? 1 : 0].host = m_host->text();
    updateTestButton();
}

bool DataPort::sameAsRunning() const
{
    // This is true only while the chosen connection's socket is not unconnected and its peer name
    // and port equal the fields. Testing that connection again is then refused.
    if (!m_links.network)
        return false;
    const QTcpSocket &socket =
        m_connection->currentIndex() == 1 ? m_links.network->TcpClient2() : m_links.network->TcpClient1();
    return socket.state() != QAbstractSocket::UnconnectedState && socket.peerName() == m_host->text() &&
           QString::number(socket.peerPort()) == m_tcpPort->text();
}

void DataPort::updateTestButton()
{
    // For example, with the listening test unchecked and an address IspravnaAdresa rejects, the
    // button stays disabled. The same happens while a test runs or the fields name the running
    // connection.
    const bool usable = m_listen->isChecked() || IspravnaAdresa(m_host->text());
    m_testButton->setEnabled(usable && !sameAsRunning() && !m_test.running());
}

void DataPort::runTest()
{
    // The button is re-enabled by the finished signal, or here at once when listening cannot
    // start.
    m_testButton->setEnabled(false);
    // The serial tab tests the chosen port with its joined line settings. The network tab either
    // listens on the port or connects to the host and port as a client.
    if (m_tabs->currentIndex() == 0) {
        const dataport::SerialLine line{m_baud->currentText(), m_parity->currentText(), m_dataBits->currentText(),
                                        m_stopBits->currentText()};
        m_test.startSerial(m_port->currentText(), dataport::joinSettings(line));
    } else if (m_listen->isChecked()) {
        if (!m_test.startListening(quint16(m_tcpPort->text().toUInt())))
            m_testButton->setEnabled(true);
    } else {
        m_test.startClient(m_host->text(), quint16(m_tcpPort->text().toUInt()));
    }
}

bool DataPort::save()
{
    // A port that is no port number is refused before anything is written.
    if (m_tabs->currentIndex() != 0 && refuseFieldProblem(m_tcpPort->parentWidget(), m_tell))
        return false;
    // The period is handled whatever tab is shown. A positive result also sets the running timer's
    // interval at once.
    if (const double seconds = dataport::writeReadPeriod(m_period->currentText()); seconds > 0 && m_links.timer)
        m_links.timer->setIntervalSeconds(seconds);

    // Running input is reopened below only in the instance that reads records.
    const bool reading = runContext().ReadingInstance;
    if (m_tabs->currentIndex() == 0) {
        const QString port = m_port->currentText().trimmed();
        if (!dataport::portExists(port, m_listedPorts)) {
            // Messages 49 and 50 are joined on two lines, with the built-in texts used when a
            // message is not available.
            m_tell(MessageOr(49, QStringLiteral("Ne postoji odabrani port")) + QStringLiteral("\r\n") +
                   MessageOr(50, QStringLiteral("Odaberite port iz spiska")));
            return false;
        }
        const dataport::SerialLine line{m_baud->currentText(), m_parity->currentText(), m_dataBits->currentText(),
                                        m_stopBits->currentText()};
        dataport::writeSerial(port, line, m_newLine->currentText());
        // The running context takes the new record terminator at once, not only the stored
        // setting.
        if (m_links.context)
            m_links.context->RecordTerminator = dataport::terminatorFor(m_newLine->currentText());
        // The serial port is closed and opened again only when the serial server is enabled and
        // either the resolved device differs from the open one or the port is closed.
        if (m_links.serial && reading && keys::startup::ServerSerialPort.on()) {
            const QString device = resolveSerialPortName(port, m_listedPorts);
            if (device != m_links.serial->portName() || !m_links.serial->isOpen()) {
                m_links.serial->close();
                m_links.serial->open();
            }
        }
    } else {
        // An address typed that the exchange link would not take is said,
        // not dropped: an empty one removes the second connection, and one
        // stored earlier is left as it is.
        m_host->setText(normalisedAddress(m_host->text()));
        // The stored address of the chosen connection decides whether the field was changed.
        const QString stored =
            m_connection->currentIndex() == 1 ? keys::startup::HostAddress2.text() : keys::startup::HostAddress.text();
        // An empty address passes, and so does one equal to the stored address even if
        // IspravnaAdresa rejects it. Only a new, non-empty, rejected address keeps the dialog
        // open.
        if (!m_host->text().isEmpty() && m_host->text() != stored && !IspravnaAdresa(m_host->text())) {
            m_tell(MessageOr(762, QStringLiteral("Adresa centrale nije ispravna: četiri broja od 1 do 254 odvojena "
                                                 "tačkom (npr. 192.168.1.10) ili localhost.")));
            m_host->setFocus();
            return false;
        }
        // The fields overwrite the working copy of the chosen connection; the other copy keeps
        // what was edited before.
        m_targets[m_connection->currentIndex() == 1 ? 1 : 0] = {m_host->text(), m_tcpPort->text().trimmed()};
        const bool networkInput = m_links.network && reading && keys::startup::ServerTcpPort.on();
        // Connection 1 is written together with the login choice, and the session reopens only
        // when that write reports a change. Connection 2 reopens its client after any write result
        // but Nothing, aborting the old socket first.
        if (dataport::writeConnection1(m_targets[0], m_login->isChecked()) == dataport::Written::Changed &&
            networkInput)
            m_links.network->open();
        if (dataport::writeConnection2(m_targets[1]) != dataport::Written::Nothing && networkInput) {
            m_links.network->TcpClient2().abort();
            m_links.network->openSecond();
        }
    }
    return true;
}

} // namespace velmora
