#pragma once

// Shared pieces of the core tests: a temporary application folder with its
// own settings file, and an event-loop poller.

#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"

#include <QAnyStringView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// A fresh application folder per test: the program "lives" in a temporary
// folder, the settings file is Velmora.ini inside it, and the run context
// starts from its defaults with error boxes off.
class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppFolder::init(path(QStringLiteral("Velmora")), m_dir.path());
        settings().setAppIniFileName(path(QStringLiteral("Velmora.ini")));
        m_run.reset();
        m_run.emplace();
        m_run->edit() = RunContext();
        m_run->edit().ShowErrorBoxes = false;
    }
    void TearDown() override { m_run.reset(); }

    // The run context of the test; an Application made in the test starts
    // from it.
    RunContext &run() { return m_run->edit(); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void set(QAnyStringView section, QAnyStringView key, QAnyStringView value)
    {
        ASSERT_TRUE(settings().SetIniValue(section.toString(), key.toString(), value.toString()));
    }

    QTemporaryDir m_dir;
    std::optional<RunContextOwner> m_run;
};

} // namespace velmora::test
