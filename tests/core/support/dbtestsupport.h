#pragma once

// A temporary application folder holding a fresh encrypted call database;
// only for suites that link the database layer.

#include "enginesupport.h"
#include "testsupport.h"

#include "core/db/database.h"
#include "core/db/schema.h"

namespace velmora::test {

class DatabaseFolderTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString file = dbLocation();
        ASSERT_TRUE(db::createDatabase(file, QStringLiteral("k")));
        ASSERT_EQ(m_db.open(file, QStringLiteral("k")), db::OpenError::None);
    }
    void TearDown() override
    {
        m_db.close();
        AppFolderTest::TearDown();
    }

    // The call database's location (a file, or a schema on the test server).
    QString dbLocation() const { return location(path(QStringLiteral("telefon.mdb"))); }

    db::Connection m_db;
};

} // namespace velmora::test
