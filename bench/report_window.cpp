// The outgoing call report window over the large benchmark database, the
// way a user meets it: a timed command (not Google Benchmark) that opens
// FrmIzvestaj offscreen, then times the first screen of a month, the count
// and total of a year, and a month narrowed by extension and prefix list,
// and prints the program's resident memory with the window open.
#include "benchsupport.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/outgoingreportmodel.h"
#include "gui/reports/frmizvestaj.h"
#include "gui/reports/periodframe.h"
#include "reportdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

// Milliseconds of one change of the window, the events it posts included.
template <typename Change> qint64 timed(Change change)
{
    // Times from just before the change through one round of event processing.
    QElapsedTimer clock;
    clock.start();
    change();
    // Events the change posted are handled here, so their cost counts in the result.
    QCoreApplication::processEvents();
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform when none is set, so the command runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read before QApplication: this call removes "--report-db=" and "--report-calls=" from argv
    // and lowers argc.
    const bench::ReportDatabase target = bench::reportDatabaseFromArguments(argc, argv);
    QApplication app(argc, argv);
    // Returns 0 when the file already existed, so the message prints only after a generation.
    const double made = bench::ensureReportDatabase(target);
    if (made > 0)
        std::fprintf(stderr, "database of %lld calls made in %.1f s\n", target.calls, made);

    QTemporaryDir home;
    Site site(home.filePath(QStringLiteral("Velmora")), home.path());
    site.editContext().ShowErrorBoxes = false;

    // Resident memory before the window opens, the baseline for the later readings.
    const double before = bench::memoryMiB("VmRSS");
    FrmIzvestaj window(site, target.path, target.key, home.path());
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    PeriodFrame *period = window.period();
    // First day of the last month, e.g. 31.12.2024 plus (-31 + 1) days gives 01.12.2024.
    const QDate month = target.last.addDays(-target.last.day() + 1);
    const auto text = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };

    // 01.12 to one day before 01.01 of the next year, i.e. the whole month up to 31.12.
    const qint64 monthMs = timed([&] { period->setPeriod(text(month), text(month.addMonths(1).addDays(-1))); });
    // The grid model's row count gives the rows read for the first screen.
    std::printf("month, no filter: first screen in %lld ms (%s calls, total %s, %d rows read)\n", monthMs,
                qPrintable(window.countLabel()->text()), qPrintable(window.totalLabel()->text()),
                window.grid()->model()->rowCount());
    const double monthRss = bench::memoryMiB("VmRSS");

    const QDate year(target.last.year(), 1, 1);
    const qint64 yearMs = timed([&] { period->setPeriod(text(year), text(target.last)); });
    std::printf("year, no filter: count and total in %lld ms (%s calls, total %s)\n", yearMs,
                qPrintable(window.countLabel()->text()), qPrintable(window.totalLabel()->text()));

    // Untimed: returns to the month so the filter timings start from it.
    period->setPeriod(text(month), text(month.addMonths(1).addDays(-1)));
    auto *extensions = window.findChild<QComboBox *>(QStringLiteral("Combo2"));
    auto *prefixes = window.findChild<QLineEdit *>(QStringLiteral("TxtBiraniBroj"));
    const qint64 filterMs = timed([&] {
        // The sixth entry, or the last one when the combo has fewer.
        extensions->setCurrentIndex(std::min(5, extensions->count() - 1));
        // setCurrentIndex does not emit activated, the signal a user's pick sends, so it is
        // emitted here.
        emit extensions->activated(extensions->currentIndex());
    });
    const qint64 prefixMs = timed([&] { prefixes->setText(QStringLiteral("063,064,")); });
    std::printf("month, extension %s: %lld ms; with prefixes 063,064,: %lld ms (%s calls)\n",
                qPrintable(extensions->currentText()), filterMs, prefixMs, qPrintable(window.countLabel()->text()));
    // The extension and prefixes stay set, so this times the year with both filters.
    const qint64 prefixYearMs = timed([&] { period->setPeriod(text(year), text(target.last)); });
    std::printf("year, extension and prefixes: %lld ms (%s calls)\n", prefixYearMs,
                qPrintable(window.countLabel()->text()));

    // VmHWM is the peak resident size of the process, not the current one.
    std::printf("resident memory: %.1f MiB before the window, %.1f MiB with the month open, now %.1f MiB, "
                "peak %.1f MiB\n",
                before, monthRss, bench::memoryMiB("VmRSS"), bench::memoryMiB("VmHWM"));
    return 0;
}
