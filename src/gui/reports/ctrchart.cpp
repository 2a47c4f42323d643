/*
 * Draws the bar chart by rasterising every shaded surface as pairs of gradient triangles into one
 * RGB32 image, then painting the text over it with QPainter. Setters store a property and call
 * changed, which runs Redraw only while redraw is on. Redraw rebuilds the background, the floor,
 * the optional banded wall with ticks, the scale-top label, every bar from left to right and
 * finally the hovered bar's value. paintEvent copies the image and adds the crosshair line. Mouse
 * moves update the crosshair each time but rebuild the image only when hitTest finds a different
 * bar.
 */
#include "gui/reports/ctrchart.h"

#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

// [e]: to the nearest integer, halves to the even neighbour.
int rnd(double e)
{
    return int(std::nearbyint(e));
}

// A mesh corner: a surface position in pixels and the exact colour at that point.
struct Vertex
{
    double x;
    double y;
    QColor c;
};

// One triangle of a gradient mesh: each pixel takes the colours of the
// corners weighted by its barycentric position.
void fillTriangle(QImage &img, const Vertex &a, const Vertex &b, const Vertex &c)
{
    // This is twice the signed area, and its sign follows the winding. Dividing by it below gives
    // correct weights for either winding. Collinear corners are skipped so that division never
    // meets zero.
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(area) < 1e-9)
        return;
    // The bounding box is clipped to the image, so corners off the surface (reflections, the
    // wall's far edge) never index outside a scan line.
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(img.width() - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(img.height() - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    // Pixel centres are tested. The small negative tolerance keeps pixels lying exactly on the
    // shared diagonal of a quad inside at least one of its two triangles, so no unfilled seam
    // appears.
    constexpr double eps = -1e-7;
    for (int y = y0; y <= y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            // wa is corner a's share: the area of (p, b, c) over the whole. At corner a itself wa
            // = 1 and wb = wc = 0.
            const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const double wc = 1.0 - wa - wb;
            if (wa < eps || wb < eps || wc < eps)
                continue;
            // Pixels admitted by the tolerance can have a slightly negative weight, which can push
            // a channel just outside 0-255; hence the clamp below.
            const int r = rnd(wa * a.c.red() + wb * b.c.red() + wc * c.c.red());
            const int g = rnd(wa * a.c.green() + wb * b.c.green() + wc * c.c.green());
            const int bl = rnd(wa * a.c.blue() + wb * b.c.blue() + wc * c.c.blue());
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(bl, 0, 255));
        }
    }
}

// Each triple indexes into v unchecked, so every index must be below v's size.
void fillMesh(QImage &img, const std::vector<Vertex> &v, std::initializer_list<std::array<int, 3>> triangles)
{
    for (const auto &t : triangles)
        fillTriangle(img, v[size_t(t[0])], v[size_t(t[1])], v[size_t(t[2])]);
}

// Points off the image read as white, the colour Redraw fills the surface with first.
QColor pixelAt(const QImage &img, int x, int y)
{
    if (!img.rect().contains(x, y))
        return Qt::white;
    return QColor::fromRgb(img.pixel(x, y));
}

QFont chartFont(double points, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

} // namespace

CtrChart::CtrChart(QWidget *parent)
    : QWidget(parent), m_backColor(fromColorValue(11200511)), m_mainBarColor(fromColorValue(14320712)),
      m_highLight(fromColorValue(255))
{
    setObjectName(QStringLiteral("CtrChart1"));
    // Tracking makes mouseMoveEvent fire without a pressed button, which drives both hover and
    // crosshair. The opaque flag fits because paintEvent covers the widget with the full-size
    // image.
    setMouseTracking(true);
    setMinimumSize(240, 180);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The title label stays top-left. Redraw moves the scale-top label beside the axis, and
    // mouseMoveEvent places and shows the crosshair label.
    m_lblNaziv = new QLabel(this);
    m_lblNaziv->setObjectName(QStringLiteral("Lblnaziv"));
    m_lblNaziv->setTextFormat(Qt::PlainText);
    m_lblNaziv->setFont(chartFont(9, true));
    m_lblNaziv->setStyleSheet(QStringLiteral("color: #004040;"));
    m_lblNaziv->move(8, 6);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setFont(chartFont(9, true));
    m_label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label2->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_crsLabel = new QLabel(this);
    m_crsLabel->setObjectName(QStringLiteral("crsLabel"));
    m_crsLabel->setTextFormat(Qt::PlainText);
    m_crsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8.25);
    m_crsLabel->setFont(small);
    m_crsLabel->hide();
    // The labels lie over the chart; letting mouse events through keeps hover and crosshair
    // working under them.
    for (QLabel *l : {m_lblNaziv, m_label2, m_crsLabel})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor CtrChart::fromColorValue(quint32 value)
{
    // Values of 2^24 and up do not fit a 24-bit colour, so their low byte picks a palette role.
    // Any byte not listed gives Window.
    if (value >= 16777216u) {
        // A system colour: the palette's nearest counterpart.
        const QPalette p = QApplication::palette();
        switch (value & 0xFF) {
        case 5:
            return p.color(QPalette::Base);
        case 8:
            return p.color(QPalette::Text);
        case 15:
            return p.color(QPalette::Button);
        default:
            return p.color(QPalette::Window);
        }
    }
    // The bytes from low to high are red, green, blue. For example, 0x102030 gives red 0x30, green
    // 0x20, blue 0x10.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor CtrChart::Shade(const QColor &c, double k)
{
    // The luminance moves by n thousandths of the way to white (n > 0) or
    // to black (n < 0), hue and saturation kept.
    const double n = (k - 5.0) * 200.0 - 1.0;
    float h = 0;
    float s = 0;
    float l = 0;
    c.getHslF(&h, &s, &l);
    double lum = l;
    if (n > 0)
        lum += (1.0 - lum) * n / 1000.0;
    else
        lum += lum * n / 1000.0;
    QColor out;
    out.setHslF(h, s, float(std::clamp(lum, 0.0, 1.0)));
    return out;
}

void CtrChart::setBackColor(const QColor &c)
{
    m_backColor = c;
    changed();
}

void CtrChart::setMainBarColor(const QColor &c)
{
    m_mainBarColor = c;
    changed();
}

void CtrChart::setHighLight(const QColor &c)
{
    m_highLight = c;
    changed();
}

void CtrChart::setShowBGLine(bool on)
{
    m_showBGLine = on;
    changed();
}

void CtrChart::setSpace(int pixels)
{
    m_space = pixels;
    changed();
}

// Turning redraw back on draws at once, so changes stored while it was off show without another
// setter call.
void CtrChart::setRedraw(bool on)
{
    m_redraw = on;
    if (on)
        Redraw();
}

double CtrChart::max() const
{
    // An explicit top (anything but -1) is used only when positive and finite, else 10. Together
    // with the automatic case, scaleFactor never divides by zero or a negative.
    if (m_max != -1)
        return m_max > 0 && std::isfinite(m_max) ? m_max : 10;
    double top = 0;
    for (int i = 1; i <= valueCount(); ++i)
        top = std::max(top, value(i));
    return top > 0 ? top : 10;
}

void CtrChart::setMax(double value)
{
    m_max = value;
    changed();
}

int CtrChart::valueCount() const
{
    // Until setValueCount is called the chart claims 10 bars with no stored values, and value()
    // reads each of them as 0.
    return m_sized ? int(m_values.size()) : 10;
}

void CtrChart::setValueCount(int n)
{
    n = std::max(n, 0);
    m_sized = true;
    // Existing entries are kept, and new ones start at 0 with empty text; shrinking drops the
    // tail. setValue and setText ignore bars beyond this count, so this call must come first.
    m_values.resize(n, 0.0);
    m_texts.resize(n);
    // Entries beyond the old end take the main bar colour.
    m_colors.resize(n, QColor());
    // A hovered bar past the new count is cleared; bar n itself stays valid because numbering is
    // 1-based.
    if (m_hovered > n)
        m_hovered = 0;
}

double CtrChart::value(int bar) const
{
    // Out-of-range bar numbers read 0, like an unset bar.
    return bar >= 1 && bar <= m_values.size() ? m_values[bar - 1] : 0.0;
}

void CtrChart::setValue(int bar, double value)
{
    // Out-of-range bars are ignored, with no redraw.
    if (bar < 1 || bar > m_values.size())
        return;
    m_values[bar - 1] = value;
    changed();
}

QString CtrChart::text(int bar) const
{
    return bar >= 1 && bar <= m_texts.size() ? m_texts[bar - 1] : QString();
}

void CtrChart::setText(int bar, const QString &text)
{
    if (bar < 1 || bar > m_texts.size())
        return;
    m_texts[bar - 1] = text;
    changed();
}

QColor CtrChart::barColor(int bar) const
{
    // An unset or invalid entry means the main bar colour, so setMainBarColor recolours every such
    // bar at once.
    if (bar < 1 || bar > m_colors.size() || !m_colors[bar - 1].isValid())
        return m_mainBarColor;
    return m_colors[bar - 1];
}

void CtrChart::setBarColor(int bar, const QColor &c)
{
    if (bar < 1 || bar > m_colors.size())
        return;
    m_colors[bar - 1] = c;
    changed();
}

void CtrChart::changed()
{
    if (m_redraw)
        Redraw();
}

QFont CtrChart::captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Thin);
    return font;
}

int CtrChart::readableSlot()
{
    // Two captions a slot apart lie slot / sqrt(2) apart across the slant.
    const QFontMetrics metrics(captionFont());
    // For example, a 16 px line height gives ceil(22.63) + 1 = 24 px per slot.
    return int(std::ceil(metrics.height() * std::sqrt(2.0))) + 1;
}

int CtrChart::readableBarCount(int width)
{
    // This is the same 125 px that slotWidth reserves. At least one bar is reported: with 24 px
    // slots, a 600 px chart fits int(475 / 24) = 19 bars.
    return std::max(1, int((width - 125.0) / readableSlot()));
}

double CtrChart::slotWidth() const
{
    const int n = valueCount();
    // Width 625 with 10 bars gives 50 px slots. A very narrow widget gives slots too small for the
    // space, and drawBar then skips those bars.
    return n > 0 ? (width() - 125.0) / n : 0.0;
}

double CtrChart::scaleFactor() const
{
    // Pixels per value unit over the height less 100 px. Height 300 with top 50 gives 4 px per
    // unit.
    return (height() - 100.0) / max();
}

int CtrChart::hitTest(QPoint p) const
{
    const int H = height();
    // Left of the first bar and above the floor line nothing can be hit, so the loop is skipped.
    if (p.x() < 60 && p.y() <= H - 50)
        return 0;
    const double s = slotWidth();
    const double f = scaleFactor();
    // Later bars are tested first. They are drawn later and cover the previous bar's 20 px side,
    // so the visible bar wins.
    for (int i = valueCount(); i >= 1; --i) {
        const int left = rnd(60 + (i - 1) * s);
        // The box spans the front face plus the 20 px depth, and its top (m) lies 20 px above the
        // front's top to take in the slanted top.
        const int right = rnd(left + s + 20 - m_space);
        const int g = rnd(H - 50.0);
        const int m = g - rnd(f * value(i)) - 20;
        if (!(left < p.x() && p.x() < right && m < p.y() && p.y() < g))
            continue;
        // The two empty corners of the slanted outline.
        if (std::abs(p.x() - left) + std::abs(p.y() - m) < 20)
            continue;
        if (std::abs(p.x() - right) + std::abs(p.y() - g) < 20)
            continue;
        return i;
    }
    return 0;
}

double CtrChart::scaleValueAt(int y) const
{
    return rnd(-(y - height() + 50.0) * max() / (height() - 100.0));
}

bool CtrChart::crosshairShownAt(QPoint p) const
{
    const double v = scaleValueAt(p.y());
    // The crosshair shows only between the floor and the scale top, and at least 50 px in from
    // either side.
    return !(v < 0 || v > max() || p.x() < 50 || p.x() > width() - 50);
}

void CtrChart::Redraw()
{
    if (!m_redraw)
        return;
    // A zero-sized widget still gets a 1x1 image, so the painters always have a valid device.
    const int W = std::max(width(), 1);
    const int H = std::max(height(), 1);
    // Every full rebuild counts, including those caused by hover changes.
    ++m_redraws;
    m_surface = QImage(W, H, QImage::Format_RGB32);
    m_surface.fill(Qt::white);
    const QColor bc = m_backColor;

    // Background.
    fillMesh(m_surface,
             {{0, 0, Shade(bc, 8)},
              {double(W), 0, Shade(bc, 7)},
              {0, double(H), Shade(bc, 6)},
              {double(W), double(H), Shade(bc, 5)}},
             {{0, 1, 2}, {1, 2, 3}});
    // Floor.
    const QColor floorColour = fromColorValue(15005439);
    // The floor's two diagonal corners take the floor colour and the other two white, split along
    // the diagonal between corners 1 and 2.
    fillMesh(m_surface,
             {{70, H - 70.0, floorColour},
              {5, H - 5.0, Qt::white},
              {W - 5.0, H - 70.0, Qt::white},
              {W - 70.0, H - 5.0, floorColour}},
             {{0, 1, 2}, {1, 2, 3}});

    QPainter p(&m_surface);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor lineColour = Qt::black;
    // The wall is ten bands of alternating shade, each a tenth of the plot height. Each band
    // slants 30 px up and right from the axis, with ticks at each tenth of the band.
    if (m_showBGLine) {
        lineColour = fromColorValue(9878228);
        const double a = (H - 100.0) / 10.0;
        for (int i = 0; i <= 9; ++i) {
            const double yb = H - 50.0 - i * a;
            const QColor b = Shade(bc, i % 2 == 0 ? 4.8 : 5.8);
            // fillMesh writes pixels straight into the image, so the painter is ended around it
            // and begun again for the ticks.
            p.end();
            fillMesh(m_surface,
                     {{50, yb, Shade(b, 7.5)},
                      {50, yb - a, Shade(b, 8)},
                      {80, yb - a - 30, Shade(b, 5.2)},
                      {80, yb - 30, Shade(b, 4.8)},
                      {W - 30.0, yb - a - 30, Shade(b, 5.5)},
                      {W - 30.0, yb - 30, Shade(b, 6)}},
                     {{0, 1, 2}, {0, 2, 3}, {2, 3, 4}, {3, 4, 5}});
            p.begin(&m_surface);
            // begin resets the painter's state, so the pen is set again for every band.
            p.setPen(lineColour);
            for (int k = 1; k <= 10; ++k) {
                const int y = rnd(yb - k * a / 10.0);
                // k = 10 (the band's top edge) gets a 5 px tick, k = 5 a 3 px one and the rest 2
                // px, all ending at the axis at x = 50.
                const int x = k % 10 == 0 ? 45 : (k % 5 == 0 ? 47 : 48);
                p.drawLine(x, y, 50, y);
            }
        }
        p.setPen(lineColour);
        p.drawLine(50, H - 50, 50, 50);
    }
    p.end();

    m_lblNaziv->setText(m_title);
    m_lblNaziv->adjustSize();
    // The scale top is right-aligned against x = 44 and centred on y = 50, the height the top band
    // ends at. The clamps keep the label inside the widget.
    m_label2->setText(QString::number(max()));
    m_label2->adjustSize();
    m_label2->move(std::max(0, 44 - m_label2->width()), std::max(0, 50 - m_label2->height() / 2));

    const double s = slotWidth();
    const double f = scaleFactor();
    for (int i = 1; i <= valueCount(); ++i)
        drawBar(i, s, f);
    if (m_hovered > 0)
        drawHoveredValue(s);
    update();
}

void CtrChart::drawBar(int bar, double s, double f)
{
    const int H = m_surface.height();
    // Positions are rounded first so the faces share whole-pixel edges; h is the bar height in
    // pixels.
    const double y0 = rnd(H - 50.0);
    const double x = rnd(60 + (bar - 1) * s);
    const double w = rnd(s - m_space);
    const double h = rnd(f * value(bar));
    // A slot no wider than the space leaves no bar and no caption.
    if (w <= 0)
        return;
    // The hovered bar takes the highlight colour instead of its own.
    const QColor c = bar == m_hovered ? m_highLight : barColor(bar);

    // Front, right side and top.
    fillMesh(m_surface,
             {{x, y0, Shade(c, 3)}, {x + w, y0, Shade(c, 4)}, {x, y0 - h, Shade(c, 7)}, {x + w, y0 - h, Shade(c, 8)}},
             {{0, 1, 2}, {1, 2, 3}});
    fillMesh(m_surface,
             {{x + w, y0, Shade(c, 6)},
              {x + w + 20, y0 - 20, Shade(c, 5)},
              {x + w, y0 - h, Shade(c, 8)},
              {x + w + 20, y0 - h - 20, Shade(c, 7)}},
             {{0, 1, 2}, {1, 2, 3}});
    fillMesh(m_surface,
             {{x, y0 - h, Shade(c, 7)},
              {x + w, y0 - h, Shade(c, 9)},
              {x + 20, y0 - h - 20, Shade(c, 4)},
              {x + w + 20, y0 - h - 20, Shade(c, 6)}},
             {{0, 1, 2}, {1, 2, 3}});

    // Reflection on the floor, fading into what is already there.
    const double r = std::min(h, 35.0);
    const QColor pc = Shade(c, 8);
    fillMesh(m_surface,
             {{x, y0, Shade(pc, 5)},
              {x + w, y0, Shade(pc, 6)},
              {x, y0 + r, pixelAt(m_surface, int(x), int(y0 + r))},
              {x + w, y0 + r, pixelAt(m_surface, int(x + w), int(y0 + r))}},
             {{0, 1, 2}, {1, 2, 3}});
    fillMesh(m_surface,
             {{x + w, y0, Shade(pc, 7)},
              {x + w + 20, y0 - 20, Shade(pc, 8)},
              {x + w, y0 + r, pixelAt(m_surface, int(x + w), int(y0 + r))},
              {x + w + 20, y0 + r - 20, pixelAt(m_surface, int(x + w + 20), int(y0 + r - 20))}},
             {{0, 1, 2}, {1, 2, 3}});

    // Caption rising at 45 degrees towards the bar.
    const QString caption = text(bar);
    if (caption.isEmpty())
        return;
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(captionFont());
    p.setPen(Shade(c, 3.5));
    // Starting its own width left of the bar's middle and as far below the
    // floor line, it rises across the floor towards the bar.
    const double t = p.fontMetrics().horizontalAdvance(caption);
    // A 40 px caption on a bar centred at x = 200 with H = 300 starts at (160, 280). Rotated by
    // -45 degrees, its end lands near (188, 252), just under the floor line at 250.
    p.translate(rnd(x + w / 2 - t), rnd(H - 60 + t));
    p.rotate(-45);
    p.drawText(0, 0, caption);
}

void CtrChart::drawHoveredValue(double s)
{
    const int b = m_hovered;
    const int H = m_surface.height();
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    const QString shown = QString::number(value(b));
    // Even bars are measured with ten times the value, as the label did.
    const QString measured = b % 2 == 0 ? QString::number(value(b) * 10) : shown;
    // The measured width, not the shown text, decides the centring below.
    const int lw = p.fontMetrics().horizontalAdvance(measured);
    const int lh = p.fontMetrics().height();
    const int sw = rnd(s);
    const double hb = (H - 100.0) / max() * value(b);
    // The text is centred on a span of sw starting 11 px right of the bar's slot origin, then
    // shifted left by half the space.
    const int x = rnd(71 + (b - 1) * sw - (lw - sw) / 2.0 - m_space / 2.0);
    // The text's top sits one line height above the bar's top, 9 px above the floor offset, so it
    // clears the bar.
    const int y = rnd(H - 59 - hb - lh);
    // The white copy, one pixel down and right of the coloured text, gives it a light edge against
    // the bar and wall.
    p.setPen(Qt::white);
    p.drawText(QRect(x, y, lw + 4, lh), Qt::AlignLeft | Qt::AlignTop, shown);
    p.setPen(barColor(b));
    p.drawText(QRect(x - 1, y - 1, lw + 4, lh), Qt::AlignLeft | Qt::AlignTop, shown);
}

void CtrChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A size mismatch means the image was not rebuilt for the current size (first show, or resized
    // while redraw was off). If redraw is still off, the old image is drawn as it is.
    if (m_surface.size() != size())
        Redraw();
    p.drawImage(0, 0, m_surface);
    // The crosshair is painted over the image on each paint, not into it, so moving it never needs
    // a full rebuild.
    if (m_crossY >= 0) {
        QPen pen(QColor(128, 0, 0));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(45, m_crossY, width(), m_crossY);
    }
}

void CtrChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Redraw();
}

void CtrChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (crosshairShownAt(pos)) {
        m_crossY = pos.y();
        m_crsLabel->setText(QString::number(scaleValueAt(pos.y())));
        m_crsLabel->adjustSize();
        // The label ends at x = 40, left of the axis, and is centred on the crosshair's height.
        m_crsLabel->move(40 - m_crsLabel->width(), pos.y() - m_crsLabel->height() / 2);
        m_crsLabel->show();
    } else {
        m_crossY = -1;
        m_crsLabel->hide();
    }
    update();

    // The highlight and the hovered value are baked into the image, so Redraw runs only when the
    // bar under the mouse changes.
    const int b = hitTest(pos);
    if (b == m_hovered)
        return;
    m_hovered = b;
    Redraw();
}

void CtrChart::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Leaving clears only the crosshair; the hovered bar stays highlighted until the next mouse
    // move over the chart.
    m_crossY = -1;
    m_crsLabel->hide();
    update();
}

} // namespace velmora
