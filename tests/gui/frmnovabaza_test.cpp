// The dialog of a start without a database: its three commands, a new
// database at the path, another file into `lokacija`, and nothing made on
// quit or over an existing file.
#include "gui/foundation/frmnovabaza.h"

#include "../core/support/testsite.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// Collects the text of every reported error, ignoring the title, so a test can count and inspect
// what the dialog reported instead of showing boxes.
class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

// Returns the SHA-256 of the file's bytes, or an empty array when it cannot be opened, so two
// calls prove a file kept its exact content.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

class FrmNovaBazaTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void threeCommandsWithMnemonics();
    void createMakesTheDatabaseAtThePath();
    void createLeavesAnExistingFileAlone();
    void createReplacesAKeyOnlyWhenAskedAndKeepsIt();
    void chooseWritesTheFileToLokacija();
    void quitMakesNothing();

private:
    QPushButton *button(FrmNovaBaza &dlg, const char *name)
    {
        return dlg.findChild<QPushButton *>(QLatin1String(name));
    }
    QString key() const
    {
        return settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QString());
    }

    // Rebuilt in init, so each test starts from a new site and its own settings.
    std::unique_ptr<test::TestSite> m_home;
    QString m_path;
    RecordingSink m_sink;
};

void FrmNovaBazaTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    // Error boxes are turned off and the recorder is attached, so each message reaches m_sink
    // instead of a window.
    m_home->run().ShowErrorBoxes = false;
    m_sink.messages.clear();
    setErrorSink(&m_sink);
    // Not the application folder: the database lives in a folder of its own.
    QVERIFY(QDir(m_home->folder()).mkpath(QStringLiteral("data")));
    m_path = m_home->path(QStringLiteral("data/telefon.mdb"));
}

void FrmNovaBazaTest::cleanup()
{
    // Detaches the recorder after each test, so nothing reports into it between tests.
    setErrorSink(nullptr);
}

// Each of the three buttons needs an '&' followed by a character. Their lower-cased characters go
// into a set, and a set size of 3 proves no two commands share a shortcut key; "&Nova" and
// "&nazad" would both give 'n' and leave size 2.
void FrmNovaBazaTest::threeCommandsWithMnemonics()
{
    FrmNovaBaza dlg(m_path);
    QCOMPARE(dlg.objectName(), QStringLiteral("FrmNovaBaza"));
    QSet<QChar> mnemonics;
    for (const char *name : {"CmdNovaBaza", "CmdIzaberi", "CmdIzlaz"}) {
        QPushButton *b = button(dlg, name);
        QVERIFY2(b, name);
        const qsizetype amp = b->text().indexOf(u'&');
        QVERIFY2(amp >= 0 && amp + 1 < b->text().size(), name);
        mnemonics.insert(b->text().at(amp + 1).toLower());
    }
    QCOMPARE(mnemonics.size(), 3);
    // Enter quits; it never makes a file.
    QVERIFY(button(dlg, "CmdIzlaz")->isDefault());
    QVERIFY(!button(dlg, "CmdNovaBaza")->isDefault());
}

// Creating must accept the dialog, report nothing, write a 64-character key that differs from the
// default password, and leave a database that opens with that key and has all five tables.
void FrmNovaBazaTest::createMakesTheDatabaseAtThePath()
{
    FrmNovaBaza dlg(m_path);
    dlg.show();
    QTest::mouseClick(button(dlg, "CmdNovaBaza"), Qt::LeftButton);
    QCOMPARE(dlg.choice(), FrmNovaBaza::Choice::Created);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY2(m_sink.messages.isEmpty(), qPrintable(m_sink.messages.join(u'\n')));
    QVERIFY(QFileInfo::exists(m_path));
    const QString k = key();
    QCOMPARE(k.size(), 64);
    QVERIFY(k != db::CallDatabase::DefaultPassword);
    db::Connection c;
    QCOMPARE(c.open(m_path, k), db::OpenError::None);
    for (const char *table : {"Log", "Tarif", "Direktne", "Incoming", "smena"})
        QVERIFY2(c.PostojiTabela(QLatin1String(table)), table);
}

// A 4096-byte file of 'x' already sits at the path and a key is already stored. Creating must keep
// the dialog open, report exactly one "već postoji" message, and change neither the file's hash
// nor the key.
void FrmNovaBazaTest::createLeavesAnExistingFileAlone()
{
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = fileHash(m_path);
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QStringLiteral("old-key"));
    FrmNovaBaza dlg(m_path);
    dlg.show();
    QTest::mouseClick(button(dlg, "CmdNovaBaza"), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_sink.messages.size(), 1);
    QVERIFY(m_sink.messages.first().contains(QStringLiteral("već postoji")));
    QCOMPARE(fileHash(m_path), before);
    QCOMPARE(key(), QStringLiteral("old-key"));
}

// The settings hold the key of a database that is not at the path (a share
// that is not mounted): a new database replaces it only after a second
// question, and the old key stays in a dated line of the settings.
void FrmNovaBazaTest::createReplacesAKeyOnlyWhenAskedAndKeepsIt()
{
    settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QStringLiteral("old-key"));
    FrmNovaBaza dlg(m_path);
    QStringList questions;
    bool answer = false;
    // The question is injected in place of a message box. The lambda records each question and
    // returns the current answer, so the first click is refused and the second accepted.
    dlg.setQuestionAsker([&](const QString &question) {
        questions << question;
        return answer;
    });
    dlg.show();
    QTest::mouseClick(button(dlg, "CmdNovaBaza"), Qt::LeftButton);
    // After a refusal the dialog stays open, no file is made, and the old key is kept. The
    // question names the path but never shows the key.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(m_path), qPrintable(questions.first()));
    QVERIFY(!questions.first().contains(QStringLiteral("old-key")));
    QVERIFY(dlg.isVisible());
    QVERIFY(!QFileInfo::exists(m_path));
    QCOMPARE(key(), QStringLiteral("old-key"));

    answer = true;
    QTest::mouseClick(button(dlg, "CmdNovaBaza"), Qt::LeftButton);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(dlg.choice(), FrmNovaBaza::Choice::Created);
    QVERIFY2(m_sink.messages.isEmpty(), qPrintable(m_sink.messages.join(u'\n')));
    const QString k = key();
    QCOMPARE(k.size(), 64);
    db::Connection c;
    QCOMPARE(c.open(m_path, k), db::OpenError::None);
    QFile ini(settings().AppIniFileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // The old key survives under a name of the form DatabasePassword-<8 digits>-<6 digits>, next
    // to the new 64-character key.
    static const QRegularExpression kept(QStringLiteral("DatabasePassword-\\d{8}-\\d{6}=old-key"));
    QVERIFY2(kept.match(text).hasMatch(), qPrintable(text));
}

// The injected chooser first returns an empty string, which counts as cancelled, so the dialog
// stays open. The second click returns the other file, which is then stored under "lokacija" and
// read back by configuredPath, while nothing is created at m_path.
void FrmNovaBazaTest::chooseWritesTheFileToLokacija()
{
    const QString other = m_home->path(QStringLiteral("other.mdb"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FrmNovaBaza dlg(m_path);
    int asked = 0;
    QString answer; // the first answer: cancelled
    dlg.setFileChooser([&] {
        ++asked;
        return answer;
    });
    dlg.show();
    QTest::mouseClick(button(dlg, "CmdIzaberi"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QVERIFY(dlg.isVisible());
    answer = other;
    QTest::mouseClick(button(dlg, "CmdIzaberi"), Qt::LeftButton);
    QCOMPARE(dlg.choice(), FrmNovaBaza::Choice::Chosen);
    QCOMPARE(dlg.path(), other);
    QCOMPARE(settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), QString()), other);
    QCOMPARE(db::CallDatabase::configuredPath(), other);
    QVERIFY(!QFileInfo::exists(m_path));
}

// Quitting rejects the dialog and leaves no file, no key and no "lokacija" entry.
void FrmNovaBazaTest::quitMakesNothing()
{
    FrmNovaBaza dlg(m_path);
    dlg.show();
    QTest::mouseClick(button(dlg, "CmdIzlaz"), Qt::LeftButton);
    QCOMPARE(dlg.choice(), FrmNovaBaza::Choice::Quit);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(m_path));
    QVERIFY(key().isEmpty());
    QVERIFY(settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), QString()).isEmpty());
}

QTEST_MAIN(FrmNovaBazaTest)
#include "frmnovabaza_test.moc"
