// pbxsim: a telephone exchange on a TCP port for tests, demonstrations and
// load checks.  Line mode plays fixed-column call records (optionally after
// the SMDR login dialogue); ami mode greets like a manager interface,
// checks the login and plays Cdr event blocks.
#include "pbxsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

namespace {

QList<QByteArray> lineItems(const QByteArray &text)
{
    QList<QByteArray> items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        end = end < 0 ? text.size() : end + 1;
        items.append(text.mid(pos, end - pos));
        pos = end;
    }
    return items;
}

// Event blocks of a manager-interface capture, each with its empty line.
QList<QByteArray> eventItems(const QByteArray &text)
{
    QList<QByteArray> items;
    const QByteArray lf = QByteArray(text).replace("\r\n", "\n");
    qsizetype pos = 0;
    while (pos < lf.size()) {
        qsizetype end = lf.indexOf("\n\n", pos);
        if (end < 0)
            end = lf.size();
        const QByteArray block = lf.mid(pos, end - pos);
        pos = end + 2;
        const QByteArray trimmed = block.trimmed();
        if (trimmed.startsWith("Event:") && !trimmed.startsWith("Event: FullyBooted"))
            items.append(QByteArray(trimmed).replace("\n", "\r\n") + "\r\n\r\n");
    }
    return items;
}

// Record n of a synthetic Panasonic stream: every dialled number is unique
// so that a receiver can prove each record was booked exactly once.
QByteArray generatedLine(qint64 n)
{
    const QDate day = QDate(2026, 1, 5).addDays(n / 100000);
    const int minute = int(n % 1440);
    const int hour12 = (minute / 60) % 12 == 0 ? 12 : (minute / 60) % 12;
    QString line = day.toString(QStringLiteral("MM/dd/yy")) + u' '
                 + QStringLiteral("%1:%2%3").arg(hour12, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'))
                       .arg(minute < 720 ? QStringLiteral("AM") : QStringLiteral("PM"))
                 + QStringLiteral("  %1 %2 ").arg(100 + n % 50, 4).arg(1 + n % 8, 2, 10, QChar(u'0'))
                 + QStringLiteral("0%1").arg(n, 11, 10, QChar(u'0')).leftJustified(25) + QStringLiteral("     ")
                 + QStringLiteral(" 00:%1'%2").arg(n % 60, 2, 10, QChar(u'0')).arg(5 + n % 50, 2, 10, QChar(u'0'));
    return line.leftJustified(80).toLatin1() + "\r\n";
}

QByteArray generatedEvent(qint64 n)
{
    const QString block = QStringLiteral(
                              "Event: Cdr\r\nPrivilege: cdr,all\r\nAccountCode: \r\nSource: %1\r\n"
                              "Destination: 0%2\r\nDestinationContext: from-internal\r\nCallerID: \"%1\" <%1>\r\n"
                              "Channel: SIP/trunk-%3\r\nDestinationChannel: SIP/%1-%3\r\nLastApplication: Dial\r\n"
                              "LastData: SIP/trunk/0%2\r\nStartTime: 2026-01-05 10:00:00\r\n"
                              "AnswerTime: 2026-01-05 10:00:05\r\nEndTime: 2026-01-05 10:01:05\r\nDuration: 65\r\n"
                              "BillableSeconds: 60\r\nDisposition: ANSWERED\r\nAMAFlags: DOCUMENTATION\r\n"
                              "UniqueID: 1571727655.%4\r\nUserField: \r\n\r\n")
                              .arg(200 + n % 50)
                              .arg(n, 11, 10, QChar(u'0'))
                              .arg(n % 4)
                              .arg(n);
    return block.toLatin1();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated telephone exchange: listens on a TCP port and plays call records (line mode) or "
        "manager-interface Cdr events (ami mode) to the client that connects."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port to listen on (default 2300)."),
                                  QStringLiteral("port"), QStringLiteral("2300"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("line or ami (default line)."),
                                  QStringLiteral("mode"), QStringLiteral("line"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Record file or manager-interface capture."),
                                  QStringLiteral("path"));
    const QCommandLineOption generate(QStringLiteral("generate"),
                                      QStringLiteral("Play this many synthetic records with unique numbers."),
                                      QStringLiteral("count"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Records or events per second (default 10)."),
                                  QStringLiteral("per-second"), QStringLiteral("10"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Play the items again and again."));
    const QCommandLineOption login(QStringLiteral("login"),
                                   QStringLiteral("Line mode: prompt \"-\" for the name, then \"Enter Password:\"."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login name (default SMDR; ami: admin)."),
                                  QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password or secret (default PCCSMDR; ami: s3cret)."),
                                      QStringLiteral("text"));
    const QCommandLineOption quit(QStringLiteral("quit-when-done"),
                                  QStringLiteral("Close the connection and end after the last item."));
    parser.addOptions({port, mode, file, generate, rate, repeat, login, user, password, quit});
    parser.process(app);

    PbxSimulator::Options o;
    o.mode = parser.value(mode).toLower() == u"ami" ? PbxSimulator::Mode::Ami : PbxSimulator::Mode::Line;
    o.port = quint16(parser.value(port).toUInt());
    o.rate = parser.value(rate).toDouble();
    o.repeat = parser.isSet(repeat);
    o.login = parser.isSet(login);
    o.quitWhenDone = parser.isSet(quit);
    const bool ami = o.mode == PbxSimulator::Mode::Ami;
    o.user = parser.isSet(user) ? parser.value(user).toUtf8() : QByteArray(ami ? "admin" : "SMDR");
    o.password = parser.isSet(password) ? parser.value(password).toUtf8() : QByteArray(ami ? "s3cret" : "PCCSMDR");

    QTextStream err(stderr);
    if (o.rate <= 0) {
        err << "pbxsim: the rate must be above 0" << Qt::endl;
        return 2;
    }
    if (parser.isSet(generate)) {
        const qint64 count = parser.value(generate).toLongLong();
        for (qint64 n = 0; n < count; ++n)
            o.items.append(ami ? generatedEvent(n) : generatedLine(n));
    } else if (parser.isSet(file)) {
        QFile f(parser.value(file));
        if (!f.open(QIODevice::ReadOnly)) {
            err << "pbxsim: cannot read " << parser.value(file) << Qt::endl;
            return 2;
        }
        const QByteArray text = f.readAll();
        o.items = ami ? eventItems(text) : lineItems(text);
    }
    if (o.items.isEmpty()) {
        err << "pbxsim: nothing to play (use --file or --generate)" << Qt::endl;
        return 2;
    }

    PbxSimulator sim(o);
    if (!sim.listen()) {
        err << "pbxsim: cannot listen on port " << o.port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "pbxsim: listening on port " << sim.port() << Qt::endl;
    QObject::connect(&sim, &PbxSimulator::closed, &app, &QCoreApplication::quit);
    return app.exec();
}
