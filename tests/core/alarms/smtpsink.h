/*
 * Reserves a free loopback port and makes a one-day self-signed certificate for localhost in a
 * temporary folder, then runs the Python SMTP script on that port in a chosen mode and reads back
 * the mail it saved as .eml files. ready() reports whether both the port probe and the certificate
 * succeeded. start() stops any earlier run, then waits for the script's first output line; a line
 * beginning with READY means success, and anything else keeps the script's standard error for
 * startError(). stop() closes the script's input and waits for it, killing it if it does not end,
 * and the destructor calls stop().
 */
#pragma once

// A local SMTP server for the mail tests (tests/data/smtpsink.py, Debian's
// python3-aiosmtpd) with a throw-away certificate made by openssl.  Core
// (GoogleTest) and window (QtTest) tests share it: a sink that does not
// start says why in startError() and, under GoogleTest, as a failure.

#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#ifndef QTEST_H // a window test includes QtTest first
#include <gtest/gtest.h>
#endif

namespace velmora::test {

class SmtpSink final
{
public:
    enum class Mode { StartTls, Smtps, Plain };

    SmtpSink()
    {
        // Port 0 lets the system choose a free loopback port. The probe closes when the
        // constructor returns, so the script can bind the same number. If listen fails, m_port
        // stays 0 and ready() is false.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile(),
                       QStringLiteral("-out"), certFile(), QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        // Key generation gets up to 60 s. The sink is ready only if openssl exited with 0 and the
        // certificate file exists.
        openssl.waitForFinished(60000);
        m_ready = openssl.exitCode() == 0 && QFile::exists(certFile());
    }
    ~SmtpSink() { stop(); }

    bool ready() const { return m_ready && m_port != 0; }
    quint16 port() const { return m_port; }
    QString certFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }
    QString outDir() const { return m_dir.filePath(QStringLiteral("out")); }

    bool start(Mode mode = Mode::StartTls)
    {
        stop();
        // Any mode other than Smtps or Plain, which here means StartTls, is passed as "starttls".
        const char *modeName = mode == Mode::Smtps ? "smtps" : mode == Mode::Plain ? "plain" : "starttls";
        // Separate channels keep standard error out of the line read below, so READY is looked for
        // on standard output alone and the error text comes whole from standard error.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VELMORA_TEST_DATA_DIR "/smtpsink.py"), QString::number(m_port), certFile(),
                         keyFile(), outDir(), QString::fromLatin1(modeName), QStringLiteral("alarm"),
                         QStringLiteral("Tajna-lozinka-7")});
        if (!m_process.waitForStarted(10000))
            return false;
        // Polls in 200 ms steps until a whole line is waiting or the script has exited. There is
        // no overall limit, so the script must either print a line or end.
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(200);
        // If the script exited without printing, readLine returns an empty array and the start
        // counts as failed.
        const bool up = m_process.readLine().startsWith("READY");
        if (!up) {
            m_startError = QString::fromLocal8Bit(m_process.readAllStandardError());
#ifdef ADD_FAILURE
            ADD_FAILURE() << "the SMTP sink did not start: " << m_startError.toStdString();
#else
            qWarning() << "the SMTP sink did not start:" << m_startError;
#endif
        }
        return up;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing standard input is how the script is asked to end. It is killed if it has not
        // finished within 10 s.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString startError() const
    {
        return m_startError;
    }

    // The messages taken so far, oldest first (raw, as received).
    QList<QByteArray> messages() const
    {
        QList<QByteArray> all;
        const QDir dir(outDir());
        // Files are sorted by name, and a file that cannot be opened is skipped rather than
        // reported.
        for (const QString &name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all << f.readAll();
        }
        return all;
    }

private:
    // Holds the certificate, the key and the out folder, and is removed with the sink.
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_ready = false;
    QProcess m_process;
    QString m_startError;
};

} // namespace velmora::test
