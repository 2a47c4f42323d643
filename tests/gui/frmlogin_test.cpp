// The login dialogue, the operator frame and the password frame over a real
// encrypted call database, driven offscreen; and their binding to a started
// instance: the login a refresh opens, the end of the program when it
// fails, a fresh install as Supervisor with its notice and menus.
#include "../core/support/testsite.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/operators.h"
#include "core/desk/passwordhash.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "gui/desk/frameoperater.h"
#include "gui/desk/framepassword.h"
#include "gui/desk/frmlogin.h"
#include "gui/foundation/databasekeynotice.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <optional>

using namespace velmora;

namespace {

// Error sink for the tests that keeps only the message body of each report, in arrival order, and
// drops the title. Tests compare these texts as an exact sequence, so one extra or missing report
// fails them.
class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

// Looks a descendant up by objectName, searching recursively as QObject::findChild does. Tests
// reach controls through the names the forms give them instead of holding pointers to them.
template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

QLineEdit *edit(QWidget &w, const char *name)
{
    return child<QLineEdit>(w, name);
}

QPushButton *button(QWidget &w, const char *name)
{
    return child<QPushButton>(w, name);
}

// One press of "OK" with a name and a password.
void tryLogin(FrmLogin &dlg, const QString &name, const QString &password)
{
    // The name is set before the password and only then is OK clicked, so both fields are filled
    // when the dialogue reads them. Tests check the outcome right after this returns.
    edit(dlg, "txtUserName")->setText(name);
    edit(dlg, "txtPassword")->setText(password);
    button(dlg, "cmdOK")->click();
}

// The running program's host with the exit question answered by the test.
class AskingHost final : public ApplicationDeskHost
{
public:
    // Wraps the ordinary host and replaces only its yes/no question. The stored function receives
    // the question text, so a test can both count the questions and choose each reply.
    AskingHost(Application &app, NetworkInput &net, std::function<bool(const QString &)> answer)
        : ApplicationDeskHost(app, net), m_answer(std::move(answer))
    {
    }
    bool ask(QWidget *, const QString &question) override { return m_answer(question); }

private:
    std::function<bool(const QString &)> m_answer;
};

} // namespace

// Each slot runs between init and cleanup. Every test therefore starts with a new temporary site,
// an empty call database created with the default password, a fresh logged-out session and an
// empty message list.
class FrmLoginTest : public QObject
{
    Q_OBJECT

private:
    // Reset last in cleanup, after the connection to the database in its folder is closed.
    std::unique_ptr<test::TestSite> m_home;
    // Session handed to dialogues that a test builds directly; the binding tests use the
    // application's own session instead.
    std::unique_ptr<OperatorSession> m_session;
    // The test's own connection, used to seed rows; tests that start an Application close it
    // before startUp.
    db::Connection m_db;
    RecordingSink m_sink;

    QString dbPath() const { return AppFolder::file(QStringLiteral("telefon.mdb")); }
    // Saves through Operators, so stored passwords are hashed as any saved operator's are. With
    // supervisor true the row later logs in with rights 9, as loginTable expects for Šef.
    void addOperator(const QString &name, const QString &password, bool supervisor = false)
    {
        QCOMPARE(Operators(m_db).save({QString(), name, password, supervisor}), Operators::SaveResult::Saved);
    }
    // Reads the raw stored value, a hash rather than the typed password, so tests can check it
    // with isPasswordHash and verifyPassword. Returns an empty string when no row has that name.
    QString storedPassword(const QString &name)
    {
        db::Statement q = m_db.prepare(QStringLiteral("SELECT password FROM users WHERE username = ?"));
        q.bind(1, name);
        return q.next() ? q.text(0) : QString();
    }
    // Opens a separate connection on each call, because by the time this is polled the test's own
    // connection is closed and the started application holds the database. Any failure gives -1,
    // so a polling compare keeps waiting instead of matching.
    qint64 bookedCalls()
    {
        db::Connection conn;
        if (conn.open(dbPath(), db::CallDatabase::DefaultPassword) != db::OpenError::None)
            return -1;
        db::Statement q = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log"));
        return q.next() ? q.integer(0) : -1;
    }
    // Panasonic columns, one zone of 60 s a pulse, line 01 and cabin 1300,
    // and the network input at `port` read every second.
    void prepareBooking(quint16 port)
    {
        const char *columns[][2] = {{"Datum1", "1"},     {"Datum2", "8"},      {"Vreme1", "10"},   {"Vreme2", "16"},
                                    {"Lokal1", "18"},    {"Lokal2", "22"},     {"CO1", "24"},      {"CO2", "25"},
                                    {"Broj1", "27"},     {"Broj2", "51"},      {"Ring1", "53"},    {"Ring2", "56"},
                                    {"Trajanje1", "58"}, {"Trajanje2", "65"},  {"AccCode1", "67"}, {"AccCode2", "76"},
                                    {"Transfer1", "78"}, {"Transfer2", "80"},  {"Impuls1", "0"},   {"Impuls2", "0"}};
        for (const auto &c : columns)
            settings().SetIniValue(QStringLiteral("Centrala"), QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0"));
        // Host and port must be those of the QTcpServer the test listens on, since the network
        // input connects out to it as a client.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("TCPPort"), QString::number(port));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("Periodocitavanja"), QStringLiteral("1"));
        m_db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        m_db.exec(
            QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)"));
        m_db.exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 0, 0)"));
    }
    // A three-minute call of cabin 1300 as the exchange prints it.
    static QByteArray record(const char *time)
    {
        // For "10:07AM" the line holds, in this order: date, blank, time, blank, " 1300", " 01 ",
        // the number padded to 25, blank, four blank ring characters, blank, then the duration.
        // That is 9+7+1+5+4+25+1+4+1+8 = 65 characters. The time must stay seven characters long,
        // or every later field shifts off its range.
        const QString line = QStringLiteral("03/15/24 ") + QString::fromLatin1(time) + u' ' +
                             QStringLiteral("1300").rightJustified(5) + QStringLiteral(" 01 ") +
                             QStringLiteral("0111234567").leftJustified(25) + u' ' + QString(4, u' ') + u' ' +
                             QStringLiteral("00:03'00");
        return (line + QStringLiteral("\r\n")).toLatin1();
    }
    QStringList gridColumn(FrameOperater &frame, int column)
    {
        // Reads what the view's model reports for display, so masked passwords come back as shown,
        // never as stored.
        QAbstractItemModel *model = child<QTableView>(frame, "GridOperater")->model();
        QStringList cells;
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, column).data().toString();
        return cells;
    }

private slots:
    // Error boxes are switched off so that reports reach the recording sink instead of a modal
    // box. The database is created with the default password before this connection opens it.
    void init()
    {
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        m_home->run().ShowErrorBoxes = false;
        m_session = std::make_unique<OperatorSession>();
        m_sink.messages.clear();
        setErrorSink(&m_sink);
        QVERIFY(db::createDatabase(dbPath(), db::CallDatabase::DefaultPassword));
        QCOMPARE(m_db.open(dbPath(), db::CallDatabase::DefaultPassword), db::OpenError::None);
    }

    // Reverse of init: the sink is unset first, and the connection is closed before the site and
    // its folder are removed.
    void cleanup()
    {
        setErrorSink(nullptr);
        m_db.close();
        m_session.reset();
        m_home.reset();
    }

    // Checks the dialogue's names, title, masking and default button. It also checks that Label1
    // is plain text, so markup in its caption is displayed as written rather than rendered.
    void controls()
    {
        FrmLogin dlg(m_db, *m_session);
        QCOMPARE(dlg.objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Login"));
        QVERIFY(edit(dlg, "txtUserName"));
        QCOMPARE(edit(dlg, "txtPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(button(dlg, "cmdOK")->isDefault());
        QCOMPARE(button(dlg, "cmdCancel")->text(), QStringLiteral("Cancel"));
        QLabel *label1 = child<QLabel>(dlg, "Label1");
        QCOMPARE(label1->text(), QStringLiteral("Pokusajte ponovo"));
        QCOMPARE(label1->textFormat(), Qt::PlainText);
        dlg.show();
        // Label1 stays hidden until a first wrong try, which loginTable then checks.
        QVERIFY(!label1->isVisible());

        // The label's caption may come from the interface texts.
        KEAppIni texts(AppFolder::file(QStringLiteral("language.ini")));
        QVERIFY(texts.SetIniValue(QStringLiteral("Login"), QStringLiteral("label1"), QStringLiteral("<b>Opet</b>")));
        // With TextsAvailable set, the second dialogue, built after the key is written, takes its
        // Label1 caption from section Login, key label1, character for character.
        m_home->run().TextsAvailable = true;
        FrmLogin translated(m_db, *m_session);
        QCOMPARE(child<QLabel>(translated, "Label1")->text(), QStringLiteral("<b>Opet</b>"));
    }

    // Rows cover the three outcomes of a try: accepted, rejected, or kept open with Label1 first
    // blue, then red. An unknown name and a wrong Supervisor password are rejected on the first
    // try; only a stored operator gets three. A session left without a login is expected to show
    // an empty name and rights 1.
    void loginTable_data()
    {
        QTest::addColumn<QStringList>("tries"); // "name/password" each
        // After each try: "" still open and label hidden, "blue", "red",
        // "accepted", "rejected".
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<int>("rights");
        QTest::newRow("Supervisor, right")
            << QStringList{"Supervisor/k71-m"} << QStringList{"accepted"} << "Supervisor" << 9;
        QTest::newRow("Supervisor, wrong") << QStringList{"Supervisor/k71-M"} << QStringList{"rejected"} << "" << 1;
        QTest::newRow("unknown name") << QStringList{"Marko/ana1"} << QStringList{"rejected"} << "" << 1;
        QTest::newRow("operator, right") << QStringList{"Ana/ana1"} << QStringList{"accepted"} << "Ana" << 0;
        QTest::newRow("two wrong, then right")
            << QStringList{"Ana/x", "Ana/y", "Ana/ana1"} << QStringList{"blue", "red", "accepted"} << "Ana" << 0;
        QTest::newRow("two wrong, then the third")
            << QStringList{"Ana/x", "Ana/y", "Ana/z"} << QStringList{"blue", "red", "rejected"} << "" << 1;
        // Šef was saved with "  ab12  ". Typing "ab12" fails and the padded form succeeds, so the
        // blanks around a password take part in the comparison.
        QTest::newRow("four characters among blanks")
            << QStringList{"Šef/ab12", "Šef/  ab12  "} << QStringList{"blue", "accepted"} << "Šef" << 9;
    }

    // Each try is one OK press. For an open state the dialogue must not have finished, and the
    // label's colour must match. For a final state, finished must have fired exactly once with the
    // matching result code.
    void loginTable()
    {
        QFETCH(QStringList, tries);
        QFETCH(QStringList, states);
        QFETCH(QString, operatorName);
        QFETCH(int, rights);
        addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        addOperator(QStringLiteral("Šef"), QStringLiteral("  ab12  "), true);

        FrmLogin dlg(m_db, *m_session);
        // Spying on finished, instead of calling exec, lets the test drive the dialogue without a
        // nested event loop; the signal's first argument is the result code.
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.show();
        QLabel *label1 = child<QLabel>(dlg, "Label1");
        for (int i = 0; i < tries.size(); ++i) {
            const QStringList parts = tries[i].split(u'/');
            tryLogin(dlg, parts[0], parts[1]);
            const QString state = states[i];
            if (state == QLatin1String("accepted") || state == QLatin1String("rejected")) {
                QCOMPARE(finished.size(), 1);
                QCOMPARE(finished.first().first().toInt(),
                         int(state == QLatin1String("accepted") ? QDialog::Accepted : QDialog::Rejected));
                continue;
            }
            QCOMPARE(finished.size(), 0);
            QVERIFY(label1->isVisible());
            const QColor colour = label1->palette().color(QPalette::WindowText);
            QCOMPARE(colour, state == QLatin1String("blue") ? QColor(0, 0, 255) : QColor(255, 0, 0));
            // Ready for the next try: the password field has the focus and
            // its text is selected.
            QCOMPARE(dlg.focusWidget(), edit(dlg, "txtPassword"));
            // After a wrong try the whole typed password is selected in the focused field, so the
            // next password typed replaces it.
            QCOMPARE(edit(dlg, "txtPassword")->selectedText(), parts[1]);
        }
        QCOMPARE(m_session->name(), operatorName);
        QCOMPARE(m_session->rights(), rights);
    }

    // Even with a name and password that loginTable accepts, Cancel finishes with Rejected and
    // leaves the session logged out, so Cancel ends the dialogue without checking the fields.
    void cancelEnds()
    {
        FrmLogin dlg(m_db, *m_session);
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.show();
        edit(dlg, "txtUserName")->setText(QStringLiteral("Supervisor"));
        edit(dlg, "txtPassword")->setText(QStringLiteral("k71-m"));
        button(dlg, "cmdCancel")->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(!m_session->loggedIn());
    }

    // The session is set directly as Ana with rights 0, so the frame shows what a non-supervisor
    // gets. The second name carries markup, to check that the grid and the field show it
    // literally.
    void operatorFrame()
    {
        addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        addOperator(QStringLiteral("<b>Bojan</b>"), QStringLiteral("bojan1"), true);
        m_session->set(QStringLiteral("Ana"), 0);
        FrameOperater frame(m_db, *m_session);
        frame.openFresh();
        frame.show();

        // Opening: no password anywhere, the first row in the fields.
        QCOMPARE(gridColumn(frame, 0), (QStringList{"Ana", "<b>Bojan</b>"}));
        // Every password cell shows the same ten asterisks whatever the password's length; the
        // stored hashes never reach the view.
        QCOMPARE(gridColumn(frame, 1), (QStringList{"**********", "**********"}));
        QLineEdit *name = edit(frame, "Text2");
        QLineEdit *password = edit(frame, "Text3");
        QCheckBox *check1 = child<QCheckBox>(frame, "Check1");
        QCOMPARE(name->text(), QStringLiteral("Ana"));
        QCOMPARE(password->text(), QStringLiteral("**********"));
        // In the normal mode the fields only mirror the current row; they become editable through
        // Dodaj or Izmeni.
        QVERIFY(!name->isEnabled() && !password->isEnabled() && !check1->isEnabled());
        QVERIFY(button(frame, "cmdaddoperater")->isEnabled());
        QVERIFY(button(frame, "cmdIzmenioperater")->isEnabled()); // her own row
        QVERIFY(button(frame, "cmdbrisioperater")->isVisible());
        QVERIFY(!button(frame, "cmdSnimioperater")->isVisible());
        QVERIFY(!button(frame, "CmdSupervisorPassword")->isVisible());

        // Another operator's row: shown, not editable.
        QTableView *grid = child<QTableView>(frame, "GridOperater");
        grid->selectRow(1);
        QCOMPARE(name->text(), QStringLiteral("<b>Bojan</b>"));
        QVERIFY(check1->isChecked());
        // Bojan's supervisor flag shows in Check1, but the edit button works only on Ana's own
        // row.
        QVERIFY(!button(frame, "cmdIzmenioperater")->isEnabled());

        // "Dodaj": three characters are refused, a taken name too, four
        // characters among blanks are enough.
        const auto addWith = [&](const QString &n, const QString &p) {
            // Each add must switch the frame into add mode: an empty, enabled name; a cleared
            // flag; the grid locked and the delete button hidden until the save; a masked
            // password.
            button(frame, "cmdaddoperater")->click();
            QVERIFY(name->isEnabled() && name->text().isEmpty() && !check1->isChecked());
            QVERIFY(!grid->isEnabled() && !button(frame, "cmdbrisioperater")->isVisible());
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            name->setText(n);
            password->setText(p);
            button(frame, "cmdSnimioperater")->click();
        };
        // " abc " has five characters but only three besides the blanks, so it is refused. "ana"
        // is refused as taken although the stored name is "Ana". " abcd " passes with four
        // characters.
        addWith(QStringLiteral("Ceca"), QStringLiteral(" abc "));
        addWith(QStringLiteral("ana"), QStringLiteral("dugacka"));
        addWith(QStringLiteral("Ceca"), QStringLiteral(" abcd "));
        // Two refusals leave two messages; the successful save leaves none.
        QCOMPARE(m_sink.messages,
                 (QStringList{"Password treba da ima najmanje 4 karaktera", "Operater pod tim imenom postoji"}));
        QCOMPARE(gridColumn(frame, 0), (QStringList{"Ana", "<b>Bojan</b>", "Ceca"}));
        QVERIFY(isPasswordHash(storedPassword(QStringLiteral("Ceca"))));
        // The stored hash verifies against the password with its blanks, so only the length rule
        // leaves the blanks out.
        QVERIFY(verifyPassword(storedPassword(QStringLiteral("Ceca")), QStringLiteral(" abcd ")));
        // Opened afresh: the normal mode again.
        QVERIFY(grid->isEnabled() && !name->isEnabled() && !button(frame, "cmdSnimioperater")->isVisible());

        // "Izmeni" takes a new password instead of showing the old one.
        grid->selectRow(0);
        // Edit empties the password field rather than keeping the mask. Saving stores a new hash
        // for the same row, so the count stays at three.
        button(frame, "cmdIzmenioperater")->click();
        QCOMPARE(name->text(), QStringLiteral("Ana"));
        QVERIFY(password->text().isEmpty());
        password->setText(QStringLiteral("nova-ana"));
        button(frame, "cmdSnimioperater")->click();
        const QString stored = storedPassword(QStringLiteral("Ana"));
        QVERIFY(isPasswordHash(stored) && verifyPassword(stored, QStringLiteral("nova-ana")));
        QCOMPARE(gridColumn(frame, 0).size(), 3);

        // "Briši" every row: the login settings go back to Supervisor.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("Login"), QStringLiteral("1"));
        // Each click deletes one row, so three clicks empty the three-row grid. With no row left,
        // the edit button is disabled.
        for (int i = 0; i < 3; ++i)
            button(frame, "cmdbrisioperater")->click();
        QVERIFY(gridColumn(frame, 0).isEmpty());
        QVERIFY(!button(frame, "cmdIzmenioperater")->isEnabled());
        // Once no operator remains, the startup settings go back to login off, user Supervisor and
        // rights 9.
        QCOMPARE(keys::startup::Login.text(), QStringLiteral("0"));
        QCOMPARE(keys::startup::UserName.text(), QStringLiteral("Supervisor"));
        QCOMPARE(keys::startup::Rights.text(), QStringLiteral("9"));

        button(frame, "cmdkrajoperater")->click();
        QVERIFY(!frame.isVisible());
    }

    void passwordFrame()
    {
        addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        m_session->set(QStringLiteral("Ana"), 0);
        FramePassword frame(m_db, *m_session);
        QSignalSpy supervisorChanged(&frame, &FramePassword::supervisorPasswordChanged);
        // The three fields share the objectName Text1. field(i) and their index property, 0, 1 and
        // 2, tell them apart as the old password, the new one and its confirmation.
        QCOMPARE(frame.findChildren<QLineEdit *>(QStringLiteral("Text1")).size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(frame.field(i)->property("index").toInt(), i);
            QCOMPARE(frame.field(i)->echoMode(), QLineEdit::Password);
        }

        const auto change = [&](const QString &old, const QString &nova, const QString &confirm) {
            // Text is left in the first field before openEmptied, to prove that each opening
            // clears all three fields and puts the focus in the first.
            frame.field(0)->setText(QStringLiteral("left over"));
            frame.openEmptied();
            for (int i = 0; i < 3; ++i)
                QVERIFY(frame.field(i)->text().isEmpty());
            QCOMPARE(frame.focusWidget(), frame.field(0));
            frame.field(0)->setText(old);
            frame.field(1)->setText(nova);
            frame.field(2)->setText(confirm);
            button(frame, "CmdOk")->click();
            // OK hides the frame whatever the outcome, so only the sink and the stored hash tell
            // success from refusal.
            QVERIFY(!frame.isVisible());
        };
        // In order, the attempts are: a three-character new password, a wrong old password, a
        // confirmation that differs, a correct change, and a change made with a session name that
        // has no stored row. Each attempt leaves exactly one message, compared below in that
        // order.
        change(QStringLiteral("ana1"), QStringLiteral("abc"), QStringLiteral("abc"));
        change(QStringLiteral("ana2"), QStringLiteral("nova1"), QStringLiteral("nova1"));
        change(QStringLiteral("ana1"), QStringLiteral("nova1"), QStringLiteral("nova2"));
        change(QStringLiteral("ana1"), QStringLiteral("nova1"), QStringLiteral("nova1"));
        m_session->set(QStringLiteral("Marko"), 0);
        change(QStringLiteral("ana1"), QStringLiteral("nova1"), QStringLiteral("nova1"));
        QCOMPARE(m_sink.messages,
                 (QStringList{"Password treba da ima najmanje 4 karaktera", "!!! Password nije promenjen",
                              "!!! Password nije promenjen", "Password je promenjen", "Ne mozete promeniti password"}));
        // Only the fourth attempt changed Ana's hash; the fifth, made as Marko, left it alone.
        QVERIFY(verifyPassword(storedPassword(QStringLiteral("Ana")), QStringLiteral("nova1")));
        // No attempt made as an ordinary operator emitted supervisorPasswordChanged.
        QCOMPARE(supervisorChanged.size(), 0);

        // The built-in Supervisor changes the password of its setting.
        m_session->set(SupervisorName, SupervisorRights);
        // The same three fields change Supervisor's password. Afterwards the signal has fired
        // once, the default no longer holds, and the new password matches.
        change(QStringLiteral("k71-m"), QStringLiteral("Sef-2024"), QStringLiteral("Sef-2024"));
        QCOMPARE(supervisorChanged.size(), 1);
        QVERIFY(!supervisorPasswordIsDefault());
        QVERIFY(supervisorPasswordMatches(QStringLiteral("Sef-2024")));

        // Escape in a field hides the frame.
        frame.openEmptied();
        // Escape in any field, here the second, hides the frame without OK being pressed.
        QTest::keyClick(frame.field(1), Qt::Key_Escape);
        QVERIFY(!frame.isVisible());
    }

    // The binding over a started instance.
    void bindingLoginAndFreshInstall_data()
    {
        QTest::addColumn<bool>("freshInstall");
        QTest::addColumn<QString>("password"); // Supervisor's, typed into the login
        QTest::addColumn<bool>("desk");        // a client instance
        // Three rows: a fresh install with no operator rows, the reading instance logging in as
        // Supervisor, and a client instance failing that login.
        QTest::newRow("fresh install starts as Supervisor") << true << QString() << false;
        QTest::newRow("login as Supervisor") << false << QStringLiteral("k71-m") << false;
        QTest::newRow("a failed login ends a desk") << false << QStringLiteral("wrong") << true;
    }

    void bindingLoginAndFreshInstall()
    {
        QFETCH(bool, freshInstall);
        QFETCH(QString, password);
        QFETCH(bool, desk);
        // Only a non-fresh install gets an operator row. With the users table empty, the started
        // instance is expected to run as Supervisor with no login at all.
        if (!freshInstall)
            addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        // Closed before startUp, so that the application opens the database through its own
        // connection.
        m_db.close();
        // A desk is a client instance in the same folder.
        std::optional<Site> client;
        if (desk) {
            client.emplace(QStringLiteral("VelmoraClient"), m_home->folder());
            client->editContext().ShowErrorBoxes = false;
        }
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0"));

        // A desk row runs the application on the client site; the other rows run it on the test's
        // own site.
        Application app(client ? *client : m_home->site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        ApplicationDeskHost host(app, net);
        FrmMain w(host);
        // Installed again once the application and window exist and before bindMainWindow and
        // startUp, so whatever the startup reports lands in m_sink.
        setErrorSink(&m_sink);
        bindMainWindow(app, net, w);
        QSignalSpy finished(&app, &Application::finished);
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The login is opened by a status refresh; processEvents lets it appear before the checks.
        w.refreshStatus();
        QCoreApplication::processEvents();
        // findChildren is run anew on each call, because logins are created and destroyed as the
        // window refreshes.
        const auto logins = [&w] { return w.findChildren<FrmLogin *>(); };
        QLabel *notice = w.findChild<QLabel *>(QStringLiteral("LblObavestenje"));

        if (freshInstall) {
            QVERIFY(logins().isEmpty());
            QCOMPARE(app.operatorSession().name(), SupervisorName);
            QVERIFY(w.windowTitle().startsWith(SupervisorName));
            // The notice names the command Supervisor has for it.
            QVERIFY2(notice->text().contains(QStringLiteral("(Options -> Operateri -> Password Supervisora)")),
                     qPrintable(notice->text()));
            // The administration menus are usable; the own-password item is
            // not Supervisor's: it changes its password from the operators.
            QAction *operators = w.menuAction(QStringLiteral("mnuoperater"));
            QVERIFY(operators->isEnabled());
            // The own-password item is disabled for Supervisor. The operator frame's
            // CmdSupervisorPassword is visible for Supervisor, while it is hidden for Ana in
            // operatorFrame.
            QVERIFY(!w.menuAction(QStringLiteral("mnupassword"))->isEnabled());
            operators->trigger();
            FrameOperater *frame = w.findChild<FrameOperater *>();
            QVERIFY(frame && frame->isVisible());
            QPushButton *own = button(*frame, "CmdSupervisorPassword");
            QVERIFY(own->isVisible());
            own->click();
            FramePassword *change = w.findChild<FramePassword *>();
            QVERIFY(change && change->isVisible());
            // The old password is the one loginTable accepts for Supervisor; once the change
            // succeeds, the notice is cleared.
            change->field(0)->setText(QStringLiteral("k71-m"));
            change->field(1)->setText(QStringLiteral("Nova-sifra"));
            change->field(2)->setText(QStringLiteral("Nova-sifra"));
            button(*change, "CmdOk")->click();
            QCOMPARE(m_sink.messages.last(), QStringLiteral("Password je promenjen"));
            QVERIFY(notice->text().isEmpty());
            // The next clearing of the notice brings it back no more: the line
            // goes to the next notice wanted, this database's built-in key.
            emit app.notice(QString());
            QVERIFY2(!notice->text().contains(QStringLiteral("Supervisor")), qPrintable(notice->text()));
            QCOMPARE(notice->text(), app.databaseKeyBuiltIn() ? databaseKeyNotice(w) : QString());
        } else {
            // Nobody at the desk: one login, however often the status is refreshed.
            QTRY_VERIFY(!logins().isEmpty());
            w.refreshStatus();
            w.refreshStatus();
            QCoreApplication::processEvents();
            QCOMPARE(logins().size(), 1);
            FrmLogin *login = logins().first();
            QVERIFY(login->isVisible());
            QCOMPARE(login->windowModality(), Qt::ApplicationModal);
            // Only the reading instance offers its own way out.
            QCOMPARE(login->findChild<QPushButton *>(QStringLiteral("cmdExit")) != nullptr, !desk);
            // A desk's cmdExit is absent, so a wrong password is its only way to end here. A right
            // password logs in as Supervisor.
            tryLogin(*login, SupervisorName, password);
            if (password == QLatin1String("k71-m")) {
                QCOMPARE(app.operatorSession().name(), SupervisorName);
                QCOMPARE(app.operatorSession().rights(), SupervisorRights);
                QVERIFY(app.isRunning());
                // After a right login, the next refresh removes the login object entirely, and the
                // administration menu is usable.
                w.refreshStatus();
                QCoreApplication::processEvents();
                QTRY_VERIFY(logins().isEmpty());
                QVERIFY(w.menuAction(QStringLiteral("mnuoperater"))->isEnabled());
            } else {
                // On a desk, one wrong Supervisor password ends the program: finished fires once,
                // the database is closed and nobody is logged in.
                QTRY_COMPARE(finished.size(), 1);
                QVERIFY(!app.isRunning());
                QVERIFY(!app.databaseOpen());
                QVERIFY(!app.operatorSession().loggedIn());
            }
        }
        // Called in every row, including after the program has already finished.
        app.shutDown();
    }

    // The instance that reads the exchange, nobody logged in: the window
    // shows nothing of the calls; a cancelled or failed login keeps the
    // dialogue up and the program reading and booking; the operator's login
    // shows it all, without the Supervisor's notice.
    void readingInstanceStaysLockedAndBooks()
    {
        // The listening server plays the exchange. The network input connects to it, and the test
        // writes call lines into the accepted socket.
        QTcpServer exchange;
        QVERIFY(exchange.listen(QHostAddress::LocalHost));
        addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        prepareBooking(exchange.serverPort());
        m_db.close();

        Application app(m_home->site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        // Only this test calls install(), and only here does the instance connect to an exchange.
        net.install();
        ApplicationDeskHost host(app, net);
        FrmMain w(host);
        setErrorSink(&m_sink);
        bindMainWindow(app, net, w);
        QSignalSpy finished(&app, &Application::finished);
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        QVERIFY(runContext().ReadingInstance);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Waits for the connection on both sides before anything is printed into it.
        QTRY_VERIFY(exchange.hasPendingConnections());
        QTcpSocket *peer = exchange.nextPendingConnection();
        QTRY_VERIFY(net.session().isConnected());

        const auto text = [&w](const char *name) { return w.findChild<QLabel *>(QLatin1String(name))->text(); };
        QLabel *cabin = w.findChild<QLabel *>(QStringLiteral("LblKabina_0"));
        QVERIFY(cabin);
        // Refreshes twice before checking, so that no second status pass shows what the first hid:
        // the log, the totals, the notice and the first cabin stay blank or hidden while nobody is
        // logged in.
        const auto showsNothing = [&] {
            w.refreshStatus();
            w.refreshStatus();
            return text("LblLog").isEmpty() && text("LblUtrosenoSuma").isEmpty() &&
                   text("LblObavestenje").isEmpty() && !cabin->isVisible();
        };
        w.refreshStatus();
        QTRY_COMPARE(w.findChildren<FrmLogin *>().size(), 1);
        // A QPointer, because the dialogue object goes away after a successful login; isNull shows
        // it later.
        QPointer<FrmLogin> login = w.findChildren<FrmLogin *>().first();
        QVERIFY(login->isVisible());
        QVERIFY(login->findChild<QPushButton *>(QStringLiteral("cmdExit"))->isVisible());
        // Totals are set as the housekeeping would set them, to check that they stay hidden until
        // somebody logs in.
        w.setTotals(QStringLiteral("12.00"), QStringLiteral("0.00")); // as the housekeeping counts them
        QVERIFY(showsNothing());

        // Cancel, an unknown name, a wrong Supervisor password, three wrong
        // tries: the dialogue starts over every time.
        button(*login, "cmdCancel")->click();
        QVERIFY(login && login->isVisible());
        QVERIFY(!child<QLabel>(*login, "Label1")->isVisible());
        // Each of these ends a try or a series of tries that the standalone dialogue rejects. Here
        // the same dialogue stays visible after each one.
        const QStringList failures = {"Marko/ana1", "Supervisor/wrong", "Ana/x", "Ana/y", "Ana/z"};
        for (const QString &failure : failures) {
            const QStringList parts = failure.split(u'/');
            tryLogin(*login, parts[0], parts[1]);
            QVERIFY2(login && login->isVisible(), qPrintable(failure));
        }
        QLabel *label1 = child<QLabel>(*login, "Label1");
        QVERIFY(label1->isVisible());
        // After the last failure the fields are empty, and Label1 shows in the colour
        // FrmLogin::secondTryColour() gives.
        QCOMPARE(label1->palette().color(QPalette::WindowText), FrmLogin::secondTryColour());
        QVERIFY(edit(*login, "txtUserName")->text().isEmpty());
        QVERIFY(edit(*login, "txtPassword")->text().isEmpty());
        // Events are processed first, so that a queued end of the program would show up in the
        // spy.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(app.isRunning() && app.databaseOpen() && net.session().isConnected());
        QVERIFY(!app.operatorSession().loggedIn());

        // The exchange goes on printing: read and booked behind the login.
        peer->write(record("10:07AM"));
        // The call is counted through a separate connection, polled for up to 15 seconds, while
        // the input reads every second.
        QTRY_COMPARE_WITH_TIMEOUT(bookedCalls(), qint64(1), 15000);
        QVERIFY(showsNothing());

        // The operator logs in: the window shows the calls again.
        tryLogin(*login, QStringLiteral("Ana"), QStringLiteral("ana1"));
        // The session name is set as soon as the login is accepted; the dialogue object disappears
        // afterwards.
        QCOMPARE(app.operatorSession().name(), QStringLiteral("Ana"));
        QTRY_VERIFY(login.isNull());
        w.refreshStatus();
        QVERIFY(cabin->isVisible());
        // The housekeeping may have counted again meanwhile: its last count.
        QCOMPARE(text("LblUtrosenoSuma"), net.housekeeping().LblUtrosenoSuma());
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("LblCena_0"))->text().isEmpty());
        QVERIFY(!text("LblLog").isEmpty());
        // An ordinary operator's login brings no Supervisor notice.
        QVERIFY2(!text("LblObavestenje").contains(QStringLiteral("Supervisor")), qPrintable(text("LblObavestenje")));
        QVERIFY(w.findChildren<FrmLogin *>().isEmpty());
        app.shutDown();
    }

    // The reading instance's login ends the program only by its "Izlaz",
    // with the Exit menu's question when one is configured.
    void readingInstanceEndsOnlyByItsExit()
    {
        addOperator(QStringLiteral("Ana"), QStringLiteral("ana1"));
        m_db.close();
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0"));
        // With IzlazPotvrda at 1, each press of cmdExit asks the host's question before anything
        // ends.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrda"), QStringLiteral("1"));

        Application app(m_home->site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        QStringList questions;
        bool answer = false;
        // Each question is recorded. The answer is read by reference at every ask, so changing it
        // changes the next reply.
        AskingHost host(app, net, [&](const QString &question) {
            questions << question;
            return answer;
        });
        FrmMain w(host);
        setErrorSink(&m_sink);
        bindMainWindow(app, net, w);
        QSignalSpy finished(&app, &Application::finished);
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.refreshStatus();
        // Returns only a visible login, since after "No" a dismissed dialogue may still be a child
        // of the window while the new one opens.
        const auto openLogin = [&w]() -> FrmLogin * {
            for (FrmLogin *l : w.findChildren<FrmLogin *>()) {
                if (l->isVisible())
                    return l;
            }
            return nullptr;
        };
        QTRY_VERIFY(openLogin());

        // "No": the desk stays locked behind a new login.
        button(*openLogin(), "cmdExit")->click();
        // One question asked; a new login takes the old one's place, and the program keeps
        // running.
        QCOMPARE(questions.size(), 1);
        QTRY_VERIFY(openLogin());
        QVERIFY(app.isRunning());
        QCOMPARE(finished.size(), 0);

        answer = true;
        button(*openLogin(), "cmdExit")->click();
        // The second question is answered yes: the program finishes once and closes the database.
        QCOMPARE(questions.size(), 2);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!app.isRunning());
        QVERIFY(!app.databaseOpen());
    }
};

// QTEST_MAIN creates the QApplication that these widget tests need and runs every private slot in
// order.
QTEST_MAIN(FrmLoginTest)
#include "frmlogin_test.moc"
