// The settings store parses a file once per change: what another writer
// did is seen by the next read, changed() names exactly the keys whose
// value changed, and threads share the parsed file safely.
#include "tempfolder.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/inichanges.h"
#include "core/foundation/inifilecache.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace velmora::test {
namespace {

class SettingsStoreTest : public TempAppFolder
{
protected:
    QString ini() const { return settings().AppIniFileName(); }

    // The way editors and installers replace a file: a new file renamed
    // over the old one.
    static void replaceFile(const QString &file, const QByteArray &bytes)
    {
        const QString fresh = file + QStringLiteral(".new");
        writeBytes(fresh, bytes);
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
    }

    // An in-place write that puts the file's modification time back, as a
    // writer on a file system with a coarse clock would leave it.
    static void writeKeepingTime(const QString &file, const QByteArray &bytes)
    {
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        writeBytes(file, bytes);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }

    // Everything the object says, as "section/key".
    static QMetaObject::Connection listen(IniChanges *changes, QObject *context, QStringList &heard)
    {
        return QObject::connect(
            changes, &IniChanges::changed, context,
            [&heard](const QString &section, const QString &key) { heard << section + u'/' + key; });
    }
};

// Times cut to whole seconds, as a share or a FAT disk keeps them.
class CoarseClockTest : public SettingsStoreTest
{
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        ini::setTimeGrainForTests(1'000'000'000);
    }
    void TearDown() override
    {
        ini::setTimeGrainForTests(1);
        SettingsStoreTest::TearDown();
    }
};

TEST_F(CoarseClockTest, AnotherWritersChangeIsSeenByTheNextRead)
{
    writeBytes(ini(), "[Startup]\r\nport=0\r\n");
    struct Writer
    {
        const char *name;
        std::function<void(const QString &, const QByteArray &)> write;
    };
    const Writer writers[] = {
        {"in place", [](const QString &f, const QByteArray &b) { writeBytes(f, b); }},
        {"in place, time kept", [](const QString &f, const QByteArray &b) { writeKeepingTime(f, b); }},
        {"replaced by a rename", [](const QString &f, const QByteArray &b) { replaceFile(f, b); }},
    };
    for (const Writer &w : writers) {
        // Each write has the size of the one before, right after a read.
        for (int i = 1; i <= 20; ++i) {
            const QByteArray value = QByteArray::number(i % 10);
            w.write(ini(), "[Startup]\r\nport=" + value + "\r\n");
            EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), QString::fromLatin1(value)) << w.name << i;
        }
    }

    const KEAppIni other(ini());
    ASSERT_TRUE(other.SetIniValue("Startup", "port", "7"));
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "7") << "another instance";

    ASSERT_TRUE(QFile::remove(ini()));
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "-") << "file gone";
    writeBytes(ini(), "[Startup]\r\nport=5\r\n");
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "5") << "file made again";
}

// Once a file's times are older than their grain, a read trusts them: a
// later write must still be seen.
TEST_F(CoarseClockTest, AChangeAfterTheFileSettledIsSeen)
{
    writeBytes(ini(), "[Startup]\r\nport=1\r\n");
    QThread::msleep(2100);
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "1");
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "1");
    writeBytes(ini(), "[Startup]\r\nport=2\r\n");
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "2");
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "3"));
    EXPECT_EQ(KEAppIni(ini()).GetIniValue("Startup", "port", "-"), "3");
}

TEST_F(CoarseClockTest, AWriteThroughTheStoreIsReadBackAtOnce)
{
    const KEAppIni other(ini());
    for (int i = 0; i < 30; ++i) {
        const QString value = QString::number(i % 10);
        ASSERT_TRUE(settings().SetIniValue("Run", "n", value));
        EXPECT_EQ(settings().GetIniValue("Run", "n", "-"), value) << i;
        EXPECT_EQ(other.GetIniValue("RUN", "N", "-"), value) << i;
    }
    ASSERT_TRUE(other.DeleteIniValue("Run", "n", ini()));
    EXPECT_EQ(settings().GetIniValue("Run", "n", "-"), "-");
    ASSERT_TRUE(other.SetIniValue("Run", "n", "x"));
    ASSERT_TRUE(other.DeleteIniSection("run", ini()));
    EXPECT_EQ(settings().GetIniValue("Run", "n", "-"), "-");
}

TEST_F(SettingsStoreTest, ChangedIsToldOncePerChangedKey)
{
    writeBytes(ini(), "[Startup]\r\nport=2\r\nHotel=0\r\nvlasnik=A\r\n[Run]\r\nRacun=r.rpt\r\n");
    QStringList heard;
    QObject receiver;
    listen(settings().changes(), &receiver, heard);

    // A write through the store: its key, before the write returns.
    ASSERT_TRUE(settings().SetIniValue("startup", "PORT", "3"));
    EXPECT_EQ(heard, QStringList{"Startup/port"});
    heard.clear();
    ASSERT_TRUE(settings().SetIniValue("Startup", "port", "3"));
    EXPECT_TRUE(heard.isEmpty()) << "same value";

    // Another writer: a changed, a removed and a new key, at the next read;
    // spacing, a comment and an empty key are no change.
    writeBytes(ini(), "; note\r\n[Startup]\r\nport = 3\r\nHotel=1\r\n[Run]\r\nRacun=r.rpt\r\nPrazan=\r\nNovi=x\r\n");
    EXPECT_EQ(settings().GetIniValue("Run", "Racun", ""), "r.rpt");
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"Run/Novi", "Startup/Hotel", "Startup/vlasnik"}));
    heard.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KEAppIni(ini()).GetIniValue("Startup", "Hotel", ""), "1");
    EXPECT_TRUE(heard.isEmpty()) << "told once";

    // A later duplicate section or key is not read, so it changes nothing.
    writeBytes(ini(),
               "[Startup]\r\nport=3\r\nHotel=1\r\nport=9\r\n[Run]\r\nRacun=r.rpt\r\nNovi=x\r\n[startup]\r\nx=1\r\n");
    EXPECT_EQ(settings().GetIniValue("Startup", "port", ""), "3");
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(SettingsStoreTest, AChangeOnDiskIsToldWithoutARead)
{
    writeBytes(ini(), "[Startup]\r\nport=2\r\n");
    QStringList heard;
    QObject receiver;
    listen(settings().changes(), &receiver, heard);

    writeBytes(ini(), "[Startup]\r\nport=3\r\n");
    // An in-place write may be seen half done (emptied, then written).
    ASSERT_TRUE(waitFor([&] { return heard.contains(QStringLiteral("Startup/port")); }));
    EXPECT_EQ(settings().GetIniValue("Startup", "port", "-"), "3");
    heard.removeAll(QStringLiteral("Startup/port"));
    EXPECT_TRUE(heard.isEmpty());

    // A file replaced by a rename is watched again, each time.
    for (const char *value : {"4", "5"}) {
        heard.clear();
        replaceFile(ini(), QByteArray("[Startup]\r\nport=") + value + "\r\n");
        ASSERT_TRUE(waitFor([&] { return !heard.isEmpty(); })) << value;
        waitFor([] { return false; }, 100);
        EXPECT_EQ(heard, QStringList{"Startup/port"}) << value;
    }
}

TEST_F(SettingsStoreTest, OnChangeFollowsItsKeyInTheMainSettingsFile)
{
    int hotel = 0;
    int port = 0;
    {
        QObject context;
        keys::startup::Hotel.onChange(&context, [&] { ++hotel; });
        keys::startup::Port.onChange(&context, [&] { ++port; });
        ASSERT_TRUE(keys::startup::Hotel.write(true));
        EXPECT_EQ(hotel, 1);
        EXPECT_EQ(port, 0);
        ASSERT_TRUE(KEAppIni(ini()).SetIniValue("STARTUP", "hotel", "1"));
        EXPECT_EQ(hotel, 1) << "same value";

        // Another main settings file: its changes count, the old file's not.
        const QString old = ini();
        settings().setAppIniFileName(path(QStringLiteral("Drugi.ini")));
        ASSERT_TRUE(KEAppIni(old).SetIniValue("Startup", "Hotel", "0"));
        EXPECT_EQ(hotel, 1);
        ASSERT_TRUE(keys::startup::Port.write(QStringLiteral("4")));
        EXPECT_EQ(port, 1);
    }
    ASSERT_TRUE(keys::startup::Port.write(QStringLiteral("5")));
    EXPECT_EQ(port, 1) << "context gone";
}

TEST_F(SettingsStoreTest, ExchangeModelIsAChoiceOfTheKnownModels)
{
    const ExchangeModelKey &key = keys::startup::ExchangeModel;
    const KEAppIni store(ini());
    const auto stored = [&] { return store.GetIniValue("Startup", "TelCentrala", "<none>"); };

    // The stored text, in any letter case; a missing or empty key is the
    // default, and any other text is a model of its own.
    struct Read
    {
        const char *text; // nullptr: the key is absent
        ExchangeModel model;
    };
    for (const Read &c : {Read{nullptr, ExchangeModel::Panasonic}, Read{"", ExchangeModel::Panasonic},
                          Read{"PANASONIC", ExchangeModel::Panasonic}, Read{"panasonic", ExchangeModel::Panasonic},
                          Read{"PHILIPS", ExchangeModel::Philips}, Read{"Philips", ExchangeModel::Philips},
                          Read{"YEASTAR", ExchangeModel::Yeastar}, Read{"yeaStar", ExchangeModel::Yeastar},
                          Read{"SIEMENS", ExchangeModel::Other}, Read{"YEASTAR S50", ExchangeModel::Other},
                          Read{"PHILIPS2", ExchangeModel::Other}}) {
        SCOPED_TRACE(c.text ? c.text : "<absent>");
        if (c.text)
            ASSERT_TRUE(store.SetIniValue("Startup", "TelCentrala", QString::fromLatin1(c.text)));
        else
            ASSERT_TRUE(store.DeleteIniValue("Startup", "TelCentrala", ini()));
        EXPECT_EQ(key.model(), c.model);
        EXPECT_EQ(exchangeModelFromText(c.text && *c.text ? QString::fromLatin1(c.text) : key.defaultText()), c.model);
    }

    // A known model is written by its name; Other keeps the stored text.
    struct Write
    {
        ExchangeModel model;
        const char *name;
    };
    const Write known[] = {{ExchangeModel::Panasonic, "PANASONIC"},
                           {ExchangeModel::Philips, "PHILIPS"},
                           {ExchangeModel::Yeastar, "YEASTAR"}};
    for (const Write &c : known) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.SetIniValue("Startup", "TelCentrala", QStringLiteral("siemens")));
        ASSERT_TRUE(key.write(c.model));
        EXPECT_EQ(stored(), QString::fromLatin1(c.name));
        EXPECT_EQ(key.model(), c.model);
        EXPECT_EQ(exchangeModelName(c.model), QString::fromLatin1(c.name));
    }
    ASSERT_TRUE(key.write(ExchangeModel::Other));
    EXPECT_EQ(stored(), QStringLiteral("YEASTAR"));
    ASSERT_TRUE(store.SetIniValue("Startup", "TelCentrala", QStringLiteral("siemens")));
    ASSERT_TRUE(key.write(ExchangeModel::Other));
    EXPECT_EQ(stored(), QStringLiteral("siemens"));
    EXPECT_EQ(exchangeModelName(ExchangeModel::Other), QString());

    // The list offered for choice: the known models in this order, each
    // with its name.
    const QList<ExchangeModel> offered = knownExchangeModels();
    ASSERT_EQ(offered.size(), std::size(known));
    for (qsizetype i = 0; i < offered.size(); ++i)
        EXPECT_EQ(offered[i], known[i].model) << i;
}

TEST_F(SettingsStoreTest, ThreadsShareTheFileWithoutLosingWrites)
{
    constexpr int Writers = 4;
    constexpr int Writes = 25;
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Writers; ++t) {
        threads.emplace_back([&, t] {
            const KEAppIni store(ini());
            const QString key = QStringLiteral("T%1").arg(t);
            for (int i = 0; i < Writes; ++i) {
                if (!store.SetIniValue(QStringLiteral("Run"), key, QString::number(i)) ||
                    store.GetIniValue(QStringLiteral("Run"), key, QString()) != QString::number(i))
                    ++wrong;
            }
        });
    }
    std::thread reader([&] {
        const KEAppIni store(ini());
        while (!done) {
            bool number = false;
            const QString v = store.GetIniValue(QStringLiteral("Run"), QStringLiteral("T0"), QStringLiteral("0"));
            if (v.toInt(&number) < 0 || !number)
                ++wrong;
        }
    });
    for (std::thread &t : threads)
        t.join();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < Writers; ++t)
        EXPECT_EQ(settings().GetIniValue("Run", QStringLiteral("T%1").arg(t), "-"), QString::number(Writes - 1)) << t;
}

TEST_F(SettingsStoreTest, MessagesFollowTheLanguageFile)
{
    const QString language = AppFolder::file(QStringLiteral("language.ini"));
    writeBytes(language, "[Poruke]\r\nMassage7=Prvi\r\n");
    EXPECT_EQ(MessageText(7), "Prvi");
    EXPECT_EQ(MessageText(7), "Prvi");
    writeBytes(language, "[Poruke]\r\nMassage7=Drug\r\n");
    EXPECT_EQ(MessageText(7), "Drug");
}

} // namespace
} // namespace velmora::test
