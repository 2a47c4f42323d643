#include "reports/formgrafikon.h"

#include "foundation/errors.h"
#include "foundation/settingkeys.h"
#include "reports/ctrchart.h"

#include <QDir>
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

int pixels(const QString &twips, int fallback)
{
    bool ok = false;
    const double v = twips.trimmed().toDouble(&ok);
    return ok ? int(std::lround(v / TwipsPerPixel)) : fallback;
}

const Qt::WindowFlags Frameless = Qt::Tool | Qt::FramelessWindowHint;
const Qt::WindowFlags Framed = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint;

} // namespace

FormGrafikon::FormGrafikon(const std::vector<int> &callsPerLine, const std::vector<float> &percentPerLine,
                           const QString &datumOd, const QString &datumDo, QWidget *anchor, QWidget *parent)
    : QWidget(parent, Frameless)
{
    setObjectName(QStringLiteral("FormGrafikon"));
    setWindowTitle(QStringLiteral("Postavite formu na željenu poziciju"));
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

    // Fill: one redraw at the end.
    const int n = int(callsPerLine.size());
    int largest = 0;
    for (int v : callsPerLine)
        largest = std::max(largest, v);
    m_chart->setRedraw(false);
    m_chart->setMax(largest > 0 ? largest : -1);
    m_chart->setNazivArtikla(QStringLiteral("Potreban broj izlaznih linija, da bi se prihvatili odabrani razgovori"));
    m_chart->setValueCount(n);
    for (int i = 1; i <= n; ++i) {
        const float share = size_t(i - 1) < percentPerLine.size() ? percentPerLine[size_t(i - 1)] : 0.0f;
        m_chart->setValue(i, callsPerLine[size_t(i - 1)]);
        m_chart->setText(i, QStringLiteral("(%1) %2%").arg(i).arg(std::lround(share)));
        m_chart->setBarColor(i, CtrChart::fromColorValue(14320712));
    }
    m_chart->setRedraw(true);
    m_total->setText(QString::number(std::accumulate(callsPerLine.begin(), callsPerLine.end(), qint64(0))));

    placeWindow(anchor);
}

void FormGrafikon::placeWindow(QWidget *anchor)
{
    const int w = std::max(pixels(keys::chart::FormWidth.text(), 467), 320);
    const int h = std::max(pixels(keys::chart::FormHeight.text(), 267), 220);
    const QRect anchorFrame = anchor ? anchor->frameGeometry() : QRect();
    const int top = keys::chart::FormTop.isMissing() ? anchorFrame.top() : pixels(keys::chart::FormTop.text(), 0);
    const int left = keys::chart::FormLeft.isMissing() ? anchorFrame.left() + anchorFrame.width()
                                                       : pixels(keys::chart::FormLeft.text(), 0);
    QRect r(left, top, w, h);
    QScreen *screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Pulled back to end at the screen's bottom and right edges.
        if (r.bottom() > area.bottom())
            r.moveBottom(area.bottom());
        if (r.right() > area.right())
            r.moveRight(area.right());
    }
    setGeometry(r);
}

void FormGrafikon::toggleFrame()
{
    const QRect g = geometry();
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
        if (p.key.textOr(QString::fromLatin1(p.otherDefault)) != now && !p.key.write(now))
            ReportError(objectName(), QStringLiteral("Command1_Click"), 75, QStringLiteral("Path/File access error"));
    }
    m_framed = !m_framed;
    setWindowFlags(m_framed ? Framed : Frameless);
    setGeometry(g);
    show();
}

bool FormGrafikon::savePng(const QString &file) const
{
    return m_chart->surface().save(file, "PNG");
}

void FormGrafikon::saveAsAsked()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Sačuvaj grafikon"),
                                                      QDir::home().filePath(QStringLiteral("Grafikon.png")),
                                                      QStringLiteral("PNG (*.png)"));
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
    QPainter p(&printer);
    const QImage &image = m_chart->surface();
    const QRect page = p.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    p.setWindow(image.rect());
    p.drawImage(0, 0, image);
}

} // namespace velmora
