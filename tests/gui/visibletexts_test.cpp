// Every word a user sees in one language: the running program over a demo
// folder opens every window of the picture list in the language the
// environment names (VELMORA_TEST_LANGUAGE, "english" or "serbian"; both
// are registered), and every caption, tab, grid heading, menu item and
// question button it shows is
// - in English: a text of the shipped English file, such a text followed by
//   data ("Cabin 1", "Total calls: 12"), or data;
// - in Serbian: no English text of the file, except the program's own
//   captions that are English in the Serbian interface as well.
// In both languages no grid heading is cut at 1280x800, and no field's
// caption is left empty.
#include "demodesk.h"
#include "shotlist.h"

#include "core/app/application.h"
#include "core/app/demofolder.h"
#include "core/app/networkinput.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/foundation/plaintext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>

using namespace velmora;

namespace {

const QString EnglishFile = QStringLiteral(VELMORA_SOURCE_DIR "/data/language/english.ini");

// Strips Qt mnemonic ampersands but keeps a doubled "&&" as one literal "&". For example "&File &&
// Edit" becomes "File \x01 Edit" after the first step, "File \x01 Edit" again after removing the
// single "&", and "File & Edit" at the end. The result is trimmed.
QString withoutMnemonic(QString text)
{
    // The \x01 character stands in for a literal ampersand while single ampersands are removed. A
    // text that already holds \x01 would come out with an "&" in that place.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.trimmed();
}

// Tells word texts from texts made only of digits, punctuation or spaces, such as "12:30" or
// "...". Those are not judged as language. An empty text has no letters.
bool hasWords(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// Every value of the English file, each line of a value on its own.
std::set<QString> englishTexts()
{
    // An unreadable file gives an empty set. initTestCase then fails on its count check instead of
    // every text failing later.
    std::set<QString> out;
    QFile f(EnglishFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The file is read as raw UTF-8 lines, so each value is kept exactly as written, quotes and
    // escapes included. The steps below then clean it up.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Section headers and comment lines carry no interface text.
        if (line.startsWith(u'[') || line.startsWith(u';'))
            continue;
        // The line is split at the first "=", so any "=" inside a value stays part of the value.
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // A written "\n" escape becomes a real line break, matching how multi-line captions and
        // headings appear on screen.
        QString value = line.mid(eq + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // Surrounding quotes are removed only when both ends have one. The size check keeps a lone
        // quote character from being cut into an empty string.
        if (value.size() > 1 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // The same mnemonic stripping used on widget texts is applied here, so "&Save" in the file
        // matches "Save" on a button.
        value = withoutMnemonic(value);
        if (value.isEmpty())
            continue;
        // The whole value and each of its lines are stored. A two-line heading can then match as a
        // whole in fromEnglishTexts or line by line in its per-line pass.
        out.insert(value);
        for (const QString &part : value.split(u'\n'))
            out.insert(part.trimmed());
    }
    return out;
}

// The program's fixed texts, the same in both languages: abbreviations,
// words both languages share, format names, the operator's name.
const QStringList Neutral = {
    QStringLiteral("Acc Name"), QStringLiteral("CD"),           QStringLiteral("TR"),
    QStringLiteral("OUT"),      QStringLiteral("IN"),           QStringLiteral("IN/OUT"),
    QStringLiteral("Period"),   QStringLiteral("PERIOD"),       QStringLiteral("Format"),
    QStringLiteral("Start"),    QStringLiteral("CSV (.csv)"),   QStringLiteral("Excel (.xlsx)"),
    QStringLiteral("Status"),   QStringLiteral("Supervisor"),   QStringLiteral("Velmora"),
    QStringLiteral("CO Line"),  QStringLiteral("Sel."),         QStringLiteral("weekend"),
    QStringLiteral("T"),        QStringLiteral("Account Code"), QStringLiteral("Account Name"),
    QStringLiteral("PDF"),      QStringLiteral("Port"),
};

// The program's captions that are English in the Serbian interface too.
const QStringList OwnEnglish = {
    QStringLiteral("Exit"),     QStringLiteral("Options"),      QStringLiteral("Setup"),
    QStringLiteral("About"),    QStringLiteral("Ring"),         QStringLiteral("Mixed"),
    QStringLiteral("User"),     QStringLiteral("Name"),         QStringLiteral("Tel. Number"),
    QStringLiteral("Server"),   QStringLiteral("LAN (TCP/IP)"), QStringLiteral("Host address:"),
    QStringLiteral("Port number:"), QStringLiteral("Export..."),
    QStringLiteral("Incoming Calls"), QStringLiteral("Internal Calls"), QStringLiteral("Login"),
    QStringLiteral("User Name"),      QStringLiteral("Password"),       QStringLiteral("OK"),
    QStringLiteral("Ok"),             QStringLiteral("Cancel"),         QStringLiteral("Bits per second"),
    QStringLiteral("Data bits"),      QStringLiteral("Parity"),         QStringLiteral("Stop bits"),
};

// One text a user sees and where it was seen: the window's object name, a slash, and the widget's
// name or kind.
struct Seen
{
    QString where;
    QString text;
};

// All the work happens in the constructor. Afterwards the three public lists hold the window's
// judged texts, its cut headings and its empty field captions.
class VisibleTexts
{
public:
    // The walk covers the window title, then every visible child widget of this window by kind,
    // then the menu bar.
    explicit VisibleTexts(QWidget *window) : m_window(window)
    {
        // A suffix the window keeps in CaptionSuffixProperty is chopped from the title first. Only
        // the title's own words are judged, and only when the title really ends with that suffix.
        const QString suffix = window->property(CaptionSuffixProperty).toString();
        QString title = window->windowTitle();
        if (!suffix.isEmpty() && title.endsWith(suffix))
            title.chop(suffix.size());
        add(QStringLiteral("caption"), title);
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Widgets that belong to another top-level window inside this one, widgets not visible
            // to this window, and widgets isDataText picks out are not judged.
            if (w->window() != window || !w->isVisibleTo(window) || isDataText(w))
                continue;
            // Widgets without an object name are reported by class name, so a message still points
            // somewhere.
            const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                             : w->objectName();
            // A label can add both an empty-caption entry and a text entry.
            if (auto *l = qobject_cast<QLabel *>(w)) {
                // A field's caption the language left empty (its key is missing).
                if (l->buddy() && l->pixmap().isNull() && l->text().trimmed().isEmpty())
                    blank << m_window->objectName() + u'/' + name;
                // Picture labels and rich-text labels are skipped. Markup would never equal a
                // plain text of the file.
                if (l->pixmap().isNull() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()))
                    add(name, l->text());
            } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
                // Buttons include check boxes, radio buttons and tool buttons, all judged by their
                // text.
                add(name, b->text());
            } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                add(name, g->title());
            } else if (auto *t = qobject_cast<QTabWidget *>(w)) {
                // Every tab is judged, visible or not, under "<name> tab".
                for (int i = 0; i < t->count(); ++i)
                    add(name + QStringLiteral(" tab"), t->tabText(i));
            } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
                // Item views contribute their column headings and the clipping check.
                headings(name, v);
            }
        }
        // Only the first menu bar found is read, and only one level deep. Top-level titles come
        // first, then the visible non-separator items of each top menu. Items of nested submenus
        // are not walked.
        if (auto *bar = window->findChild<QMenuBar *>()) {
            for (QAction *top : bar->actions()) {
                add(QStringLiteral("menu"), top->text());
                if (top->menu())
                    for (QAction *a : top->menu()->actions())
                        if (a->isVisible() && !a->isSeparator())
                            add(QStringLiteral("menu ") + top->text(), a->text());
            }
        }
    }

    // Texts with at least one letter, already stripped of mnemonics, each tagged with its place.
    QList<Seen> texts;
    // One description per cut heading: place, text, and section width against needed width.
    QStringList clipped;
    // Places of labels that have a buddy field but no text and no picture.
    QStringList blank;

private:
    // Texts without letters are dropped here, so numbers and empty captions never reach the
    // language check.
    void add(const QString &where, const QString &text)
    {
        const QString plain = withoutMnemonic(text);
        if (hasWords(plain))
            texts << Seen{m_window->objectName() + u'/' + where, plain};
    }

    // Judges each shown column heading of a table or tree, and records it as cut when its widest
    // line needs more room than the section gives.
    void headings(const QString &name, QAbstractItemView *view)
    {
        QHeaderView *header = nullptr;
        if (auto *table = qobject_cast<QTableView *>(view))
            header = table->horizontalHeader();
        else if (auto *tree = qobject_cast<QTreeView *>(view))
            header = tree->header();
        // No header, a hidden header or no model means no headings the user could read.
        if (!header || header->isHidden() || !view->model())
            return;
        // The style's header margin counts on both sides of the text.
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            // Hidden and zero-width columns cannot be read, so they are neither judged nor
            // measured.
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                continue;
            const QString text = view->model()->headerData(c, Qt::Horizontal).toString();
            add(name + QStringLiteral(" heading"), text);
            // Width is measured in the header's own font. For a multi-line heading only the widest
            // line counts.
            const QFontMetrics fm(header->font());
            int wanted = 0;
            for (const QString &line : text.split(u'\n'))
                wanted = std::max(wanted, fm.horizontalAdvance(line));
            // A heading is cut when its section is narrower than its text plus both margins. For
            // example, with a margin metric of 3 the margin is 6. A heading 78 pixels wide in an
            // 80-pixel section needs 84, so it is listed as "(80 < 84)". Empty headings are never
            // listed.
            if (!text.isEmpty() && header->sectionSize(c) < wanted + margin)
                clipped << m_window->objectName() + u'/' + name + QStringLiteral(": ") + text + QStringLiteral(" (") +
                               QString::number(header->sectionSize(c)) + QStringLiteral(" < ") +
                               QString::number(wanted + margin) + u')';
        }
    }

    // Used only as the prefix of every recorded place.
    QWidget *m_window;
};

// The texts of the file with places for data ("Page %1 of %2"), as
// patterns.
QList<QRegularExpression> englishPatterns(const std::set<QString> &english)
{
    // Only texts with a numbered place marker %1 to %9 become patterns. The rest are matched
    // exactly.
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    QList<QRegularExpression> out;
    for (const QString &text : english) {
        if (!text.contains(place))
            continue;
        QString pattern = QRegularExpression::escape(text);
        pattern.replace(QRegularExpression(QStringLiteral("%[1-9]")), QStringLiteral(".*"));
        // Patterns are anchored, so the whole shown text must fit. Dot-matches-everything lets
        // data with line breaks fill a place.
        out << QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption);
    }
    return out;
}

// A text of the file, or one followed by data: a number, a name.
bool fromEnglishTexts(const QString &text, const std::set<QString> &english)
{
    // The patterns are built once, from the set passed on the first call. Later calls reuse them
    // whatever set they pass. This test always passes m_english.
    static const QList<QRegularExpression> patterns = englishPatterns(english);
    // The exact text comes first, then the whole text against every pattern, then a line-by-line
    // check.
    if (english.count(text))
        return true;
    for (const QRegularExpression &p : patterns)
        if (p.match(text).hasMatch())
            return true;
    // Otherwise every line must pass on its own. Lines without letters, exact file texts, neutral
    // texts and pattern matches pass at once.
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (!hasWords(t) || english.count(t) || Neutral.contains(t) ||
            std::any_of(patterns.begin(), patterns.end(), [&t](const QRegularExpression &p) { return p.match(t).hasMatch(); }))
            continue;
        bool found = false;
        // A line also passes when it is a file text followed by data. Cutting from the end at a
        // non-letter character, the trimmed prefix must be a file text. For "Cabin 1" the cut at
        // the "1" leaves "Cabin". A cut inside a word such as "Cabins" is never tried. A cut at 0
        // is never tried, so an empty prefix cannot match.
        for (int cut = t.size() - 1; cut > 0 && !found; --cut)
            found = !t.at(cut).isLetter() && english.count(t.left(cut).trimmed()) > 0;
        // One line that fits none of these makes the whole text count as foreign.
        if (!found)
            return false;
    }
    // Every line passed.
    return true;
}

} // namespace

// Runs the program once over a demo folder in the language chosen by the environment, then judges
// every window of the shot list and the question box.
class VisibleTextsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the running program and its main window for all test functions. stop() in
    // cleanupTestCase ends it.
    test::DemoDesk m_desk;
    // Read when the test object is built, before initTestCase checks its size.
    std::set<QString> m_english = englishTexts();
    // Any value other than "english" runs the Serbian checks.
    bool m_inEnglish = qEnvironmentVariable("VELMORA_TEST_LANGUAGE", QStringLiteral("english")) ==
                       QLatin1String("english");

    // The offending texts of a window, as the language asks.
    QStringList foreign(const VisibleTexts &seen) const
    {
        // Each offending text is listed as "place: text".
        QStringList out;
        for (const Seen &s : seen.texts) {
            // In English a text must come from the file, be such a text followed by data, or be
            // data. In Serbian a text is offending only when it equals a file text exactly and is
            // not an own English caption or a neutral text.
            const bool bad = m_inEnglish ? !fromEnglishTexts(s.text, m_english)
                                         : m_english.count(s.text) && !OwnEnglish.contains(s.text) &&
                                               !Neutral.contains(s.text);
            if (bad)
                out << s.where + QStringLiteral(": ") + s.text;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // More than 300 texts shows the English file was found and parsed. The message prints the
        // count actually read.
        QVERIFY2(m_english.size() > 300, qPrintable(QString::number(m_english.size())));
        // A failing check inside the helper returns only from the helper, so the test's failed
        // state is checked before going on.
        m_desk.prepareFolder(m_dir, m_inEnglish ? QStringLiteral("english") : QStringLiteral("serbian"));
        if (QTest::currentTestFailed())
            return;
        m_desk.start();
        if (QTest::currentTestFailed())
            return;
        // The main window gets the same 1280x800 size at which headings are judged.
        m_desk.main->resize(1280, 800);
        m_desk.main->show();
        // The run context's TextsAvailable flag is expected to be on exactly when English was
        // chosen.
        QCOMPARE(runContext().TextsAvailable, m_inEnglish);
    }

    // Stops the program that initTestCase started.
    void cleanupTestCase() { m_desk.stop(); }

    // Every window of the picture list, as a user at 1280x800 sees it.
    void everyWindowSpeaksOneLanguage()
    {
        // Results are collected over all windows and compared only at the end, so one run reports
        // every problem at once.
        QStringList bad;
        QStringList clipped;
        QStringList blank;
        // The shot context gets the application, the main window and an empty string.
        ShotContext context{*m_desk.app, *m_desk.main, QString()};
        // The shots are built and judged in list order.
        for (const Shot &shot : shotList()) {
            // Each shot builds its window. One shot may hand back the main window itself.
            QWidget *w = shot.build(context);
            // Top-level windows get their size hint, capped at 1280x800, as a user on such a
            // screen would first see them.
            if (w->isWindow())
                w->resize(std::min(w->sizeHint().width(), 1280), std::min(w->sizeHint().height(), 800));
            w->show();
            // Pending events run so layouts and header sections have their final sizes before
            // anything is measured.
            QCoreApplication::processEvents();
            // The window is read once it is shown and laid out.
            const VisibleTexts seen(w);
            bad << foreign(seen);
            clipped << seen.clipped;
            blank << seen.blank;
            // Every built window other than the main window is hidden and deleted. The main window
            // stays for later shots and for cleanupTestCase.
            if (w != m_desk.main.get()) {
                w->hide();
                delete w;
            }
        }
        // Every finding is printed with its line breaks written as "\n", so each stays one line in
        // the output.
        for (const QString &b : bad)
            qWarning().noquote() << "other language:" << QString(b).replace(u'\n', QStringLiteral("\\n"));
        for (const QString &c : clipped)
            qWarning().noquote() << "cut heading:" << QString(c).replace(u'\n', QStringLiteral("\\n"));
        for (const QString &b : blank)
            qWarning().noquote() << "empty caption:" << b;
        // The counts are compared only after all findings are printed.
        QCOMPARE(bad.size(), 0);
        QCOMPARE(clipped.size(), 0);
        QCOMPARE(blank.size(), 0);
    }

    // A question box answers in the interface's language.
    void questionButtonsSpeakTheLanguage()
    {
        // Collects the texts of the question box's buttons, without mnemonics.
        QStringList buttons;
        // A zero-delay timer fires once the question box's own event loop is running. It reads the
        // active modal box, then rejects it so askPlainQuestion returns.
        QTimer::singleShot(0, [&buttons] {
            // A modal widget that is not a message box gives no buttons, and the count check below
            // then fails.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Every button of the box is collected, whatever its role.
            for (QAbstractButton *b : box->buttons())
                buttons << withoutMnemonic(b->text());
            // Rejecting closes the box so askPlainQuestion returns.
            box->reject();
        });
        // The title and question are fixed texts. Only the button texts are judged.
        askPlainQuestion(m_desk.main.get(), QStringLiteral("Velmora"), QStringLiteral("?"), true);
        // A yes/no question is expected to show exactly two buttons.
        QCOMPARE(buttons.size(), 2);
        // In English each button must be a file text. In Serbian each must read "Da" or "Ne".
        for (const QString &b : buttons) {
            if (m_inEnglish)
                QVERIFY2(m_english.count(b), qPrintable(b));
            else
                QVERIFY2(b == QLatin1String("Da") || b == QLatin1String("Ne"), qPrintable(b));
        }
    }
};

// Creates the application object the windows need and runs the test functions in declaration
// order.
QTEST_MAIN(VisibleTextsTest)
#include "visibletexts_test.moc"
