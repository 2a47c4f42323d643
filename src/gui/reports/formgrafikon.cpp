/*
 * Shows calls per outgoing line as a CtrChart in a small tool window. The constructor fills the
 * chart from the call counts and percentages, sums the calls into the total label and places the
 * window from stored settings. fill gives each line its own bar while captions stay readable and
 * lumps the remaining lines into one bar, and an event filter refills the chart when a resize
 * changes that split. toggleFrame stores the current geometry and switches between frameless and
 * titled modes. Saving writes the drawn image as PNG, while printing or PDF export draws a fresh
 * chart and lays it out on the page with title, period, total and scale.
 */
#include "gui/reports/formgrafikon.h"

#include "core/foundation/errors.h"
#include "core/foundation/settingkeys.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/interfacetexts.h"
#include "gui/reports/ctrchart.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {

namespace {

// The stored sizes are twips: 15 to a pixel on the usual screen.
constexpr int TwipsPerPixel = 15;

// Text that does not parse as a number gives the fallback. "7005" twips gives round(467) = 467 px.
int pixels(const QString &twips, int fallback)
{
    bool ok = false;
    const double v = twips.trimmed().toDouble(&ok);
    return ok ? int(std::lround(v / TwipsPerPixel)) : fallback;
}

// The usual mode; Framed (below) adds a title bar so the user can drag the window, see
// toggleFrame.
const Qt::WindowFlags Frameless = Qt::Tool | Qt::FramelessWindowHint;
// The bars of single lines, and the one bar of the lines that do not fit.
constexpr quint32 LineColour = 14320712;
constexpr quint32 RestColour = 10526880;

// A caption of the strip, keyed by its built-in text.
QString textOf(const char *builtIn)
{
    // The built-in text serves both as the key and as the default.
    const QString text = QString::fromUtf8(builtIn);
    return interfaceText(UnnamedTextsSection, text, text);
}

// A scale value as the page shows it: whole, or with one decimal.
QString scaleText(double value)
{
    // 12.34 gives 12.3, and 12.96 rounds to 13.0, which shows as 13.
    const double tenths = std::round(value * 10) / 10;
    return QString::number(tenths, 'f', tenths == std::floor(tenths) ? 0 : 1);
}
const Qt::WindowFlags Framed = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint;

} // namespace

FormGrafikon::FormGrafikon(const std::vector<int> &callsPerLine, const std::vector<float> &percentPerLine,
                           const QString &datumOd, const QString &datumDo, QWidget *anchor, QWidget *parent)
    : QWidget(parent, Frameless), m_calls(callsPerLine), m_percent(percentPerLine), m_datumOd(datumOd),
      m_datumDo(datumDo)
{
    setObjectName(QStringLiteral("FormGrafikon"));
    setWindowTitle(QStringLiteral("Postavite formu na željenu poziciju"));
    // The window frees itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);

    m_chart = new CtrChart(this);
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Frame1"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("U Periodu"), strip));
    for (const auto &[name, text] : {std::pair{"DatumOd", datumOd}, std::pair{"DatumDo", datumDo}}) {
        auto *field = new QLineEdit(text, strip);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(true);
        // Fields are sized for a sample date string plus 12 px, whatever their actual text.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
        row->addWidget(field);
    }
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Broj ostvarenih razgovora:"), strip));
    m_total = new QLabel(strip);
    m_total->setObjectName(QStringLiteral("Label16"));
    m_total->setTextFormat(Qt::PlainText);
    m_total->setStyleSheet(QStringLiteral("color: blue;"));
    row->addWidget(m_total);
    row->addStretch(1);
    auto *save = new QPushButton(QStringLiteral("Sačuvaj &sliku"), strip);
    save->setObjectName(QStringLiteral("CmdSnimi"));
    connect(save, &QPushButton::clicked, this, &FormGrafikon::saveAsAsked);
    row->addWidget(save);
    auto *printButton = new QPushButton(QStringLiteral("Š&tampaj"), strip);
    printButton->setObjectName(QStringLiteral("CmdStampa"));
    connect(printButton, &QPushButton::clicked, this, &FormGrafikon::print);
    row->addWidget(printButton);
    auto *place = new QPushButton(QStringLiteral("..."), strip);
    place->setObjectName(QStringLiteral("Command1"));
    place->setToolTip(QStringLiteral("Postavite formu na željenu poziciju"));
    connect(place, &QPushButton::clicked, this, &FormGrafikon::toggleFrame);
    row->addWidget(place);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chart, 1);
    layout->addWidget(strip);

    // The filter lets this window refill the chart when the chart itself is resized.
    m_chart->installEventFilter(this);
    // This first split comes from whatever width the chart has before layout sizes it; the resize
    // filter corrects it later.
    fill(*m_chart);
    // The sum is taken in 64 bits so many large per-line counts cannot overflow.
    m_total->setText(QString::number(std::accumulate(m_calls.begin(), m_calls.end(), qint64(0))));

    placeWindow(anchor);
}

QString FormGrafikon::chartTitle()
{
    return interfaceText(QStringLiteral("Grafikon"), QStringLiteral("Lblnaziv"),
                         QStringLiteral("Potreban broj izlaznih linija, da bi se prihvatili odabrani razgovori"));
}

void FormGrafikon::fill(CtrChart &chart) const
{
    const int n = int(m_calls.size());
    const int room = CtrChart::readableBarCount(chart.width());
    // Line by line while the captions can be read; the rest as one bar.
    const int single = n <= room ? n : std::max(room - 1, 0);
    const int bars = n <= room ? n : single + 1;
    // Lines past the end of m_percent count as 0%, so the two vectors may differ in length.
    const auto share = [this](int line) {
        return size_t(line - 1) < m_percent.size() ? double(m_percent[size_t(line - 1)]) : 0.0;
    };
    double largest = 0;
    // Redraw is off while the setters below run, so the chart is drawn once, at setRedraw(true).
    chart.setRedraw(false);
    chart.setNazivArtikla(chartTitle());
    chart.setValueCount(bars);
    for (int i = 1; i <= single; ++i) {
        const int value = m_calls[size_t(i - 1)];
        largest = std::max(largest, double(value));
        chart.setValue(i, value);
        // The caption is the line number in brackets, then its rounded share, e.g. "(3) 12%".
        chart.setText(i, QStringLiteral("(%1) %2%").arg(i).arg(std::lround(share(i))));
        chart.setBarColor(i, CtrChart::fromColorValue(LineColour));
    }
    if (bars > single) {
        qint64 rest = 0;
        double restShare = 0;
        for (int i = single + 1; i <= n; ++i) {
            rest += m_calls[size_t(i - 1)];
            restShare += share(i);
        }
        largest = std::max(largest, double(rest));
        chart.setValue(bars, double(rest));
        // The shares are summed before rounding, giving a caption such as "(19-30) 41%".
        chart.setText(bars, QStringLiteral("(%1-%2) %3%").arg(single + 1).arg(n).arg(std::lround(restShare)));
        chart.setBarColor(bars, CtrChart::fromColorValue(RestColour));
    }
    // With no positive value the scale stays automatic (-1), and CtrChart then uses 10.
    chart.setMax(largest > 0 ? largest : -1);
    chart.setRedraw(true);
}

bool FormGrafikon::eventFilter(QObject *watched, QEvent *event)
{
    // A chart that grows or shrinks shows as many single lines as it can.
    if (watched == m_chart && event->type() == QEvent::Resize) {
        const int n = int(m_calls.size());
        const int room = CtrChart::readableBarCount(m_chart->width());
        // fill always ends with min(n, room) bars: when lines are lumped, (room - 1) + 1 = room. A
        // different count therefore means the split has changed.
        if (m_chart->valueCount() != std::min(n, room))
            fill(*m_chart);
    }
    return QWidget::eventFilter(watched, event);
}

void FormGrafikon::placeWindow(QWidget *anchor)
{
    // Missing or unparsable sizes fall back to 467x267 px, and the window is kept at least
    // 320x220.
    const int w = std::max(pixels(keys::chart::FormWidth.text(), 467), 320);
    const int h = std::max(pixels(keys::chart::FormHeight.text(), 267), 220);
    // Over the analysis window, unless the user placed it; never smaller
    // than its strip needs, which would grow it past the place on showing.
    QRect r(QPoint(0, 0), QSize(w, h).expandedTo(minimumSizeHint()));
    // The window is centred over the anchor first; a stored top or left then overrides that axis
    // alone.
    if (anchor)
        r.moveCenter(anchor->frameGeometry().center());
    if (!keys::chart::FormTop.isMissing())
        r.moveTop(pixels(keys::chart::FormTop.text(), 0));
    if (!keys::chart::FormLeft.isMissing())
        r.moveLeft(pixels(keys::chart::FormLeft.text(), 0));
    setGeometry(r);
    keepOnScreen(anchor);
}

void FormGrafikon::keepOnScreen(QWidget *anchor)
{
    // The screen under the window's centre is used, else the anchor's, else the primary. With none
    // at all nothing is moved.
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen && anchor)
        screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // The frame's parts around the inner rectangle (none while frameless).
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // The client size is shrunk until the framed window fits the available area. The frame is then
    // pushed in from the right and bottom first, and from the left and top last.
    const QSize size = inner.size().boundedTo(area.size().shrunkBy(frame));
    QRect whole(outer.topLeft(), size.grownBy(frame));
    if (whole.right() > area.right())
        whole.moveRight(area.right());
    if (whole.bottom() > area.bottom())
        whole.moveBottom(area.bottom());
    if (whole.left() < area.left())
        whole.moveLeft(area.left());
    if (whole.top() < area.top())
        whole.moveTop(area.top());
    // setGeometry takes the client rectangle, so the frame's left and top widths are added back.
    setGeometry(QRect(whole.topLeft() + QPoint(frame.left(), frame.top()), size));
}

void FormGrafikon::toggleFrame()
{
    const QRect g = geometry();
    // Each entry pairs a setting with the text it is compared against when missing and the new
    // value in twips.
    const struct
    {
        const SettingKey &key;
        const char *otherDefault;
        int value;
    } place[] = {{keys::chart::FormWidth, "100", g.width() * TwipsPerPixel},
                 {keys::chart::FormHeight, "100", g.height() * TwipsPerPixel},
                 {keys::chart::FormTop, "0", g.top() * TwipsPerPixel},
                 {keys::chart::FormLeft, "0", g.left() * TwipsPerPixel}};
    for (const auto &p : place) {
        const QString now = QString::number(p.value);
        // A setting is written only when its stored text differs from the new value. A failed
        // write is reported with code 75, and the loop goes on with the others.
        if (p.key.textOr(QString::fromLatin1(p.otherDefault)) != now && !p.key.write(now))
            ReportError(objectName(), QStringLiteral("Command1_Click"), 75, QStringLiteral("Path/File access error"));
    }
    m_framed = !m_framed;
    // Changing window flags hides the window and can move it, so the old geometry is restored and
    // the window shown again.
    setWindowFlags(m_framed ? Framed : Frameless);
    setGeometry(g);
    show();
    // The title bar the frame adds stays on the screen.
    keepOnScreen(parentWidget());
}

bool FormGrafikon::savePng(const QString &file) const
{
    // This is the on-screen image at the chart's current size, including any hover highlight and
    // hovered value.
    return m_chart->surface().save(file, "PNG");
}

void FormGrafikon::saveAsAsked()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Sačuvaj grafikon"),
                                                      QDir::home().filePath(QStringLiteral("Grafikon.png")),
                                                      QStringLiteral("PNG (*.png)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    if (!savePng(file))
        ShowMessage(QStringLiteral("Grafikon nije sačuvan: ") + file);
}

void FormGrafikon::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Grafikon"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!render(printer))
        ShowMessage(QStringLiteral("Grafikon nije odštampan"));
}

bool FormGrafikon::printPdf(const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Grafikon"));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return render(printer);
}

bool FormGrafikon::render(QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRect page = p.viewport();
    // Dots per millimetre, so mm(3) is 3 mm at any resolution; 1200 dpi gives about 47 dots per
    // mm.
    const double dotsPerMm = printer.resolution() / 25.4;
    const auto mm = [dotsPerMm](double v) { return int(std::lround(v * dotsPerMm)); };

    // Title, then the period and the total.
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    p.setFont(titleFont);
    QRect used;
    // used receives the rectangle the wrapped title took, so the next lines start below it.
    p.drawText(page, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, chartTitle(), &used);
    int y = used.bottom() + mm(3);
    QFont body(QStringLiteral("Arial"));
    body.setPointSizeF(10);
    p.setFont(body);
    const int line = p.fontMetrics().height();
    const QString period = textOf("U Periodu") + u' ' + m_datumOd + QStringLiteral(" - ") + m_datumDo +
                           QStringLiteral("      ") + textOf("Broj ostvarenih razgovora:") + u' ' + m_total->text();
    p.drawText(QRect(page.left(), y, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, period);
    y += line + mm(4);
    const QString axis = interfaceText(QStringLiteral("Grafikon"), QStringLiteral("OsaPoziva"), QStringLiteral("Broj poziva"));
    p.drawText(QRect(page.left(), y, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, axis);
    y += line;

    // The chart drawn anew at a width where the bars keep their look, then
    // scaled onto the page beside its scale.
    const int labels = p.fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + mm(2);
    const QRect area(page.left() + labels, y, page.width() - labels, page.bottom() - y - line - mm(3));
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    // A separate chart keeps printing away from the window's chart and its hover state. Its image
    // comes from fill's final setRedraw(true), which draws at the size set just before.
    CtrChart paper;
    const int paperWidth = 1600;
    // The height follows the page area's aspect, at least 300 px; an area of 2000x1000 dots gives
    // a 1600x800 image.
    paper.resize(paperWidth, std::max(300, int(paperWidth * double(area.height()) / area.width())));
    fill(paper);
    const QImage &image = paper.surface();
    // One scale for both axes keeps the bars' proportions; the image fills the tighter dimension.
    const double scale = std::min(area.width() / double(image.width()), area.height() / double(image.height()));
    const QRect target(area.left(), area.top(), int(image.width() * scale), int(image.height() * scale));
    p.drawImage(target, image);

    // The scale: the value of every band's edge beside the axis.
    const double top = paper.max();
    const double H = image.height();
    // The scale labels end at the image's x = 42, scaled, just left of the axis the chart draws at
    // x = 50.
    const int right = target.left() + int(42 * scale);
    for (int k = 0; k <= 10; ++k) {
        // These are the wall's band edges: the floor at H - 50 and the top 50 px below the image
        // top, where k = 10 shows the chart's max.
        const int at = target.top() + int((H - 50.0 - k * (H - 100.0) / 10.0) * scale);
        p.drawText(QRect(page.left(), at - line / 2, right - page.left(), line), Qt::AlignRight | Qt::AlignVCenter,
                   scaleText(top * k / 10.0));
    }
    p.drawText(QRect(target.left(), target.bottom() + mm(1), target.width(), line), Qt::AlignHCenter | Qt::AlignTop,
               interfaceText(QStringLiteral("Grafikon"), QStringLiteral("OsaLinija"),
                             QStringLiteral("Izlazne linije (udeo u pozivima)")));
    // Whether the painter finished cleanly is the result.
    return p.end();
}

} // namespace velmora
