#pragma once

// Shared pieces of the acquisition tests: a temporary application folder
// with its own settings file, and a real pseudo-terminal pair from socat.

#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "foundation/sharedvalues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppFolder::init(QCoreApplication::applicationFilePath(), m_dir.path());
        settings().setAppIniFileName(m_dir.filePath(QStringLiteral("Velmora.ini")));
        shared() = SharedValues();
        shared().ShowErrorBoxes = false;
    }
    void TearDown() override { shared() = SharedValues(); }

    void set(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(settings().SetIniValue(section, key, value));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Two connected pseudo-terminals; killed when the object goes.
class PtyPair final
{
public:
    PtyPair()
    {
        m_socat.setProgram(QStringLiteral("socat"));
        m_socat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                              QStringLiteral("pty,raw,echo=0")});
        m_socat.start();
        if (!m_socat.waitForStarted(5000))
            return;
        static const QRegularExpression ptyLine(QStringLiteral("PTY is (/dev/\\S+)"));
        waitFor(
            [&] {
                m_stderr += m_socat.readAllStandardError();
                return m_stderr.contains("starting data transfer loop") ||
                       m_socat.state() == QProcess::NotRunning;
            },
            10000);
        auto it = ptyLine.globalMatch(QString::fromLocal8Bit(m_stderr));
        while (it.hasNext())
            m_paths.append(it.next().captured(1));
    }
    ~PtyPair()
    {
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return m_paths.size() == 2; }
    QString readerEnd() const { return m_paths.value(0); }
    QString peerEnd() const { return m_paths.value(1); }

private:
    QProcess m_socat;
    QByteArray m_stderr;
    QStringList m_paths;
};

} // namespace velmora::test
