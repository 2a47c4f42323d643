// The extension-to-room map over a real encrypted call database: the
// extensions offered from the call log with their rooms, storing and
// replacing a room, blank rooms, the column's width, and the rows without
// a room that the editor drops.
#include "dbtestsupport.h"

#include "core/desk/lokalsoba.h"

namespace velmora {
namespace {

class LokalSobaTest : public test::DatabaseFolderTest
{
protected:
    void call(const char *lokal)
    {
        auto q = m_db.prepare(QStringLiteral("INSERT INTO Log (Lokal, Cena) VALUES (?, 0)"));
        if (lokal)
            q.bind(1, QString::fromLatin1(lokal));
        else
            q.bindNull(1);
        q.run();
    }
    void mapRow(const char *ext, const char *room)
    {
        auto q = m_db.prepare(QStringLiteral("INSERT INTO LokalSoba (Ext, Room) VALUES (?, ?)"));
        q.bind(1, QString::fromLatin1(ext));
        if (room)
            q.bind(2, QString::fromLatin1(room));
        else
            q.bindNull(2);
        q.run();
    }
    QStringList stored()
    {
        QStringList out;
        auto q = m_db.prepare(QStringLiteral("SELECT Ext, Room FROM LokalSoba ORDER BY Ext, Room"));
        while (q.next())
            out << q.text(0) + u'=' + (q.isNull(1) ? QStringLiteral("<null>") : q.text(1));
        return out;
    }
};

TEST_F(LokalSobaTest, ExtensionsOfTheLogWithTheirRooms)
{
    for (const char *l : {"203", "201", "203", "202", "201"})
        call(l);
    call(nullptr);
    mapRow("201", "101");
    mapRow("202", nullptr);
    mapRow("999", "900"); // mapped, but no calls: not offered
    const QList<ExtensionRoom> expected = {
        {QStringLiteral("201"), QStringLiteral("101")},
        {QStringLiteral("202"), QStringLiteral("202")}, // a null room is no mapping
        {QStringLiteral("203"), QStringLiteral("203")}, // no row: its own room
    };
    LokalSoba map(m_db);
    EXPECT_EQ(map.extensions(), expected);
}

TEST_F(LokalSobaTest, DropEmptyRoomsRemovesOnlyNullRooms)
{
    mapRow("201", "101");
    mapRow("202", nullptr);
    mapRow("203", "");
    LokalSoba map(m_db);
    EXPECT_EQ(map.dropEmptyRooms(), 1);
    EXPECT_EQ(stored(), (QStringList{"201=101", "203="}));
}

TEST_F(LokalSobaTest, StoreAddsReplacesAndRefusesBlank)
{
    LokalSoba map(m_db);
    const struct
    {
        const char *ext;
        const char *room;
        bool saved;
        QStringList after;
    } steps[] = {
        {"201", "  101 ", true, {"201=101"}},                             // added, trimmed
        {"202", "   ", false, {"201=101"}},                               // blank: nothing
        {"201", "", false, {"201=101"}},                                  // empty: the old room stays
        {"201", "105", true, {"201=105"}},                                // replaced, not a second row
        {"202", "1'2", true, {"201=105", "202=1'2"}},                     // a quote is only text
        {"203", "ABCDEFGHI", true, {"201=105", "202=1'2", "203=ABCDEF"}}, // the column's width
    };
    ASSERT_EQ(map.roomWidth(), 6);
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.ext) + " <- '" + s.room + "'");
        EXPECT_EQ(map.store(QString::fromLatin1(s.ext), QString::fromLatin1(s.room)), s.saved);
        EXPECT_EQ(stored(), s.after);
    }
    EXPECT_EQ(map.roomFor(QStringLiteral("202")), QStringLiteral("1'2"));
    EXPECT_EQ(map.roomFor(QStringLiteral("204")), QStringLiteral("204"));
}

TEST_F(LokalSobaTest, WidthFollowsTheDeclaredColumn)
{
    m_db.exec(QStringLiteral("DROP TABLE LokalSoba"));
    m_db.exec(QStringLiteral("CREATE TABLE LokalSoba (Ext TEXT(5), Room TEXT(3))"));
    LokalSoba map(m_db);
    EXPECT_EQ(map.roomWidth(), 3);
    EXPECT_TRUE(map.store(QStringLiteral("201"), QStringLiteral("12 45")));
    EXPECT_EQ(stored(), QStringList{"201=12"});
}

} // namespace
} // namespace velmora
