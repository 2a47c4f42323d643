/*
 * Drives AlarmEngine over the scratch call database from AlarmTest. Each test stores rules with
 * addRule, starts an engine with makeEngine and books calls with addCall. It then calls
 * evaluateBooked, checkSilence, unknownNumberMet or recordsReceived and counts rows in AlarmLog,
 * AlarmPosta or AlarmStanje. The engine takes its time only from the fixture's m_now, so moving
 * m_now between calls stands for minutes and days passing. An engine evaluates only calls booked
 * after its start, so tests start it after the calls that must stay unseen. Further tests cover
 * acknowledging alarms, refusing unreadable rules and queueing mail.
 */
#include "alarmtestsupport.h"

#include "core/alarms/mailoutbox.h"
#include "core/tariff/calendar.h"

#include <QSignalSpy>

using namespace velmora;
using namespace velmora::alarms;
using velmora::test::AlarmTest;

namespace {

// Sets only the name and kind; each test adds the fields its kind needs (amount, minutes,
// prefixes, count), since RuleStore refuses a rule that lacks them, as
// ARuleThatCannotBeReadIsRefused shows.
AlarmRule rule(AlarmKind kind, const QString &name = QStringLiteral("R"))
{
    AlarmRule r;
    r.name = name;
    r.kind = kind;
    return r;
}

} // namespace

// Each kind of rule on the call that should raise it and on its neighbours
// that should not.
TEST_F(AlarmTest, EachCallRuleFiresOnItsCaseAndStaysQuietOnItsNeighbours)
{
    // One row of the table: the rule stored alone, the one call booked after the engine starts,
    // and whether exactly one alarm for that call is expected.
    struct Case
    {
        const char *what;
        AlarmRule rule;
        LogRow call;
        bool fires;
    };
    auto price = rule(AlarmKind::CallPrice);
    price.amount = Money::fromWhole(100);
    // Same amount as price but limited to line "2", so the same 300 call is expected to fire only
    // when its co is "2".
    auto priceLine2 = price;
    priceLine2.lines = {QStringLiteral("2")};
    auto duration = rule(AlarmKind::CallDuration);
    duration.minutes = 30;
    auto prefix = rule(AlarmKind::DialledPrefix);
    prefix.prefixes = {QStringLiteral("0900"), QStringLiteral("00")};
    // Limited to extension 102, while every call built below keeps the default lokal 101, so the
    // premium prefix case is expected not to fire.
    auto prefixExt = prefix;
    prefixExt.extensions = {QStringLiteral("102")};
    auto outside = rule(AlarmKind::PrefixOutsideHours);
    outside.prefixes = {QStringLiteral("00")};

    // Builds a call from LogRow's defaults and overrides only price, duration, dialled number,
    // time and line, so lokal stays 101 for every case.
    auto call = [](double cena, const QString &trajanje, const QString &broj, const QDateTime &at,
                   const QString &co = QStringLiteral("1")) {
        LogRow r;
        r.cena = cena;
        r.trajanje = trajanje;
        r.broj = broj;
        r.datum = at;
        r.co = co;
        return r;
    };
    // By the cases' expectations, Monday 10:00 is inside working hours, Monday 20:00 is after
    // them, and Sunday 10:00 falls on a non-working day.
    const QDateTime monday10(QDate(2026, 3, 2), QTime(10, 0));
    const QDateTime monday20(QDate(2026, 3, 2), QTime(20, 0));
    const QDateTime sunday10(QDate(2026, 3, 1), QTime(10, 0));
    // A one-minute duration that stays far below the 30-minute duration rule, so it does not
    // affect the price and prefix cases.
    const QString m1 = QStringLiteral("00:01:00");

    // Boundaries traced: a price equal to the amount fires while 99.99 does not, so the test is
    // at-or-above. 00:30:00 against 30 minutes fires and 00:29:59 does not. "00:45'10" shows that
    // another separator before the seconds still reads as 45 minutes. "0110900" contains 0900 but
    // not at the start, so it does not match.
    const Case cases[] = {
        {"price at the amount", price, call(100, m1, "011", monday10), true},
        {"price above", price, call(250.5, m1, "011", monday10), true},
        {"price just under", price, call(99.99, m1, "011", monday10), false},
        {"price on a line the rule does not cover", priceLine2, call(300, m1, "011", monday10), false},
        {"price on the covered line", priceLine2, call(300, m1, "011", monday10, "2"), true},
        {"duration at the minutes", duration, call(1, "00:30:00", "011", monday10), true},
        {"duration with another separator", duration, call(1, "00:45'10", "011", monday10), true},
        {"duration a second short", duration, call(1, "00:29:59", "011", monday10), false},
        {"premium prefix", prefix, call(1, m1, "0900123", monday10), true},
        {"international prefix", prefix, call(1, m1, "0049301234", monday10), true},
        {"prefix inside, not at the start", prefix, call(1, m1, "0110900", monday10), false},
        {"prefix of another extension", prefixExt, call(1, m1, "0900123", monday10), false},
        {"listed prefix after hours", outside, call(1, m1, "0049301234", monday20), true},
        {"listed prefix on a Sunday", outside, call(1, m1, "0049301234", sunday10), true},
        {"listed prefix in working hours", outside, call(1, m1, "0049301234", monday10), false},
        {"other prefix after hours", outside, call(1, m1, "0113456", monday20), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears rules, alarms and stored state between cases, so one case's rule, alarm row or
        // stored position cannot change the next case's count.
        exec(QStringLiteral("DELETE FROM AlarmPravila"));
        exec(QStringLiteral("DELETE FROM AlarmLog"));
        exec(QStringLiteral("DELETE FROM AlarmStanje"));
        addRule(c.rule);
        auto engine = makeEngine(); // starts after the calls before: only the new one is looked at
        const qint64 id = addCall(c.call);
        engine->evaluateBooked();
        // Zero or exactly one alarm, so a rule that fired twice for one call would also fail.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), c.fires ? 1 : 0);
        if (c.fires) {
            // count() returns the first column of the first row, so this reads the single alarm's
            // record id and compares it with the Log id from addCall.
            EXPECT_EQ(count(QStringLiteral("SELECT ZapisId FROM AlarmLog")), id);
        }
    }
}

TEST_F(AlarmTest, CalendarRowDecidesWorkingHours)
{
    // A working Saturday from 08:00 to 12:00 and a Monday holiday.
    Calendar cal(m_db);
    // Index 5 is the Saturday named in the comment above; 480 and 720 are minutes from midnight
    // (8·60 and 12·60).
    WeekPattern week = defaultWeekPattern();
    week[5] = {true, 480, 720};
    cal.createYear(2026, week);
    // Dereferences the Monday's row that createYear just made and marks it non-working, so it
    // overrides the weekday pattern for that date.
    CalendarDay holiday = *cal.day(QDate(2026, 3, 2));
    holiday.working = false;
    ASSERT_TRUE(cal.updateDay(holiday));

    auto outside = rule(AlarmKind::PrefixOutsideHours);
    outside.prefixes = {QStringLiteral("00")};
    addRule(outside);
    auto engine = makeEngine();
    LogRow saturday;
    saturday.broj = QStringLiteral("0044");
    saturday.datum = QDateTime(QDate(2026, 2, 28), QTime(9, 0));
    // A Saturday 09:00 call matches prefix "00", but it falls inside the calendar's Saturday
    // hours, so no alarm is expected.
    addCall(saturday);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 0);
    LogRow holidayCall = saturday;
    holidayCall.datum = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    // Monday 10:00 is working time by the week pattern, but the holiday row puts it outside hours,
    // so this call gives the one alarm.
    addCall(holidayCall);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
}

TEST_F(AlarmTest, DailyTotalFiresOnceWhenTheDayCrossesTheAmount)
{
    // Three daily totals: 100 per extension, 50 per listed room (205 only) and 20 per cabin; each
    // is summed separately.
    auto total = rule(AlarmKind::DailyTotal);
    total.amount = Money::fromWhole(100);
    const qint64 ruleId = addRule(total);
    auto rooms = rule(AlarmKind::DailyTotal, QStringLiteral("Sobe"));
    rooms.amount = Money::fromWhole(50);
    rooms.scope = TotalScope::Room;
    rooms.extensions = {QStringLiteral("205")};
    addRule(rooms);
    auto cabins = rule(AlarmKind::DailyTotal, QStringLiteral("Govornice"));
    cabins.amount = Money::fromWhole(20);
    cabins.scope = TotalScope::Cabin;
    addRule(cabins);

    // Calls of the day before the engine started count toward the total.
    LogRow early;
    // Booked at 08:00 on m_now's day before the engine starts, so 60 is already in today's total;
    // yesterday's 500 is on another day and must not count.
    early.cena = 60;
    early.datum = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
    addCall(early);
    LogRow yesterday = early;
    yesterday.cena = 500;
    yesterday.datum = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    addCall(yesterday);
    auto engine = makeEngine();

    LogRow more = early;
    more.cena = 30;
    // 60 + 30 = 90, under the amount of 100.
    addCall(more); // 90: under
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 0);
    // 90 + 30 = 120 crosses 100, and then 150 stays over; the rule is expected to log exactly one
    // alarm for the day.
    addCall(more); // 120: over
    addCall(more); // 150: still over, no second alarm
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE Pravilo = %1").arg(ruleId)), 1);
    // Another extension has a total of its own.
    LogRow other = more;
    other.lokal = QStringLiteral("102");
    // Extension 102 has only 30 today, under 100. It is not a cabin and not in the room list, so
    // the count stays 1.
    addCall(other);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);

    // A restarted engine keeps the day's alarm and does not raise it again.
    engine = makeEngine();
    addCall(more);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);

    // The room rule sums the room of its list; the cabin rule cabins only.
    LogRow room;
    // addCall stores soba in Soba; the room rule sums by room, and the query expects the alarm's
    // Lokal to be 205, not the extension 120.
    room.lokal = QStringLiteral("120");
    room.soba = QStringLiteral("205");
    room.cena = 55;
    addCall(room);
    LogRow otherRoom = room;
    // Room 206 is not in the rule's list, so its 55 is ignored.
    otherRoom.soba = QStringLiteral("206");
    addCall(otherRoom);
    LogRow cabin;
    cabin.lokal = QStringLiteral("130");
    cabin.cena = 25;
    // Extension 130's 25 is over the cabin amount of 20; 131 also spends 25 but is not a cabin,
    // and the query on Lokal '130' shows only the cabin fired.
    cabin.cabin = true;
    addCall(cabin);
    LogRow notCabin = cabin;
    notCabin.lokal = QStringLiteral("131");
    notCabin.cabin = false;
    addCall(notCabin);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE NazivPravila = 'Sobe' AND Lokal = '205'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE NazivPravila = 'Govornice'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE NazivPravila = 'Govornice' AND Lokal = '130'")),
              1);
}

TEST_F(AlarmTest, UnknownNumbersOfADayReachTheCountOnce)
{
    auto unknown = rule(AlarmKind::UnknownNumbers);
    // Fires when the day's count reaches 3; reaching it once more the same day does not raise
    // again.
    unknown.count = 3;
    addRule(unknown);
    auto engine = makeEngine();
    engine->unknownNumberMet();
    engine->unknownNumberMet();
    m_now = m_now.addSecs(61); // the count is stored with the next alarm or within a minute
    // A count of 2 is under 3, so no alarm yet.
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 0);
    // The day's count survives a restart.
    engine = makeEngine();
    engine->unknownNumberMet();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
    // A fourth number the same day stays at the single alarm.
    engine->unknownNumberMet();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
    // A new day counts from zero.
    m_now = m_now.addDays(1);
    for (int i = 0; i < 2; ++i)
        engine->unknownNumberMet();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
    engine->unknownNumberMet();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 2);
}

TEST_F(AlarmTest, SilentExchangeInsideWorkingHoursAndTheAllClear)
{
    auto silent = rule(AlarmKind::ExchangeSilent);
    silent.minutes = 30;
    addRule(silent);
    // The engine starts before the working day, so silence is counted from its start, which by the
    // comment at 9:20 is 09:00, not from 08:00.
    m_now = QDateTime(QDate(2026, 3, 2), QTime(8, 0)); // before the working day
    auto engine = makeEngine();
    QSignalSpy raised(engine.get(), &AlarmEngine::raised);

    m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 20));
    engine->checkSilence(); // the working day began 20 minutes ago
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 0);
    m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    // 09:00 to 09:30 is 30 minutes, equal to the rule's minutes, so it raises.
    engine->checkSilence();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
    m_now = m_now.addSecs(600);
    engine->checkSilence(); // raised once until records come again
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);

    // Records arriving write an all-clear row, which makes 2 rows, and raised is emitted for both
    // the alarm and the all-clear.
    engine->recordsReceived();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 2);
    EXPECT_EQ(raised.count(), 2);
    // 29 minutes after the records is still under 30, so nothing is raised.
    m_now = m_now.addSecs(29 * 60);
    engine->checkSilence();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 2);
    // The connection is lost: the alarm says so.
    engine->linkChanged(false);
    m_now = m_now.addSecs(60);
    engine->checkSilence();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 3);
    // ID DESC puts the newest alarm first.
    db::Statement last = m_db.prepare(QStringLiteral("SELECT Opis FROM AlarmLog ORDER BY ID DESC"));
    ASSERT_TRUE(last.next());
    EXPECT_TRUE(last.text(0).contains(QStringLiteral("Veza"))) << last.text(0).toStdString();

    // After hours nothing is raised; a 24-hour rule still is.
    engine->recordsReceived();
    m_now = QDateTime(QDate(2026, 3, 2), QTime(22, 0));
    engine->checkSilence();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 4); // only the all-clear
    // The last records came at 10:10, so by 22:00 the silence is far over 60 minutes. reloadRules
    // is needed because the engine holds the rules it loaded at start.
    auto always = rule(AlarmKind::ExchangeSilent, QStringLiteral("Stalno"));
    always.minutes = 60;
    always.allDay = true;
    addRule(always);
    engine->reloadRules();
    engine->checkSilence();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE NazivPravila = 'Stalno'")), 1);
}

TEST_F(AlarmTest, AlarmsOfAMailRuleGoToTheOutboxAndADigestCollectsThem)
{
    auto single = rule(AlarmKind::CallPrice, QStringLiteral("Skupo"));
    single.amount = Money::fromWhole(100);
    single.mail = true;
    addRule(single);
    auto digest = rule(AlarmKind::DialledPrefix, QStringLiteral("Inostranstvo"));
    digest.prefixes = {QStringLiteral("00")};
    digest.mail = true;
    digest.digestMinutes = 15;
    addRule(digest);
    auto engine = makeEngine();
    QSignalSpy queued(engine.get(), &AlarmEngine::mailQueued);
    LogRow costly;
    costly.cena = 150;
    costly.broj = QStringLiteral("0049");
    // Each 150 call to a number starting with 00 matches both rules: two price alarms queue one
    // mail each (Zbirno = 0), and two prefix alarms share one digest (Zbirno = 1).
    addCall(costly);
    addCall(costly);
    engine->evaluateBooked();
    // One pass queues several mails but emits mailQueued once.
    EXPECT_EQ(queued.count(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmPosta WHERE Zbirno = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmPosta WHERE Zbirno = 1")), 1);
    // Nothing of the digest is due before its period ends.
    EXPECT_EQ(outbox::due(m_db, m_now).size(), 2);
    const QList<OutgoingMail> later = outbox::due(m_db, m_now.addSecs(15 * 60));
    ASSERT_EQ(later.size(), 3);
    const auto digestMail = std::find_if(later.cbegin(), later.cend(), [](const OutgoingMail &m) { return m.digest; });
    ASSERT_NE(digestMail, later.cend());
    EXPECT_EQ(digestMail->body.count(QStringLiteral("Inostranstvo")), 2);
    // The recipients come from setMailRecipients in makeEngine.
    EXPECT_EQ(later.first().recipients, QStringLiteral("desk@example.com"));
}

TEST_F(AlarmTest, AcknowledgingRecordsTheOperatorOnce)
{
    auto price = rule(AlarmKind::CallPrice);
    // An amount of 1 against LogRow's default price of 10, so both default calls fire.
    price.amount = Money::fromWhole(1);
    addRule(price);
    auto engine = makeEngine();
    addCall(LogRow());
    addCall(LogRow());
    engine->evaluateBooked();
    QList<AlarmEntry> entries = alarmlog::list(m_db);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(alarmlog::unacknowledgedCount(m_db), 2);
    // The second operator's acknowledge returns 0 changed rows, and the first name stays.
    EXPECT_EQ(alarmlog::acknowledge(m_db, {entries.at(1).id}, QStringLiteral("Marko"), m_now), 1);
    EXPECT_EQ(alarmlog::acknowledge(m_db, {entries.at(1).id}, QStringLiteral("Ana"), m_now), 0);
    entries = alarmlog::list(m_db);
    // The list puts unacknowledged entries first.
    EXPECT_FALSE(entries.at(0).acknowledged()); // unacknowledged first
    EXPECT_EQ(entries.at(1).acknowledgedBy, QStringLiteral("Marko"));
    EXPECT_EQ(alarmlog::unacknowledgedCount(m_db), 1);
}

TEST_F(AlarmTest, ARuleThatCannotBeReadIsRefused)
{
    struct Case
    {
        const char *what;
        AlarmRule rule;
    };
    auto noName = rule(AlarmKind::CallPrice, QString());
    noName.amount = Money::fromWhole(1);
    auto noAmount = rule(AlarmKind::CallPrice);
    auto noMinutes = rule(AlarmKind::ExchangeSilent);
    auto badPrefix = rule(AlarmKind::DialledPrefix);
    badPrefix.prefixes = {QStringLiteral("09x0")};
    auto noPrefix = rule(AlarmKind::PrefixOutsideHours);
    auto noCount = rule(AlarmKind::UnknownNumbers);
    // Each case lacks what its kind needs, or has a letter in a prefix; save returns 0 with a
    // non-empty problem, and the table stays empty.
    for (const Case &c : {Case{"no name", noName}, Case{"no amount", noAmount}, Case{"no minutes", noMinutes},
                          Case{"letters in a prefix", badPrefix}, Case{"no prefix", noPrefix},
                          Case{"no count", noCount}}) {
        SCOPED_TRACE(c.what);
        AlarmRule r = c.rule;
        QString problem;
        EXPECT_EQ(RuleStore(m_db).save(r, &problem), 0);
        EXPECT_FALSE(problem.isEmpty());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmPravila")), 0);

    // A stored row of an unknown kind is left out and named.
    exec(QStringLiteral("INSERT INTO AlarmPravila (Naziv, Vrsta, Aktivno) VALUES ('Stara', 42, 1)"));
    AlarmRule good = rule(AlarmKind::CallDuration, QStringLiteral("Dugo"));
    good.minutes = 5;
    // splitList takes both comma and semicolon and trims spaces, giving three extensions.
    good.extensions = splitList(QStringLiteral("101, 102;103"));
    addRule(good);
    QStringList refused;
    // load skips the unknown row and reports it in refused, starting with its name.
    const QList<AlarmRule> rules = RuleStore(m_db).load(&refused);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.first().extensions, (QStringList{"101", "102", "103"}));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().startsWith(QStringLiteral("Stara")));
}

TEST_F(AlarmTest, CallsBookedBeforeTheFirstRuleAreNotRaisedLate)
{
    auto engine = makeEngine();
    LogRow costly;
    costly.cena = 1000;
    addCall(costly);
    // With no rules the pass still moves past this call, so the rule added next never sees it.
    engine->evaluateBooked(); // no rules: nothing looked at
    auto price = rule(AlarmKind::CallPrice);
    price.amount = Money::fromWhole(100);
    addRule(price);
    engine->reloadRules();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 0);
    addCall(costly);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 1);
}

TEST_F(AlarmTest, ARestartLooksAgainAtCallsAfterTheStoredPositionWithoutRaisingTwice)
{
    auto price = rule(AlarmKind::CallPrice);
    price.amount = Money::fromWhole(100);
    addRule(price);
    auto engine = makeEngine();
    LogRow costly;
    costly.cena = 500;
    LogRow cheap;
    cheap.cena = 1;
    addCall(costly);
    // An alarm stores the position with it; a pass without alarms keeps the position in memory
    // only, as the comment below says.
    engine->evaluateBooked(); // raised: the position is stored with it
    addCall(cheap);
    addCall(costly);
    addCall(cheap);
    // Raised, stored; then a pass without alarms moves the position in memory only.
    engine->evaluateBooked();
    addCall(cheap);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 2);
    // The next run looks again from the stored position, and raises nothing twice.
    exec(QStringLiteral("UPDATE AlarmStanje SET Vrednost = 0 WHERE Naziv = 'Log'"));
    engine = makeEngine();
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 2);
    addCall(costly);
    engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmLog")), 3);
}
