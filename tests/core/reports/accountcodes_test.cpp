// Account code names over a real encrypted call database: which booked
// codes get a row, renaming and deleting, and the names the outgoing call
// report shows and filters by.
#include "dbtestsupport.h"

#include "core/desk/accountcodes.h"
#include "core/reports/outgoingreportmodel.h"
#include "core/reports/reportlists.h"

namespace velmora {
namespace {

class AccountCodesTest : public test::DatabaseFolderTest
{
protected:
    void call(const QString &acc, const char *number = "0631234567")
    {
        m_db.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, AccCode, Cena, Trajanje) "
                                    "VALUES (?, '101', '01', ?, ?, ?, '00:01:00')"))
            .bind(1, QStringLiteral("2024-03-04 10:00:00"))
            .bind(2, QString::fromLatin1(number))
            .bind(3, acc)
            .bind(4, Money::fromWhole(1))
            .run();
    }
    // Flattens the rows as code=name in the order rows() gives them, so a single comparison checks
    // both order and names.
    QStringList listed(AccountCodes &codes)
    {
        QStringList out;
        for (const auto &row : codes.rows())
            out << row.code + u'=' + row.name;
        return out;
    }
};

TEST_F(AccountCodesTest, OnlyCodesOfDigitsAreRegisteredOnceInTextOrder)
{
    AccountCodes codes(m_db);
    // Starts as true so the check below shows that registerBookedCodes cleared it while Log is
    // empty.
    bool anyCalls = true;
    EXPECT_EQ(codes.registerBookedCodes(&anyCalls), 0);
    EXPECT_FALSE(anyCalls) << "no call yet: the window shows its message";
    EXPECT_EQ(AccountCodes::noCallsMessage(),
              QStringLiteral("AccountCode korisnike mozete unositi \r\nnakon prijema podataka iz telefonske centrale"));

    // Of these eight codes only 20, 100 and ' 7 ' count, and ' 7 ' is registered trimmed as 7.
    // 12A, 1 2, the null code and the blank are skipped, and the second 20 adds nothing.
    for (const QString &acc :
         {QStringLiteral("20"), QStringLiteral("100"), QStringLiteral(" 7 "), QStringLiteral("12A"),
          QStringLiteral("1 2"), QString(), QStringLiteral("   "), QStringLiteral("20")})
        call(acc);
    EXPECT_EQ(codes.registerBookedCodes(&anyCalls), 3);
    EXPECT_TRUE(anyCalls);
    // Sorted as text, not as numbers, so 100 comes before 20 and 7; each new code is named after
    // itself.
    EXPECT_EQ(listed(codes), (QStringList{QStringLiteral("100=100"), QStringLiteral("20=20"), QStringLiteral("7=7")}));
    EXPECT_EQ(codes.registerBookedCodes(), 0) << "opening again adds nothing";
    EXPECT_EQ(listed(codes).size(), 3);
}

TEST_F(AccountCodesTest, RenamingAndDeletingFollowTheWindowsRules)
{
    call(QStringLiteral("100"));
    call(QStringLiteral("20"));
    AccountCodes codes(m_db);
    codes.registerBookedCodes();
    // Names are cut at this width, as the last rename case shows.
    EXPECT_EQ(codes.nameWidth(), 20);

    struct Case
    {
        QString typed;
        QString stored;
    };
    // Each case renames the same code in turn. Spaces around a real name are kept, and a blank or
    // empty name falls back to the code. 'Računovodstvo i nabavka' is cut to its first 20
    // characters, 'Računovodstvo i naba'.
    for (const Case &c : {Case{QStringLiteral("  Marko  "), QStringLiteral("  Marko  ")},
                          Case{QStringLiteral("   "), QStringLiteral("100")}, Case{QString(), QStringLiteral("100")},
                          Case{QStringLiteral("Računovodstvo i nabavka"), QStringLiteral("Računovodstvo i naba")}}) {
        codes.rename(QStringLiteral("100"), c.typed);
        // front() is code 100 because it sorts before 20.
        EXPECT_EQ(codes.rows().front().name, c.stored) << c.typed.toStdString();
    }

    codes.remove(QStringLiteral("100"));
    EXPECT_EQ(listed(codes), QStringList{QStringLiteral("20=20")});
    // A deleted code still booked comes back named after itself.
    codes.registerBookedCodes();
    EXPECT_EQ(listed(codes), (QStringList{QStringLiteral("100=100"), QStringLiteral("20=20")}));
    EXPECT_EQ(AccountCodes::deleteQuestion(QStringLiteral("Marko")),
              QStringLiteral("Brisete Account Code Marko\r\nDa li ste sigurni"));
}

TEST_F(AccountCodesTest, TheOutgoingReportShowsAndFiltersByTheNames)
{
    // The report lists the calls of registered outside lines.
    m_db.prepare(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('01', '0113001')")).run();
    call(QStringLiteral("100"), "0631111111");
    call(QStringLiteral("20"), "0632222222");
    AccountCodes codes(m_db);
    codes.registerBookedCodes();
    codes.rename(QStringLiteral("100"), QStringLiteral("Prodaja"));

    // accountItems holds the names shown for choosing, and accounts maps those names back to codes
    // for the model and the filter.
    const reports::OutgoingReportLists lists = reports::Startup_Load(m_db, false);
    EXPECT_TRUE(lists.accountItems.contains(QStringLiteral("Prodaja")));
    reports::OutgoingReportModel model(m_db, reports::OutgoingReportOptions(), lists.accounts);
    reports::OutgoingReportFilter filter;
    filter.dateFrom = QStringLiteral("01.03.2024");
    filter.dateTo = QStringLiteral("31.03.2024");
    ASSERT_TRUE(model.refresh(filter));
    model.fetchMore({});
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, reports::OutgoingReportModel::BiraniBroj).data().toString() + u'=' +
                     model.index(row, reports::OutgoingReportModel::AccName).data().toString();
    // Sorted because both calls share one date and the test does not rely on the model's row
    // order.
    shown.sort();
    // Code 20 was never renamed, so its own code stands as its name.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0631111111=Prodaja"), QStringLiteral("0632222222=20")}));

    // Choosing the name filters by its code.
    filter.account = lists.accounts.codeForName(QStringLiteral("Prodaja"));
    ASSERT_TRUE(model.refresh(filter));
    // Only the call booked with code 100 matches.
    EXPECT_EQ(model.matchingCount(), 1);
}

} // namespace
} // namespace velmora
