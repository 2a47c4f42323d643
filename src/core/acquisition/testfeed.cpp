#include "testfeed.h"

#include "testfeedgenerator.h"

#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

// Moves the temporary file over the replay file in one step, so that a
// crash leaves either the old or the new file, never neither.
bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (!error)
        return true;
    // Another file system: copy through an atomic save, then drop the copy.
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd())
        target.write(source.read(1 << 16));
    if (!target.commit())
        return false;
    source.close();
    QFile::remove(from);
    return true;
}

QByteArray withoutLineEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

TestFeed::TestFeed(const Site &site) : m_site(site), m_now([] { return QDateTime::currentDateTime(); }) {}
TestFeed::~TestFeed() = default;

void TestFeed::loadSettings()
{
    const QString run = QStringLiteral("Run");
    configure(keys::run::TestFeed.on(), keys::run::TestFeedFromFile.on(), keys::run::TestFeedFile.path(),
              // A service run ends only after a quiet spell, which a feed that
              // keeps generating never leaves.
              keys::run::TestFeedGenerator.on() && !m_site.context().ServiceMode);
}

void TestFeed::configure(bool enabled, bool replayFile, const QString &fileName, bool keepGenerating)
{
    m_enabled = enabled;
    m_replayFile = replayFile;
    m_fileName = fileName;
    m_keepGenerating = keepGenerating;
}

TestFeedGenerator &TestFeed::generator()
{
    if (!m_generator) {
        const QDateTime now = m_now();
        m_generator =
            std::make_unique<TestFeedGenerator>(static_cast<quint32>(now.toMSecsSinceEpoch()), now.addSecs(-3600));
    }
    return *m_generator;
}

QByteArray TestFeed::SledeciTestTekst()
{
    if (m_replayFile)
        return nextPortion();
    return generator().nextLine().toLatin1() + m_site.context().RecordTerminator.toLatin1();
}

QByteArray TestFeed::liveCalls()
{
    const QByteArray terminator = m_site.context().RecordTerminator.toLatin1();
    QByteArray result;
    for (const QString &line : generator().callsEndingAt(m_now()))
        result += line.toLatin1() + terminator;
    return result;
}

QByteArray TestFeed::nextPortion()
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.exists())
        return m_keepGenerating ? liveCalls() : QByteArray();
    if (!file.open(QIODevice::ReadOnly)) {
        UpisiGresku(QStringLiteral("Function SledeciTestTekst"), file.fileName(), file.errorString());
        return {};
    }
    const QByteArray terminator = m_site.context().RecordTerminator.toLatin1();
    QByteArray result;
    for (int i = 0; i < PortionLines && !file.atEnd(); ++i)
        result += withoutLineEnd(file.readLine()) + terminator;

    if (file.atEnd()) {
        file.close();
        if (!file.remove())
            UpisiGresku(QStringLiteral("Function SledeciTestTekst"), m_fileName, file.errorString());
        return result;
    }

    const QString tempName = m_site.file(QStringLiteral("TempBufer.txt"));
    QFile temp(tempName);
    bool written = temp.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (written && !file.atEnd())
        written = temp.write(file.read(1 << 16)) >= 0;
    written = written && temp.flush();
    temp.close();
    file.close();
    if (!written || !replaceFile(tempName, m_fileName)) {
        // The replay file still holds everything: hand nothing out, so the
        // portion is not processed twice when the file is read again.
        UpisiGresku(QStringLiteral("Function SledeciTestTekst"), m_fileName, temp.errorString());
        QFile::remove(tempName);
        return {};
    }
    return result;
}

} // namespace velmora
