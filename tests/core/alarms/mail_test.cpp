/*
 * Sends queued alarm mail to a local SmtpSink. MailTest points MailSettings at the sink's port and
 * certificate. queueAlarm stores a mailing rule, has a fresh engine queue one alarm into
 * AlarmPosta, then deletes the rule. Each test calls sendDueMail with a time that decides what is
 * due. Covered are both TLS modes, a server that is down, a refused login or plain server, the
 * MailWorker thread, and MailSettings checks.
 */
#include "alarmtestsupport.h"
#include "smtpsink.h"

#include "core/alarms/mailoutbox.h"
#include "core/alarms/mailworker.h"
#include "core/alarms/smtpsender.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::alarms;
using velmora::test::AlarmTest;
using velmora::test::SmtpSink;

namespace {

class MailTest : public AlarmTest
{
protected:
    void SetUp() override
    {
        AlarmTest::SetUp();
        if (HasFatalFailure())
            return;
        // The sink makes its own certificate; its file is given below as caFile.
        ASSERT_TRUE(m_sink.ready()) << "openssl could not make a certificate";
        m_settings.server = QStringLiteral("127.0.0.1");
        m_settings.port = m_sink.port();
        m_settings.user = QStringLiteral("alarm");
        m_settings.password = QStringLiteral("Tajna-lozinka-7");
        m_settings.sender = QStringLiteral("velmora@example.com");
        m_settings.recipients = {QStringLiteral("desk@example.com")};
        m_settings.caFile = m_sink.certFile();
        m_settings.connectTimeoutSeconds = 5;
        m_settings.timeoutSeconds = 20;
    }

    // An alarm of a mailing rule, queued as the engine queues it.
    void queueAlarm(const QString &name = QStringLiteral("Skup razgovor"))
    {
        AlarmRule r;
        r.name = name;
        r.kind = AlarmKind::CallPrice;
        r.amount = Money::fromWhole(100);
        r.mail = true;
        addRule(r);
        auto engine = makeEngine();
        LogRow costly;
        costly.cena = 1234.5;
        costly.broj = QStringLiteral("0900555");
        addCall(costly);
        engine->evaluateBooked();
        // Deleting the rule keeps it from piling up across calls; each call's new engine sees only
        // its own costly call, so each call queues one mail.
        exec(QStringLiteral("DELETE FROM AlarmPravila"));
    }

    SmtpSink m_sink;
    MailSettings m_settings;
};

} // namespace

TEST_F(MailTest, AnAlarmIsDeliveredOverStartTlsAndSmtpsOnce)
{
    for (const auto mode : {SmtpSink::Mode::StartTls, SmtpSink::Mode::Smtps}) {
        SCOPED_TRACE(mode == SmtpSink::Mode::StartTls ? "STARTTLS" : "SMTPS");
        // Cleared each round, so the counts below see only this mode's mail.
        exec(QStringLiteral("DELETE FROM AlarmPosta"));
        exec(QStringLiteral("DELETE FROM AlarmStanje"));
        ASSERT_TRUE(m_sink.start(mode));
        const qsizetype before = m_sink.messages().size();
        m_settings.security = mode == SmtpSink::Mode::Smtps ? MailSettings::Security::Smtps
                                                            : MailSettings::Security::StartTls;
        queueAlarm(QStringLiteral("Skup razgovor – čćž"));
        EXPECT_EQ(sendDueMail(m_db, m_settings, m_now), 1);
        // An hour later nothing is sent, so a delivered mail leaves the queue.
        EXPECT_EQ(sendDueMail(m_db, m_settings, m_now.addSecs(3600)), 0);
        const QList<QByteArray> messages = m_sink.messages();
        ASSERT_EQ(messages.size(), before + 1);
        const QByteArray &m = messages.last();
        EXPECT_TRUE(m.contains("To: <desk@example.com>"));
        // The non-ASCII subject is sent as a UTF-8 base64 encoded word.
        EXPECT_TRUE(m.contains("=?UTF-8?B?")); // the subject with its letters
        EXPECT_TRUE(m.contains("0900555"));
        // The price 1234.5 appears with a group separator and two decimals.
        EXPECT_TRUE(m.contains("1,234.50"));
        EXPECT_EQ(outbox::pendingCount(m_db), 0);
        m_sink.stop();
    }
}

TEST_F(MailTest, ServerDownKeepsTheMailUntilItIsUpThenDeliversOnce)
{
    queueAlarm();
    // Nobody listens: the message stays, with its error and a later attempt.
    EXPECT_EQ(sendDueMail(m_db, m_settings, m_now), 0);
    EXPECT_EQ(outbox::pendingCount(m_db), 1);
    EXPECT_TRUE(outbox::due(m_db, m_now).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT Pokusaja FROM AlarmPosta")), 1);
    db::Statement error = m_db.prepare(QStringLiteral("SELECT Greska FROM AlarmPosta"));
    ASSERT_TRUE(error.next());
    EXPECT_FALSE(error.text(0).isEmpty());
    // Before its backoff it is not tried; after it, the server up, it goes once.
    ASSERT_TRUE(m_sink.start());
    EXPECT_EQ(sendDueMail(m_db, m_settings, m_now.addSecs(30)), 0);
    // 30 seconds is still before the backoff after one attempt, so it waits; at backoffSeconds(1)
    // it is sent once and never again.
    EXPECT_EQ(sendDueMail(m_db, m_settings, m_now.addSecs(outbox::backoffSeconds(1))), 1);
    EXPECT_EQ(sendDueMail(m_db, m_settings, m_now.addDays(1)), 0);
    EXPECT_EQ(m_sink.messages().size(), 1);
    EXPECT_EQ(outbox::pendingCount(m_db), 0);
}

TEST_F(MailTest, RefusedLoginAndPlainServerKeepTheMailAndNoPasswordInTheError)
{
    struct Case
    {
        const char *what;
        SmtpSink::Mode mode;
        QString password;
    };
    // Both cases must keep the mail pending, send nothing, and leave an error that does not
    // contain the password used.
    for (const Case &c : {Case{"wrong password", SmtpSink::Mode::StartTls, QStringLiteral("Pogresna-lozinka-9")},
                          Case{"server without TLS", SmtpSink::Mode::Plain, QStringLiteral("Tajna-lozinka-7")}}) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM AlarmPosta"));
        exec(QStringLiteral("DELETE FROM AlarmStanje"));
        ASSERT_TRUE(m_sink.start(c.mode));
        queueAlarm();
        m_settings.password = c.password;
        EXPECT_EQ(sendDueMail(m_db, m_settings, m_now), 0);
        EXPECT_EQ(outbox::pendingCount(m_db), 1);
        db::Statement error = m_db.prepare(QStringLiteral("SELECT Greska FROM AlarmPosta"));
        ASSERT_TRUE(error.next());
        EXPECT_FALSE(error.text(0).isEmpty());
        EXPECT_FALSE(error.text(0).contains(c.password));
        EXPECT_TRUE(m_sink.messages().isEmpty());
        m_sink.stop();
    }
}

TEST_F(MailTest, TheWorkerSendsWhatARunBeforeLeftOnItsOwnConnection)
{
    queueAlarm(QStringLiteral("Prvo"));
    queueAlarm(QStringLiteral("Drugo"));
    ASSERT_TRUE(m_sink.start());
    MailWorker worker;
    worker.setSettings(m_settings);
    QSignalSpy rounds(&worker, &MailWorker::roundDone);
    // The worker opens the database itself, with dbLocation and key "k"; the first argument of
    // roundDone is the number sent, here 2.
    worker.start(dbLocation(), QStringLiteral("k"), QString());
    ASSERT_TRUE(rounds.wait(30000));
    EXPECT_EQ(rounds.first().at(0).toInt(), 2);
    // A second round after wake must not resend, so the sink still holds 2.
    worker.wake();
    QCoreApplication::processEvents();
    worker.stop();
    EXPECT_EQ(m_sink.messages().size(), 2);
    EXPECT_EQ(outbox::pendingCount(m_db), 0);
}

TEST(MailSettingsTest, ProblemsAreNamedBeforeAnyConnection)
{
    MailSettings s;
    EXPECT_FALSE(s.problem().isEmpty()); // no server
    s.server = QStringLiteral("mail.example.com");
    s.sender = QStringLiteral("velmora@example.com");
    EXPECT_FALSE(s.problem().isEmpty()); // no recipient
    // A recipient carrying CR LF and a second command is refused by problem().
    s.recipients = {QStringLiteral("a@example.com>\r\nRCPT TO:<b@example.com")};
    EXPECT_FALSE(s.problem().isEmpty()); // a recipient cannot carry a command
    s.recipients = {QStringLiteral("a@example.com")};
    EXPECT_TRUE(s.problem().isEmpty());
    const SendResult r = sendMail(s, {QStringLiteral("not an address")}, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.error.isEmpty());
}
