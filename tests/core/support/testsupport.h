#pragma once

// Shared pieces of the core tests: a temporary application folder with its
// own settings file, and an event-loop poller.

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "testsite.h"

#include <QAnyStringView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A fresh site per test (testsite.h): the program "lives" in a temporary
// folder, the settings file is Velmora.ini inside it, and the run context
// starts from its defaults with error boxes off.
class AppFolderTest : public ::testing::Test
{
protected:
    // Made with the fixture, so that the fixture's own members (a reader, a
    // session) can be handed the site; it goes after them.
    AppFolderTest() { run().ShowErrorBoxes = false; }
    void SetUp() override { ASSERT_TRUE(m_site.isValid()); }
    void TearDown() override {}

    // The site of the test; an Application made in the test runs on it.
    Site &site() { return m_site.site(); }
    RunContext &run() { return m_site.run(); }

    QString path(const QString &name) const { return m_site.path(name); }

    void set(QAnyStringView section, QAnyStringView key, QAnyStringView value)
    {
        ASSERT_TRUE(site().settings().SetIniValue(section.toString(), key.toString(), value.toString()));
    }

    TestSite m_site;
};

} // namespace velmora::test
