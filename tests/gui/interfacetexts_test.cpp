// The English interface: the shipped file holds every numbered message the
// sources look up and every caption key of the windows' table; the running
// program over a demo folder, with that file as its language.ini, opens
// every window of the picture list with all its captions found; the main
// window's menus and one window per subsystem read English; without the
// file the built-in Serbian stays, and a key the file lacks empties its
// control.
//
// VELMORA_TEXTS_DUMP=FILE runs the windows without language.ini and writes
// their caption keys with the built-in texts to FILE (a start for a new
// translation), and under "unnamed <window>" the captions that have no name
// the texts could find them by.
#include "core/db/calldatabase.h"
#include "demodesk.h"
#include "shotlist.h"

#include "core/app/application.h"
#include "core/app/demofolder.h"
#include "core/app/networkinput.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/menurights.h"
#include "core/foundation/runcontext.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/foundation/reportlook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using namespace velmora;

namespace {

const QString English = QStringLiteral(VELMORA_SOURCE_DIR "/data/language/english.ini");

// The numbers the sources look up: the lookups themselves and the helpers
// that pass a number on (the layout diagnosis, the two-part texts).
std::set<int> messageNumbersInSources()
{
    static const QRegularExpression call(
        QStringLiteral(R"(\b(?:MessageOr|MessageText|message|around)\(\s*(\d+)(?:\s*,\s*(\d+))?)"
                       R"(|\b(?:text|reportAutoTarif)\(\s*(\d+)\s*,\s*(?:QStringLiteral|u?\x22))"));
    std::set<int> numbers;
    QDirIterator it(QStringLiteral(VELMORA_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // A helper that takes the number with its built-in wording.
            if (!match.captured(3).isEmpty()) {
                numbers.insert(match.captured(3).toInt());
                continue;
            }
            numbers.insert(match.captured(1).toInt());
            // around(first, second, ...): both are numbers of texts.
            if (match.captured(0).startsWith(QLatin1String("around")) && !match.captured(2).isEmpty())
                numbers.insert(match.captured(2).toInt());
        }
    }
    return numbers;
}

QString controlText(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return w->toolTip();
}

QString targetText(QWidget *window, const TextTarget &t)
{
    if (t.windowCaption)
        return window->windowTitle();
    if (t.unnamed)
        return controlText(t.unnamed);
    const int open = t.key.indexOf(u'(');
    if (open > 0) {
        auto *tabs = window->findChild<QTabWidget *>(t.key.left(open));
        return tabs ? tabs->tabText(t.key.mid(open + 1, t.key.size() - open - 2).toInt()) : QString();
    }
    const WindowTextSection *entry = windowTextSection(window->objectName());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString key = entry ? entry->aliases.value(w->objectName(), w->objectName()) : w->objectName();
        if (key.compare(t.key, Qt::CaseInsensitive) == 0)
            return controlText(w);
    }
    return QString();
}

} // namespace

class InterfaceTextsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    test::DemoDesk m_desk;
    KEAppIni m_english{English};

    QString english(const QString &section, const QString &key) const
    {
        return m_english.GetIniValue(section, key, QString());
    }

    // A built window of the picture list, by its objectName.
    QWidget *buildWindow(const QString &name)
    {
        ShotContext context{*m_desk.app, *m_desk.main, QString()};
        for (const Shot &shot : shotList()) {
            QWidget *w = shot.build(context);
            if (w->objectName() == name)
                return w;
            if (w != m_desk.main.get())
                delete w;
        }
        return nullptr;
    }

    void dump(const QString &path)
    {
        std::map<QString, std::map<QString, QString>> sections;
        ShotContext context{*m_desk.app, *m_desk.main, QString()};
        for (const Shot &shot : shotList()) {
            QWidget *w = shot.build(context);
            w->show();
            QCoreApplication::processEvents();
            for (QWidget *c : w->findChildren<QWidget *>()) {
                if (!c->objectName().isEmpty() || c->window() != w)
                    continue;
                const QString text = controlText(c);
                if (!text.isEmpty() &&
                    (qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c) || qobject_cast<QGroupBox *>(c)))
                    sections[QStringLiteral("unnamed ") + w->objectName()][text] = c->metaObject()->className();
            }
            if (const WindowTextSection *entry = windowTextSection(w->objectName())) {
                for (const TextTarget &t : textTargets(w))
                    sections[t.windowCaption ? QStringLiteral("FormCaptions")
                             : t.unnamed     ? UnnamedTextsSection
                                             : entry->sections.value(0)][t.key] = targetText(w, t);
            } else {
                sections[QStringLiteral("?")][w->objectName()] = w->windowTitle();
            }
            if (w != m_desk.main.get()) {
                w->hide();
                delete w;
            }
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        for (const auto &[section, keys] : sections) {
            out << "[" << section << "]\n";
            for (const auto &[key, text] : keys)
                out << key << "=" << QString(text).replace(u'\n', QStringLiteral("\\n")) << "\n";
            out << "\n";
        }
    }

private slots:
    void initTestCase()
    {
        const bool dumping = qEnvironmentVariableIsSet("VELMORA_TEXTS_DUMP");
        m_desk.prepareFolder(m_dir, dumping ? QString() : QStringLiteral("english"));
        if (QTest::currentTestFailed())
            return;
        m_desk.start();
        if (QTest::currentTestFailed())
            return;
        m_desk.main->show();
        QVERIFY(dumping || runContext().TextsAvailable);
        if (dumping) {
            dump(qEnvironmentVariable("VELMORA_TEXTS_DUMP"));
            QSKIP("texts written");
        }
    }

    void cleanupTestCase() { m_desk.stop(); }

    // Every numbered message the program looks up has its English text, short
    // enough for the settings store to read whole.
    void everyMessageNumberHasItsText()
    {
        const std::set<int> numbers = messageNumbersInSources();
        QVERIFY2(numbers.size() > 100, "the lookups in the sources were not found");
        QStringList missing;
        for (int n : numbers) {
            const QString text = english(QStringLiteral("Poruke"), QStringLiteral("Massage") + QString::number(n));
            if (text.isEmpty() || text.size() > KEAppIni::MaxValueLength)
                missing << QString::number(n);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("messages missing or too long: ") + missing.join(u' ')));
    }

    // Every key of the windows' table and of the menu tree is in the file.
    void everyTableKeyIsInTheFile()
    {
        QStringList missing;
        for (const WindowTextSection &entry : windowTextSections()) {
            if (!entry.captionKey.isEmpty() && english(QStringLiteral("FormCaptions"), entry.captionKey).isEmpty())
                missing << QStringLiteral("FormCaptions/") + entry.captionKey;
            for (const QString &key : entry.keys)
                if (english(entry.sections.value(0), key).isEmpty())
                    missing << entry.sections.value(0) + u'/' + key;
        }
        for (const MenuDef &menu : mainMenuTree()) {
            if (!menu.textKey.isEmpty() && english(QStringLiteral("Main"), menu.textKey).isEmpty())
                missing << QStringLiteral("Main/") + menu.textKey;
            for (const MenuItemDef &item : menu.items)
                if (!item.textKey.isEmpty() && english(QStringLiteral("Main"), item.textKey).isEmpty())
                    missing << QStringLiteral("Main/") + item.textKey;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    // Every window of the picture list opens with all its captions in the
    // file, and so do the keys the windows look up themselves.
    void everyWindowOpensWithoutAMissingText()
    {
        clearMissingInterfaceTexts();
        QStringList missing;
        QStringList untranslated;
        ShotContext context{*m_desk.app, *m_desk.main, QString()};
        for (const Shot &shot : shotList()) {
            QWidget *w = shot.build(context);
            w->show();
            QCoreApplication::processEvents();
            const QString name = w->objectName();
            if (!windowTextSection(name))
                untranslated << name;
            for (const QString &key : applyInterfaceTexts(w))
                missing << name + QStringLiteral(": ") + key;
            if (w != m_desk.main.get()) {
                w->hide();
                delete w;
            }
        }
        for (const QString &key : missingInterfaceTexts())
            missing << QStringLiteral("looked up: ") + key;
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("windows without texts: ") + untranslated.join(u' ')));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // The main window's menus read English once the texts are known at
    // start-up, and so does the status line's banner.
    void mainWindowMenusAndBannerInEnglish()
    {
        for (const MenuDef &menu : mainMenuTree()) {
            if (auto *m = m_desk.main->findChild<QMenu *>(menu.name))
                QCOMPARE(m->title(), english(QStringLiteral("Main"), menu.textKey));
            for (const MenuItemDef &item : menu.items) {
                if (item.separator || item.textKey.isEmpty())
                    continue;
                QAction *a = m_desk.main->findChild<QAction *>(item.name);
                QVERIFY2(a, qPrintable(item.name));
                QCOMPARE(a->text(), english(QStringLiteral("Main"), item.textKey));
            }
        }
        QCOMPARE(m_desk.main->findChild<QAction *>(QStringLiteral("MnuIzvestaj"))->text(),
                 QStringLiteral("&Report of calls made"));
        // The banner alternates with the input on the status line; a record
        // just booked holds the line for a while.
        const QString banner = english(QStringLiteral("Poruke"), QStringLiteral("Massage144"));
        QCOMPARE(statusBanner(), banner);
        auto *status = m_desk.main->findChild<QLabel *>(QStringLiteral("LblLog"));
        QVERIFY(status);
        bool shown = false;
        for (int i = 0; i < 40 && !shown; ++i) {
            m_desk.main->refreshStatus();
            shown = status->text().trimmed() == banner;
        }
        QVERIFY2(shown, qPrintable(status->text()));
    }

    // A frame that opens inside the main window reads its texts as it is
    // shown there.
    void billFrameInsideTheMainWindowInEnglish()
    {
        // The demo is no hotel: the command itself, as the menu item runs it.
        m_desk.main->actions().run(QStringLiteral("mnuracun"));
        auto *frame = m_desk.main->findChild<QWidget *>(QStringLiteral("FrameStampaRacuna"));
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->findChild<QAbstractButton *>(QStringLiteral("CmdOk"))->text(),
                 english(QStringLiteral("Main"), QStringLiteral("cmdracunok")));
        bool heading = false;
        for (QLabel *l : frame->findChildren<QLabel *>())
            heading = heading || l->text() == english(QStringLiteral("Texts"), QStringLiteral("Stampanje racuna"));
        QVERIFY(heading);
        frame->hide();
    }

    // One window of every subsystem, built as the program builds it, reads
    // its caption and a control's caption in English.
    void oneWindowPerSubsystemInEnglish_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("records: layout") << "FrmParametri"
                                         << ""
                                         << "Exchange parameters";
        QTest::newRow("tariff: calendar") << "FrmKalendar"
                                          << ""
                                          << "Velmora: Calendar";
        QTest::newRow("desk: cabins") << "FrmGovornice"
                                      << ""
                                      << "Pay-phone cabins";
        QTest::newRow("reports: outgoing") << "FrmIzvestaj"
                                           << ""
                                           << "Report of calls made";
        QTest::newRow("foundation: about") << "FrmAbout"
                                           << ""
                                           << "About Velmora";
    }

    void oneWindowPerSubsystemInEnglish()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        QWidget *w = buildWindow(window);
        QVERIFY2(w, qPrintable(window));
        w->show();
        QCoreApplication::processEvents();
        const QString shown = control.isEmpty() ? w->windowTitle() : targetText(w, TextTarget{control, false});
        QCOMPARE(shown, expected);
        // No caption of the window kept its Serbian text where the file has
        // an English one.
        for (const TextTarget &t : textTargets(w)) {
            if (t.windowCaption)
                continue;
            const WindowTextSection *entry = windowTextSection(window);
            QString wanted;
            const QStringList sections = t.unnamed ? QStringList{UnnamedTextsSection} : entry->sections;
            for (const QString &section : sections)
                if (wanted = english(section, t.key); !wanted.isEmpty())
                    break;
            QCOMPARE(targetText(w, t), wanted);
        }
        if (w != m_desk.main.get())
            delete w;
    }

    // The outgoing report's grid headings are numbered messages.
    void reportGridHeadingsInEnglish()
    {
        QWidget *w = buildWindow(QStringLiteral("FrmIzvestaj"));
        QVERIFY(w);
        QStringList headings;
        for (QAbstractItemView *view : w->findChildren<QAbstractItemView *>()) {
            if (!view->model())
                continue;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                headings << view->model()->headerData(c, Qt::Horizontal).toString();
        }
        for (const char *number : {"Massage35", "Massage43", "Massage45", "Massage47"})
            QVERIFY2(headings.contains(english(QStringLiteral("Poruke"), QString::fromLatin1(number))),
                     qPrintable(headings.join(u'|')));
        QVERIFY(!headings.contains(QStringLiteral("Datum")));
        delete w;
    }

    // A report window over an earlier copy of the database keeps its mark
    // after the English caption.
    void earlierDataMarkFollowsTheEnglishCaption()
    {
        QWidget *w = buildWindow(QStringLiteral("FrmStanje"));
        QVERIFY(w);
        applyReportLook(*w, QStringLiteral("Stanja na racunu"), true);
        const QStringList missing = applyInterfaceTexts(w);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        QCOMPARE(w->windowTitle(), english(QStringLiteral("FormCaptions"), QStringLiteral("FrmStanje")) +
                                       QStringLiteral("  [") +
                                       english(QStringLiteral("Poruke"), QStringLiteral("Massage150")) + u']');
        delete w;
    }

    // Without language.ini the built-in Serbian stays; a key the file lacks
    // leaves its control empty, as read.
    void builtInTextsAndAMissingKey()
    {
        const QString file = AppFolder::file(QStringLiteral("language.ini"));
        QWidget *w = buildWindow(QStringLiteral("FrmGovornice"));
        QVERIFY(w);
        const QList<TextTarget> targets = textTargets(w);
        QVERIFY(targets.size() > 2);
        const QString serbianCaption = w->windowTitle();

        m_desk.app->context().TextsAvailable = false;
        QVERIFY(applyInterfaceTexts(w).isEmpty());
        QCOMPARE(w->windowTitle(), serbianCaption);

        m_desk.app->context().TextsAvailable = true;
        TextTarget control;
        for (const TextTarget &t : targets)
            if (!t.windowCaption && !t.unnamed)
                control = t;
        QVERIFY(!control.key.isEmpty());
        QVERIFY(KEAppIni(file).DeleteIniValue(QStringLiteral("Govornice"), control.key, file));
        const QStringList missing = applyInterfaceTexts(w);
        QCOMPARE(missing, QStringList{QStringLiteral("Govornice/") + control.key});
        QCOMPARE(targetText(w, control), QString());
        QCOMPARE(w->windowTitle(), english(QStringLiteral("FormCaptions"), QStringLiteral("FrmGovornice")));
        delete w;
        QString error;
        QVERIFY(chooseLanguage(QStringLiteral("english"), &error));
        QVERIFY(!chooseLanguage(QStringLiteral("klingon"), &error));
        QVERIFY(error.contains(QLatin1String("klingon")));
        QVERIFY(chooseLanguage(QStringLiteral("serbian"), &error));
        QVERIFY(!QFile::exists(file));
        QVERIFY(chooseLanguage(QStringLiteral("english"), &error));
    }

    // An installation upgraded from an earlier version keeps its language
    // file: the texts the new version added are written into it, and what
    // the site has (an edited text) stays.  A language of the site's own is
    // left alone.
    void anEarlierLanguageFileGetsTheNewTextsAndKeepsItsOwn()
    {
        const QString path = AppFolder::file(QStringLiteral("language.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray current = file.readAll();
        file.close();
        const auto restore = qScopeGuard([&] {
            QFile back(path);
            QVERIFY(back.open(QIODevice::WriteOnly | QIODevice::Truncate));
            back.write(current);
        });
        const auto write = [&path](const QByteArray &bytes) {
            QFile out(path);
            return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
        };
        QByteArray earlier = current;
        earlier.replace("Massage500=&Yes\n", "");
        earlier.replace("Massage501=&No\n", "Massage501=Nope\n");
        QVERIFY(earlier.size() < current.size());
        QVERIFY(write(earlier));
        QCOMPARE(keepLanguageCurrent(), 1);
        const KEAppIni texts(path);
        QCOMPARE(texts.GetIniValue(QStringLiteral("Poruke"), QStringLiteral("Massage500"), QString()),
                 QStringLiteral("&Yes"));
        QCOMPARE(texts.GetIniValue(QStringLiteral("Poruke"), QStringLiteral("Massage501"), QString()),
                 QStringLiteral("Nope"));
        QCOMPARE(keepLanguageCurrent(), 0);

        // A bill template an earlier version put here in Serbian becomes
        // the English one.
        const QString bill =
            QFileInfo(db::CallDatabase::configuredPath()).absoluteDir().filePath(QStringLiteral("racun.rpt"));
        const auto shipped = [](const char *language) {
            QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/data/reports/%1/racun.rpt").arg(QLatin1String(language)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QFile::remove(bill);
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/data/reports/serbian/racun.rpt"), bill));
        QCOMPARE(keepLanguageCurrent(), 0);
        QFile english(bill);
        QVERIFY(english.open(QIODevice::ReadOnly));
        QCOMPARE(english.readAll(), shipped("english"));

        QVERIFY(write("; Our own words\n[Poruke]\nMassage501=Nope\n"));
        QCOMPARE(keepLanguageCurrent(), 0);
        QCOMPARE(texts.GetIniValue(QStringLiteral("Poruke"), QStringLiteral("Massage500"), QString()), QString());
    }
};

QTEST_MAIN(InterfaceTextsTest)
#include "interfacetexts_test.moc"
