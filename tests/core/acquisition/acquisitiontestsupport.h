/*
 * Helpers for the acquisition tests. readFile returns a file's bytes, or an empty array when it
 * cannot be opened. PtyPair runs socat to join two pseudo-terminals and learns their paths from
 * socat's stderr.
 */
#pragma once

// Shared pieces of the acquisition tests: a file reader and a real
// pseudo-terminal pair from socat.

#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace velmora::test {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
        // If socat does not start within 5 s, no paths are read and ok is false.
        if (!m_socat.waitForStarted(5000))
            return;
        // With -d -d, socat reports each pty on stderr as "PTY is /dev/..."; stderr is collected
        // until the transfer loop starts or socat stops, with 10000 as waitFor's limit.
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

    // ok is true only when both paths were found; otherwise readerEnd and peerEnd may be empty.
    bool ok() const { return m_paths.size() == 2; }
    QString readerEnd() const { return m_paths.value(0); }
    QString peerEnd() const { return m_paths.value(1); }

private:
    QProcess m_socat;
    QByteArray m_stderr;
    QStringList m_paths;
};

} // namespace velmora::test
