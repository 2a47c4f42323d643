// pbxsim: a telephone exchange on a TCP port for tests, demonstrations and
// load checks.  Line mode plays fixed-column call records (optionally after
// the SMDR login dialogue); ami mode greets like a manager interface,
// checks the login and plays Cdr event blocks.  Each item goes out once: a
// client that connects again gets what follows, after the last --resend
// items.
#include "pbxitems.h"
#include "pbxsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Reads the command line into PbxSimulator::Options, checks them, loads the items and runs the
// simulator until the event loop ends. The user and password defaults depend on the mode, so the
// mode is settled first. A bad rate, a bad --resend count, an unreadable file or an empty item
// list ends with exit code 2, and a port that cannot be bound ends with 1. The process quits on
// its own only when the simulator emits closed, and that happens only with --quit-when-done;
// otherwise it runs until it is killed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated telephone exchange: listens on a TCP port and plays call records (line mode) or "
        "manager-interface Cdr events (ami mode) to the client that connects. Each item is played once: a client "
        "that connects again gets what follows."));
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
    const QCommandLineOption resend(
        QStringLiteral("resend"),
        QStringLiteral("When a client connects again, first send again the last N items already sent, then go "
                       "on where the last connection stopped (default 0)."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({port, mode, file, generate, rate, repeat, login, user, password, quit, resend});
    parser.process(app);

    PbxSimulator::Options o;
    // Any mode text other than "ami", in any letter case, falls back to line mode, misspellings
    // included.
    o.mode = parser.value(mode).toLower() == u"ami" ? PbxSimulator::Mode::Ami : PbxSimulator::Mode::Line;
    // A value that is not a number becomes 0, and the cast keeps only the low 16 bits, so 70000
    // becomes 4464.
    o.port = quint16(parser.value(port).toUInt());
    // Text that is not a number gives 0.0, which the check below rejects.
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
    bool resendOk = false;
    // The default "0" always parses, so this check only catches a value given on the command line.
    o.resend = parser.value(resend).toInt(&resendOk);
    if (!resendOk || o.resend < 0) {
        err << "pbxsim: --resend takes a count of 0 or more" << Qt::endl;
        return 2;
    }
    // When both options are given, --generate wins and --file is ignored. A count that is not a
    // number, or is negative, gives no items, and the empty-list check below then ends the run.
    if (parser.isSet(generate)) {
        const qint64 count = parser.value(generate).toLongLong();
        for (qint64 n = 0; n < count; ++n)
            o.items.append(ami ? pbxsim::generatedEvent(n) : pbxsim::generatedLine(n));
    } else if (parser.isSet(file)) {
        QFile f(parser.value(file));
        if (!f.open(QIODevice::ReadOnly)) {
            err << "pbxsim: cannot read " << parser.value(file) << Qt::endl;
            return 2;
        }
        const QByteArray text = f.readAll();
        // The whole file is held in memory before it is cut into items.
        o.items = ami ? pbxsim::eventItems(text) : pbxsim::lineItems(text);
    }
    // An empty capture, or one with no Event blocks in ami mode, ends the run here too.
    if (o.items.isEmpty()) {
        err << "pbxsim: nothing to play (use --file or --generate)" << Qt::endl;
        return 2;
    }

    PbxSimulator sim(o);
    if (!sim.listen()) {
        err << "pbxsim: cannot listen on port " << o.port << Qt::endl;
        return 1;
    }
    // Prints the port the server actually bound, which can differ from o.port when that is 0.
    QTextStream(stdout) << "pbxsim: listening on port " << sim.port() << Qt::endl;
    // closed is emitted only after the last item, with quitWhenDone set, once the client has
    // disconnected.
    QObject::connect(&sim, &PbxSimulator::closed, &app, &QCoreApplication::quit);
    return app.exec();
}
