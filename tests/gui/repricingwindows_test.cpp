// The re-pricing window, the package analysis with its chart window and
// the bar chart itself, offscreen over a real encrypted call database: a
// corrected zone shown and written, the line need drawn as bars, the bar
// under the mouse highlighted and the chart saved as a picture.
#include "tariffwindowfixture.h"

#include "../core/support/pdftext.h"

#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/settingkeys.h"
#include "core/records/callbooking.h"
#include "core/records/recordlayout.h"
#include "core/tariff/tariffcache.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/reports/ctrchart.h"
#include "gui/reports/formgrafikon.h"
#include "gui/reports/periodframe.h"
#include "gui/tariff/frmretroaktivno.h"
#include "gui/tariff/frmtest.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

using namespace velmora;

// Drives the re-pricing window, the package analysis, its chart window and the bar chart over a
// database opened fresh for each test by the fixture's open(). Each test seeds the tariffs in
// init(), adds calls with addCall(), then reads prices back with price() or sums with count(). The
// windows are handed the factory from pricing() and call it themselves.
class RepricingWindowsTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    template <typename T> static T *child(const QWidget &w, const char *name)
    {
        // Looks the control up by object name. When it is absent, the result is null and the
        // warning names the control, so the log shows which one the form lacked.
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

    // The lambda builds a new BookedCallPricing on every call. It reads the booked lines through a
    // CallBooking with a fresh layout state, after COInArray(), plus the default intervals. A
    // window calling it after a tariff change therefore prices with that change. It captures this,
    // so it must not be kept past the test object.
    std::function<BookedCallPricing()> pricing()
    {
        return [this] {
            RecordLayoutState layout;
            CallBooking booking(m_db, layout);
            booking.COInArray();
            PricingInputs in;
            loadDefaultIntervals(m_db, in);
            return BookedCallPricing(in, booking.BookedLines(), PulseMode::False);
        };
    }

    // An absent row yields -1 whole units, a value no test stores, so a lost call fails the
    // comparison instead of matching.
    Money price(qint64 id)
    {
        db::Statement st = m_db.prepare(QStringLiteral("SELECT Cena FROM Log WHERE ID = ?"));
        st.bind(1, id);
        return st.next() ? st.money(0) : Money::fromWhole(-1);
    }

    // Every call is on line CO 1, extension 101, with one pulse. The price is given in units, and
    // the tests expect 10000 units to show as 1.00 (20000 as "2.00"). The new row's id is returned
    // so the test can find the call again.
    qint64 addCall(const char *datum, const char *broj, const char *trajanje, qint64 cena, bool paid = false)
    {
        exec(QStringLiteral("INSERT INTO Log (Datum, CO, Broj, Trajanje, Cena, Impuls, naplaceno, Lokal) "
                            "VALUES (?, '1', ?, ?, ?, '1', ?, '101')"),
             {QString::fromLatin1(datum), QString::fromLatin1(broj), QString::fromLatin1(trajanje),
              QVariant::fromValue(Money::fromUnits(cena)), paid});
        return m_db.lastInsertId();
    }

    // Counts the bars crossing a row of the surface just above the base
    // line: runs of pixels clearly bluer than red.
    static int barsAcross(const QImage &img, int y)
    {
        // Scans only from x = 50 to 25 pixels short of the right edge, so anything drawn outside
        // that band is not counted.
        int runs = 0;
        bool inBar = false;
        for (int x = 50; x < img.width() - 25; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Grey and white pixels have equal channels, and the red highlight has red above blue,
            // so neither passes the 40 margin; only blue bar pixels do.
            const bool bar = c.blue() > c.red() + 40;
            // A run is counted at its first bar pixel. For example, bar, bar, gap, bar gives 2.
            if (bar && !inBar)
                ++runs;
            inBar = bar;
        }
        return runs;
    }

    static void moveMouse(QWidget &w, QPoint p)
    {
        // A move with no buttons pressed, with the global point mapped from the widget point.
        // sendEvent delivers it at once, so hoveredBar() and redrawCount() can be checked on the
        // next line.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }

private slots:
    void init()
    {
        QVERIFY(open());
        TariffCache::invalidate();
        exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)"));
        exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'BG', 'Z1')"));
        exec(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp, Start, Tarifiranje) VALUES ('1', 10000, 0, 0)"));
    }
    // Closes the database opened in init() so the next test starts from a new one.
    void cleanup() { close(); }

    void changedZoneIsShownAndWritten()
    {
        // The expected prices fit 10000 units a pulse. A one-minute call to 011 at 30 seconds a
        // pulse is 2 pulses, or 20000. The 064 call, outside the 011 prefix, stays at 10000. The
        // third call is marked paid.
        const qint64 zone = addCall("2024-03-04 10:00:00", "011123", "00:01'00", 20000);
        const qint64 same = addCall("2024-03-04 10:30:00", "0641234", "00:01'00", 10000);
        const qint64 paid = addCall("2024-03-05 10:00:00", "011123", "00:01'00", 20000, true);
        // Shortening Z1 to 20 seconds makes the one-minute 011 call 3 pulses, or 30000. The cache
        // is cleared so the pricing factory sees the new value.
        exec(QStringLiteral("UPDATE Tarif SET SecPoImp = 20 WHERE IDTAR = 'Z1'"));
        TariffCache::invalidate();

        // The window deletes itself when closed.
        QPointer<FrmRetroaktivno> window = new FrmRetroaktivno(m_db, pricing());
        FrmRetroaktivno &w = *window;
        w.show();
        // Setting the period fills the grid before it returns, as the next checks read it at once.
        w.period()->setPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
        QTableView *grid = child<QTableView>(w, "Grid");
        QVERIFY(grid);
        // Only the unpaid calls are listed. Column 9 holds the id, 6 the old price and 7 the new
        // one.
        QCOMPARE(grid->model()->rowCount(), 2);
        // The changed call leads, with old and new price.
        QCOMPARE(grid->model()->index(0, 9).data().toLongLong(), zone);
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("2.00"));
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("3.00"));
        QCOMPARE(grid->model()->index(0, 12).data().toString(), QStringLiteral("1"));
        // The totals of the listed rows: 2.00 + 1.00 = 3.00 before and 3.00 + 1.00 = 4.00 after.
        QCOMPARE(child<QLabel>(w, "Label3")->text(), QStringLiteral("3.00"));
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("4.00"));
        auto *update = child<QPushButton>(w, "CmdUpdate");
        QVERIFY(update->isEnabled());

        // Only the repriced call is written. The unchanged call and the paid one keep their
        // prices, and the button is disabled afterwards.
        update->click();
        QCOMPARE(price(zone), Money::fromUnits(30000));
        QCOMPARE(price(same), Money::fromUnits(10000));
        QCOMPARE(price(paid), Money::fromUnits(20000));
        QCOMPARE(child<QLabel>(w, "LblObavest")->text(), QStringLiteral("Upisano izmena: 1"));
        QVERIFY(!update->isEnabled());

        // The package model without packages shows nothing new.
        child<QComboBox>(w, "CmbTarifa")->setCurrentIndex(1);
        QVERIFY(child<QComboBox>(w, "CmbTarifniPaket")->isVisible());
        QVERIFY(!update->isEnabled());
        w.close();
        // Waits for the window to destroy itself after close().
        QTRY_VERIFY(!window);
    }

    // A long preview runs in steps: Prekini stops it and nothing is offered
    // for writing.
    void previewStopsOnPrekini()
    {
        {
            // One transaction around the 5000 inserts, committed before the window reads them.
            db::Transaction tx(m_db);
            for (int i = 0; i < 5000; ++i)
                addCall("2024-03-04 10:00:00", "011123", "00:01'00", 20000);
            tx.commit();
        }
        exec(QStringLiteral("UPDATE Tarif SET SecPoImp = 20 WHERE IDTAR = 'Z1'"));
        TariffCache::invalidate();
        QPointer<FrmRetroaktivno> window = new FrmRetroaktivno(m_db, pricing());
        window->show();
        auto *cancel = child<QPushButton>(*window, "CmdPrekini");
        QVERIFY(cancel);
        // A zero timer fires only when an event loop turns. The click can therefore land only
        // while the stepped preview inside setPeriod is processing events, and at that point the
        // button must be visible.
        QTimer::singleShot(0, cancel, [cancel] {
            QVERIFY(cancel->isVisible());
            cancel->click();
        });
        window->period()->setPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
        // After the stop, the grid is empty, the notice says so, nothing can be written and the
        // stop button is hidden again.
        QCOMPARE(window->grid()->model()->rowCount(), 0);
        QCOMPARE(child<QLabel>(*window, "LblObavest")->text(), QStringLiteral("Pregled je prekinut."));
        QVERIFY(!child<QPushButton>(*window, "CmdUpdate")->isEnabled());
        QVERIFY(!cancel->isVisible());
        window->close();
        QTRY_VERIFY(!window);
    }

    void analysisCountsLinesAndOpensTheChart()
    {
        // Two overlapping calls and one after both: two lines.
        addCall("2024-03-04 10:05:00", "0641234", "00:05'00", 10000);
        // The first call runs 10:05 to 10:10 and this one 10:06 to 10:09, so two lines are busy at
        // once. The 10:20 call then needs only one.
        addCall("2024-03-04 10:06:00", "0651234", "00:03'00", 10000);
        addCall("2024-03-04 10:20:00", "0621234", "00:02'00", 10000);
        addCall("2024-03-04 10:20:00", "011123", "00:02'00", 10000); // not a chosen prefix
        // The analysis must leave every stored price as it was; the sum is compared again
        // afterwards.
        const qint64 before = count(QStringLiteral("SELECT sum(Cena) FROM Log"));

        QPointer<FrmTest> window = new FrmTest(m_db, pricing());
        FrmTest &w = *window;
        w.show();
        w.period()->setPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
        // No tariff chosen: nothing shown.
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        child<QComboBox>(w, "CmbTarifa")->setCurrentIndex(0);
        QCOMPARE(w.grid()->model()->rowCount(), 3);
        QCOMPARE(w.analysis().need.callsPerLine, (std::vector<int>{2, 1}));
        QVERIFY(w.chartWindow());
        QCOMPARE(w.chartWindow()->chart()->valueCount(), 2);
        // Bar 1 carries 2 of the 3 calls: 2 / 3 = 66.7%, shown as 67%.
        QCOMPARE(w.chartWindow()->chart()->text(1), QStringLiteral("(1) 67%"));
        QCOMPARE(child<QLabel>(*w.chartWindow(), "Label16")->text(), QStringLiteral("3"));
        QCOMPARE(count(QStringLiteral("SELECT sum(Cena) FROM Log")), before);

        // An empty filter leaves the grid as it was.
        child<QPlainTextEdit>(w, "TxtFiltar")->setPlainText(QString());
        w.Refresh();
        QCOMPARE(w.grid()->model()->rowCount(), 3);
        // Held as a QPointer because closing the analysis may delete the chart window or only hide
        // it; either is accepted.
        QPointer<FormGrafikon> chart = w.chartWindow();
        w.close();
        QTRY_VERIFY(!window);
        QVERIFY(!chart || !chart->isVisible());
    }

    // Returns the first visible top-level widget with that object name, or null when none is open.
    static QWidget *openWindow(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }

    // The menu items open their windows, and the hidden gesture opens the
    // analysis only for an operator whose rights allow its menu item.
    void windowsOpenFromTheMainWindowByRights()
    {
        // Builds the whole application around the main window. Error boxes are turned off so no
        // modal box can stop the test. The database is opened by path with the default password.
        Application app(m_home->site());
        NetworkInput net{app};
        ApplicationDeskHost host(app, net);
        FrmMain w(host);
        app.context().ShowErrorBoxes = false;
        bindMainWindow(app, net, w);
        QCOMPARE(app.database().open(m_db.path(), db::CallDatabase::DefaultPassword), db::OpenError::None);
        w.show();
        auto *picture = w.findChild<QLabel *>(QStringLiteral("Image2"));
        QVERIFY(picture);

        // With rights value 1, the Ctrl+Alt right-click on Image2 must open nothing. With value 2
        // it opens the analysis.
        app.operatorSession().set(QStringLiteral("Ana"), 1);
        QTest::mousePress(picture, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!openWindow("FrmTest"));

        app.operatorSession().set(QStringLiteral("Ana"), 2);
        QTest::mousePress(picture, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier);
        QWidget *analysis = openWindow("FrmTest");
        QVERIFY(analysis);
        // The re-pricing menu item must be enabled for this operator, and triggering it opens its
        // window.
        QAction *retro = w.menuAction(QStringLiteral("MnuRetroAktivno"));
        QVERIFY(retro && retro->isEnabled());
        retro->trigger();
        QWidget *repricing = openWindow("FrmRetroaktivno");
        QVERIFY(repricing);
        QPointer<QWidget> a = analysis;
        QPointer<QWidget> r = repricing;
        analysis->close();
        repricing->close();
        // Waits until both windows have been destroyed.
        QTRY_VERIFY(!a && !r);
        app.database().close();
    }

    void chartDrawsBarsAndHighlightsTheOneUnderTheMouse()
    {
        CtrChart chart;
        // Redraw is held off while the five values are set, then turned on so the chart paints
        // once. Values 10 to 50 give a maximum of 50.
        chart.resize(625, 400); // slots of 100 px, scale 6 px a unit
        chart.setRedraw(false);
        chart.setValueCount(5);
        for (int i = 1; i <= 5; ++i)
            chart.setValue(i, 10.0 * i);
        chart.setRedraw(true);
        chart.show();
        QCOMPARE(chart.max(), 50.0);
        // Row 348 lies just above the base line, where every bar is drawn, so all five bars cross
        // it.
        QCOMPARE(barsAcross(chart.surface(), 348), 5);

        struct Case
        {
            QPoint at;
            int bar;
        } cases[] = {
            {{300, 300}, 3}, {{200, 300}, 2}, {{262, 152}, 0}, // bar 3's empty top-left corner
            {{30, 300}, 0},  {{600, 100}, 0},
        };
        // A point counts only inside a bar's drawn area. The empty space above bar 3 in its slot,
        // the side margin and the space past the last bar all give 0.
        for (const Case &c : cases)
            QCOMPARE(chart.hitTest(c.at), c.bar);

        // Hovering redraws only when the highlighted bar changes: onto bar 3 is one redraw, within
        // bar 3 none, and off all bars one more.
        const int redraws = chart.redrawCount();
        moveMouse(chart, {300, 300});
        QCOMPARE(chart.hoveredBar(), 3);
        QCOMPARE(chart.redrawCount(), redraws + 1);
        // The hovered bar is painted red and the others stay blue.
        const QColor hovered = chart.surface().pixelColor(300, 300);
        const QColor other = chart.surface().pixelColor(200, 300);
        QVERIFY(hovered.red() > hovered.blue());
        QVERIFY(other.blue() > other.red());
        moveMouse(chart, {310, 310}); // the same bar: no redraw
        QCOMPARE(chart.redrawCount(), redraws + 1);
        moveMouse(chart, {600, 60}); // empty space: highlight gone
        QCOMPARE(chart.hoveredBar(), 0);
        QCOMPARE(chart.redrawCount(), redraws + 2);

        // The crosshair shows only inside the scale's range and the plot's width. At y = 100 the
        // scale reads 42.
        QVERIFY(chart.crosshairShownAt({300, 100}));
        QCOMPARE(chart.scaleValueAt(100), 42.0);
        QVERIFY(!chart.crosshairShownAt({300, 20}));  // above the scale top
        QVERIFY(!chart.crosshairShownAt({300, 380})); // below the base line
        QVERIFY(!chart.crosshairShownAt({30, 100}));  // in the side margin

        // With no values set, the maximum falls back to 10 and the top scale label shows it.
        CtrChart empty;
        empty.setValueCount(3);
        empty.Redraw();
        QCOMPARE(empty.max(), 10.0);
        QCOMPARE(child<QLabel>(empty, "Label2")->text(), QStringLiteral("10"));
    }

    void chartWindowSavesItsPictureAndItsPlace()
    {
        // Three lines with 3, 2 and 1 calls. The third share is 100 / 6 = 16.67, shown as 17%.
        FormGrafikon w({3, 2, 1}, {50.0f, 100.0f / 3, 100.0f / 6}, QStringLiteral("01.03.2024"),
                       QStringLiteral("31.03.2024"), nullptr);
        w.show();
        QCOMPARE(w.chart()->valueCount(), 3);
        QCOMPARE(w.chart()->max(), 3.0);
        QCOMPARE(w.chart()->text(3), QStringLiteral("(3) 17%"));
        QCOMPARE(child<QLineEdit>(w, "DatumOd")->text(), QStringLiteral("01.03.2024"));
        const QString file = m_home->path(QStringLiteral("grafikon.png"));
        // The saved picture has the chart's size, and its bars are counted 52 pixels above the
        // bottom.
        QVERIFY(w.savePng(file));
        const QImage saved(file);
        QCOMPARE(saved.size(), w.chart()->size());
        QCOMPARE(barsAcross(saved, saved.height() - 52), 3);

        // No stored left position exists before the frame is toggled.
        QVERIFY(keys::chart::FormLeft.isMissing());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        w.move(area.left() + 20, area.top() + 80);
        // Toggling the frame twice brings it back unframed and stores the place: left and width in
        // pixels times 15.
        w.toggleFrame();
        QVERIFY(w.framed());
        w.toggleFrame();
        QVERIFY(!w.framed());
        QCOMPARE(keys::chart::FormLeft.text(), QString::number((area.left() + 20) * 15));
        QCOMPARE(keys::chart::FormWidth.text(), QString::number(w.width() * 15));
    }

    // The chart opens whole on the screen, over the analysis window, even
    // when that window or a stored place reaches past the screen's edges.
    void chartWindowOpensWholeOnTheScreenOverItsWindow()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The chart window is placed centred over this 600 by 420 window.
        QWidget anchor;
        anchor.setGeometry(area.left() + 100, area.top() + 80, 600, 420);
        anchor.show();
        {
            FormGrafikon w({3, 2, 1}, {50.0f, 33.0f, 17.0f}, QStringLiteral("01.03.2024"),
                           QStringLiteral("31.03.2024"), &anchor, &anchor);
            w.show();
            QVERIFY(area.contains(w.frameGeometry()));
            QCOMPARE(w.geometry().center(), anchor.frameGeometry().center());
        }
        // The analysis window partly above and left of the screen.
        anchor.move(area.left() - 400, area.top() - 300);
        {
            FormGrafikon w({3, 2, 1}, {50.0f, 33.0f, 17.0f}, QStringLiteral("01.03.2024"),
                           QStringLiteral("31.03.2024"), &anchor, &anchor);
            w.show();
            QVERIFY2(area.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(w.frameGeometry().x())
                                                                       .arg(w.frameGeometry().y())
                                                                       .arg(w.width())
                                                                       .arg(w.height())));
        }
        // A stored place above the screen's top and larger than the screen.
        QVERIFY(keys::chart::FormTop.write(QStringLiteral("-3000")));
        QVERIFY(keys::chart::FormLeft.write(QStringLiteral("-1500")));
        QVERIFY(keys::chart::FormWidth.write(QString::number((area.width() + 300) * 15)));
        QVERIFY(keys::chart::FormHeight.write(QString::number((area.height() + 200) * 15)));
        FormGrafikon w({3, 2, 1}, {50.0f, 33.0f, 17.0f}, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
                       &anchor, &anchor);
        w.show();
        QVERIFY(area.contains(w.frameGeometry()));
        QCOMPARE(w.frameGeometry().top(), area.top());
    }

    // Sixty lines: the chart shows as many single lines as their captions
    // can be read, the rest as one bar, and nothing is lost of the total;
    // the printed page carries the title, the period, the total and the
    // scale.
    void manyLinesStayReadableAndThePrintHasTitlePeriodAndScale()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
        // Line i carries i calls, so the total is 60 * 61 / 2 = 1830, and the shares are each
        // count's percent of that.
        std::vector<int> calls;
        std::vector<float> shares;
        for (int i = 60; i >= 1; --i) {
            calls.push_back(i);
            shares.push_back(float(i) * 100.0f / 1830.0f);
        }
        FormGrafikon w(calls, shares, QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), nullptr);
        w.resize(700, 400);
        w.show();
        CtrChart *chart = w.chart();
        const int bars = chart->valueCount();
        QVERIFY2(bars < 60, qPrintable(QString::number(bars)));
        // The bar count depends on the chart's width. Each slot, the width less 125 divided by the
        // bars, stays at least readableSlot() wide.
        QCOMPARE(bars, CtrChart::readableBarCount(chart->width()));
        QVERIFY((chart->width() - 125.0) / bars >= CtrChart::readableSlot());
        QCOMPARE(chart->text(1), QStringLiteral("(1) 3%"));
        // The last bar: lines bars..60, carrying 61 - bars calls down to 1.
        const int rest = (61 - bars) * (62 - bars) / 2;
        QCOMPARE(chart->text(bars),
                 QStringLiteral("(%1-60) %2%").arg(bars).arg(std::lround(rest * 100.0 / 1830.0)));
        QCOMPARE(chart->value(bars), double(rest));
        // The values together must still equal the 1830 calls, so grouping loses none.
        double sum = 0;
        for (int i = 1; i <= bars; ++i)
            sum += chart->value(i);
        QCOMPARE(sum, 1830.0);
        QCOMPARE(child<QLabel>(w, "Label16")->text(), QStringLiteral("1830"));
        // A wider window shows more single lines.
        w.resize(1400, 400);
        // The re-layout after resizing may come later, hence the retrying check.
        QTRY_VERIFY(chart->valueCount() > bars);

        const QString pdf = m_home->path(QStringLiteral("grafikon.pdf"));
        // The printed scale runs from 0 to the largest bar, 60, in tenths: 0, 6, ..., 54, 60. Each
        // mark must stand alone in the text, not as part of a longer number.
        QVERIFY(w.printPdf(pdf));
        const QString text = velmora::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Potreban broj izlaznih linija")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("U Periodu 01.03.2024 - 31.03.2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Broj ostvarenih razgovora: 1830")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Broj poziva")), qPrintable(text));
        // The scale from 0 to the largest bar (60) in tenths.
        for (const char *mark : {"0", "6", "30", "54", "60"})
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QLatin1String(mark)))),
                     mark);
        // Printing into a folder that does not exist returns false.
        QVERIFY(!w.printPdf(m_home->path(QStringLiteral("nowhere/grafikon.pdf"))));
    }
};

QTEST_MAIN(RepricingWindowsTest)
#include "repricingwindows_test.moc"
