// Paper a business can hand over, in the installation's language: the room
// bill, the shift report and the outgoing report, written as PDF from the
// shipped templates of each language and read back with pdftotext, carry
// the organisation's name, the period, the room, the total with the VAT it
// contains and the date of issue, and no word of the other language's
// templates; the margins leave at least 15 mm.  Choosing a language puts
// that language's templates in place and keeps one edited here.
#include "gui/reports/reportengine.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/outgoingreportfilter.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportlists.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/reports/reportjob.h"

#include <QDate>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

// Passphrase for the test database, given to createDatabase, Connection::open and every
// ReportData.
const QString Key = QStringLiteral("k71-m");
// Written into Vlasnik.ime, and expected in every PDF as the organisation's name.
const QString Business = QStringLiteral("Hotel Panorama Zlatibor");

// The fixed words of a shipped template: its text outside tags and fields.
QStringList templateWords(const QString &name, const QString &language)
{
    // Takes the shipped template text from <body> on, then removes every {{...}} field so only
    // fixed text remains.
    QString body = QString::fromUtf8(defaultTemplateText(name, language));
    body = body.mid(body.indexOf(QStringLiteral("<body>")));
    body.remove(QRegularExpression(QStringLiteral("\\{\\{[^}]*\\}\\}")));
    QStringList out;
    // Splitting on tags leaves the text between them. Only pieces with at least two letters in a
    // row are kept, Serbian Latin letters included, so bare numbers and punctuation are not
    // counted as words.
    for (const QString &part : body.split(QRegularExpression(QStringLiteral("<[^>]*>")))) {
        const QString t = part.simplified();
        if (!t.isEmpty() && t.contains(QRegularExpression(QStringLiteral("[A-Za-zčćšžđČĆŠŽĐ]{2,}"))))
            out << t;
    }
    return out;
}

} // namespace

class PrintedLanguageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestSite> m_home;
    QString m_db;

    // Builds a fresh site for the given language. The test that calls it must end with
    // tearDownInstallation.
    void setUpInstallation(const QString &language)
    {
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        m_db = m_home->path(QStringLiteral("telefon.mdb"));
        QVERIFY(db::createDatabase(m_db, Key));
        QVERIFY(keys::startup::DatabaseLocation.write(m_db));
        // 20 % VAT, which the bill templates use to show the VAT contained in the total.
        QVERIFY(keys::run::VatPercent.write(QStringLiteral("20")));
        QString error;
        // The language is chosen before the templates are installed, so installDefaultTemplates
        // writes that language's set.
        QVERIFY2(chooseLanguage(language, &error), qPrintable(error));
        m_home->run().TextsAvailable = language == QLatin1String("english");
        QVERIFY(installDefaultTemplates(m_home->folder(), m_home->folder()).failed.isEmpty());

        db::Connection conn;
        QCOMPARE(conn.open(m_db, Key), db::OpenError::None);
        db::Transaction tx(conn);
        // Prices in money units: 12350000 and 24715000 print as 1,235.00 and 2,471.50, and their
        // sum is 3,706.50. The zero-price call still counts for the period end of 17.03.2024.
        const QList<QPair<QString, qint64>> calls = {{QStringLiteral("2024-03-02 09:15:00"), 12350000},
                                                     {QStringLiteral("2024-03-09 18:40:00"), 24715000},
                                                     {QStringLiteral("2024-03-17 07:05:00"), 0}};
        int n = 0;
        for (const auto &[when, price] : calls) {
            conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Impuls, Cena, stampa) "
                                        "VALUES (?, '101', '105', '1', ?, '00:02:10', '2', ?, 1)"))
                .bind(1, when)
                .bind(2, QStringLiteral("06312345%1").arg(++n))
                .bind(3, Money::fromUnits(price))
                .run();
        }
        conn.prepare(QStringLiteral("UPDATE Vlasnik SET ime = ?, Napomena = ''")).bind(1, Business).run();
        // Marks all three rows, which are flagged stampa = 1, as the calls to be printed by
        // copying their IDs into LogStampa.
        conn.exec(QStringLiteral("INSERT INTO LogStampa (ID) SELECT ID FROM Log WHERE stampa = 1"));
        // All inserts become visible only at commit, before any report reads the file.
        tx.commit();
    }

    void tearDownInstallation()
    {
        // Waits for outstanding report jobs before the site folder is deleted.
        ReportJob::waitForAll();
        m_home.reset();
    }

    QString writePdf(const QString &templateName, const QString &title)
    {
        ReportData data(m_db, Key);
        const QString pdf = m_home->path(templateName + QStringLiteral(".pdf"));
        const QString error = writeReportPdf(templatePath(m_home->folder(), templateName), title, data, pdf);
        // On failure the result starts with "ERROR " and the message. Every contains check then
        // fails and prints that message.
        return error.isEmpty() ? pdfText(pdf) : QStringLiteral("ERROR ") + error;
    }

private slots:
    void initTestCase()
    {
        // A missing pdftotext fails initTestCase, so no test function runs.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    }

    void billShiftAndOutgoingReportInOneLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<bool>("bill");
        // Two languages times four templates gives eight rows. The bill flag is true for every
        // template except log.rpt.
        for (const char *language : {"serbian", "english"}) {
            for (const char *name : {"racun.rpt", "racun1.rpt", "smena.rpt", "log.rpt"}) {
                const bool bill = QByteArray(name) != "log.rpt";
                QTest::addRow("%s %s", language, name) << QString::fromLatin1(language) << QString::fromLatin1(name)
                                                       << bill;
            }
        }
    }

    void billShiftAndOutgoingReportInOneLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, templateName);
        QFETCH(bool, bill);
        setUpInstallation(language);
        OutgoingReportFilter filter;
        filter.dateFrom = QStringLiteral("01.03.2024");
        filter.dateTo = QStringLiteral("31.03.2024");
        // Only the outgoing report gets a title built from the filter; the other three pass an
        // empty title.
        const QString title = templateName == QLatin1String("log.rpt")
                                  ? outgoingReportTitle(filter, OutgoingReportLists(), false)
                                  : QString();
        const QString text = writePdf(templateName, title);
        // simplified collapses the spacing that pdftotext uses for layout, so phrases match across
        // columns.
        const QString flat = text.simplified();

        QVERIFY2(flat.contains(Business), qPrintable(text));
        QVERIFY2(flat.contains(QStringLiteral("3,706.50")), qPrintable(text)); // the total
        const bool english = language == QLatin1String("english");
        QVERIFY2(flat.contains(english ? QStringLiteral("Page 1 of 1") : QStringLiteral("Strana 1 od 1")),
                 qPrintable(text));
        if (bill) {
            // VAT contained at 20 %: 3,706.50 × 20 / 120.
            QVERIFY2(flat.contains(QStringLiteral("617.75")), qPrintable(text));
            // The bill's period runs from the first to the last call (2 to 17 March), not the
            // filter's 1 to 31 March.
            QVERIFY2(flat.contains(QStringLiteral("02.03.2024 - 17.03.2024")), qPrintable(text));
            QVERIFY2(flat.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(text));
            // Only the racun templates print the room, 105.
            if (templateName.startsWith(QLatin1String("racun")))
                QVERIFY2(flat.contains(QStringLiteral("105")), qPrintable(text));
        }
        // No fixed word of the other language's template, nor its title or
        // page words.
        const QString other = english ? QStringLiteral("serbian") : QStringLiteral("english");
        // Words in both languages' templates are shared and are skipped. Only words unique to the
        // other language count as foreign.
        const QStringList own = templateWords(templateName, language);
        QStringList foreign;
        for (const QString &word : templateWords(templateName, other))
            if (!own.contains(word) && flat.contains(word))
                foreign << word;
        // Od, Do, From and To are padded with spaces, so they match only as whole words and not
        // inside longer ones.
        for (const QString &word : english ? QStringList{QStringLiteral("Strana"), QStringLiteral(" Od "),
                                                         QStringLiteral(" Do ")}
                                           : QStringList{QStringLiteral("Page"), QStringLiteral(" From "),
                                                         QStringLiteral(" To ")})
            if (flat.contains(word))
                foreign << word;
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QStringLiteral(" | ")) + u'\n' + text));
        tearDownInstallation();
    }

    // The PDF's pages leave at least 15 mm on every side, and so does a
    // printer's page layout with narrower margins.
    void marginsAreAtLeastFifteenMillimetres()
    {
        // Margins of 3.4 mm, narrower than the 15 mm minimum, must be raised to at least 15 mm on
        // each side.
        QPageLayout narrow(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(3.4, 3.4, 3.4, 3.4),
                           QPageLayout::Millimeter);
        const QMarginsF fitted = reportPageLayout(narrow).margins(QPageLayout::Millimeter);
        QVERIFY(fitted.left() >= 15 && fitted.right() >= 15 && fitted.top() >= 15 && fitted.bottom() >= 15);
        QPageLayout wide(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 20, 25, 20),
                         QPageLayout::Millimeter);
        // Margins already wider than 15 mm are kept exactly.
        QCOMPARE(reportPageLayout(wide).margins(QPageLayout::Millimeter), QMarginsF(25, 20, 25, 20));

        setUpInstallation(QStringLiteral("serbian"));
        const QString pdf = m_home->path(QStringLiteral("margins.pdf"));
        ReportData data(m_db, Key);
        QCOMPARE(writeReportPdf(templatePath(m_home->folder(), QStringLiteral("log.rpt")), QString(), data, pdf),
                 QString());
        // pdftotext -bbox: the leftmost word starts at least 15 mm (42.5 pt)
        // from the page's edge.
        QProcess p;
        // With -bbox, pdftotext writes one line per word, with its box in points. An A4 page is
        // 595 pt wide.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        // '.' does not cross line ends, so each match stays within one word's line and captures
        // its xMin and xMax.
        static const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\".*xMax=\"([0-9.]+)\""));
        double left = 1e9;
        double right = 0;
        for (auto m = word.globalMatch(boxes); m.hasNext();) {
            const auto match = m.next();
            left = std::min(left, match.captured(1).toDouble());
            right = std::max(right, match.captured(2).toDouble());
        }
        // 15 mm is about 42.5 pt. The check allows 42.0 to leave room for rounding.
        QVERIFY2(left >= 42.0, qPrintable(QString::number(left)));
        // The rightmost word must end at least 42 pt before the right edge of the 595 pt page.
        QVERIFY2(right <= 595.0 - 42.0, qPrintable(QString::number(right)));
        tearDownInstallation();
    }

    // --language puts the chosen set in place; a template edited here stays
    // and is named.
    void choosingALanguageKeepsAnEditedTemplate()
    {
        setUpInstallation(QStringLiteral("serbian"));
        const QString bill = templatePath(m_home->folder(), QStringLiteral("racun.rpt"));
        const QString shift = templatePath(m_home->folder(), QStringLiteral("smena.rpt"));
        QFile edited(shift);
        // Appending a comment makes the shift template differ from the shipped text, so it counts
        // as edited.
        QVERIFY(edited.open(QIODevice::Append));
        edited.write("<!-- our own footer -->\n");
        edited.close();
        const QByteArray editedText = [&] {
            QFile f(shift);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QString error;
        QStringList notes;
        // Switching to English replaces the unedited bill template with the English default. The
        // edited shift template stays as it was, and the notes name its path.
        QVERIFY2(chooseLanguage(QStringLiteral("english"), &error, &notes), qPrintable(error));
        QFile billFile(bill);
        QVERIFY(billFile.open(QIODevice::ReadOnly));
        QCOMPARE(billFile.readAll(), defaultTemplateText(QStringLiteral("racun.rpt"), QStringLiteral("english")));
        QFile shiftFile(shift);
        QVERIFY(shiftFile.open(QIODevice::ReadOnly));
        QCOMPARE(shiftFile.readAll(), editedText);
        QVERIFY2(notes.join(u'\n').contains(shift), qPrintable(notes.join(u'\n')));

        // Back to Serbian: the shipped ones follow, the edited one stays.
        notes.clear();
        QVERIFY(chooseLanguage(QStringLiteral("serbian"), &error, &notes));
        // The file is closed and opened again so the read starts from the beginning of the
        // rewritten file.
        billFile.close();
        QVERIFY(billFile.open(QIODevice::ReadOnly));
        QCOMPARE(billFile.readAll(), defaultTemplateText(QStringLiteral("racun.rpt"), QStringLiteral("serbian")));
        // Only the edited shift template is reported again; the bill template is replaced with the
        // Serbian default.
        QCOMPARE(notes.size(), 1);
        tearDownInstallation();
    }
};

QTEST_MAIN(PrintedLanguageTest)
#include "printedlanguage_test.moc"
