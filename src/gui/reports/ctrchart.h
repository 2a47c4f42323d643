#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace velmora {

// The bar chart: shaded three-dimensional bars over a banded back wall with
// a scale, the bar under the mouse in the highlight colour with its value
// above it, and a crosshair that reads the scale at the mouse's height.
// The whole chart is drawn into one image on every redraw; while Redraw is
// off, property changes only store.  Bars are numbered 1 to ValueCount.
class CtrChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CtrChart)

public:
    explicit CtrChart(QWidget *parent = nullptr);

    // A colour in the stored form: red in the low byte, then green, blue.
    static QColor fromColorValue(quint32 value);
    // The luminance step of the shading: k above 5 lighter, below darker.
    static QColor Shade(const QColor &c, double k);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    QColor mainBarColor() const { return m_mainBarColor; }
    void setMainBarColor(const QColor &c);
    QColor highLight() const { return m_highLight; }
    void setHighLight(const QColor &c);
    bool showBGLine() const { return m_showBGLine; }
    void setShowBGLine(bool on);
    int space() const { return m_space; }
    void setSpace(int pixels);
    bool redrawOn() const { return m_redraw; }
    void setRedraw(bool on);
    // The scale top; setMax(-1) makes it automatic.
    double max() const;
    void setMax(double value);
    void setNazivArtikla(const QString &title) { m_title = title; }

    int valueCount() const;
    void setValueCount(int n);
    double value(int bar) const;
    void setValue(int bar, double value);
    QString text(int bar) const;
    void setText(int bar, const QString &text);
    // An invalid colour stands for the main bar colour.
    QColor barColor(int bar) const;
    void setBarColor(int bar, const QColor &c);

    // The narrowest slot whose caption, rising at 45 degrees, stays clear of
    // its neighbour's: the caption font's line height across the slant.
    static int readableSlot();
    // How many bars a chart of this width shows with readable captions.
    static int readableBarCount(int width);
    // The caption font of the bars.
    static QFont captionFont();

    // The bar under a point of the surface, 0 for none.
    int hitTest(QPoint p) const;
    int hoveredBar() const { return m_hovered; }
    // The value the scale reads at a height, and whether the crosshair
    // shows at a point.
    double scaleValueAt(int y) const;
    bool crosshairShownAt(QPoint p) const;
    // The chart as last drawn.
    const QImage &surface() const { return m_surface; }
    // How many times the chart was drawn (the mouse redraws only when the
    // bar under it changes).
    int redrawCount() const { return m_redraws; }
    void Redraw();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void changed();
    double slotWidth() const;
    double scaleFactor() const;
    void drawBar(int bar, double s, double f);
    void drawHoveredValue(double s);

    QColor m_backColor;
    QColor m_mainBarColor;
    QColor m_highLight;
    bool m_showBGLine = true;
    int m_space = 8;
    bool m_redraw = true;
    double m_max = -1;
    QString m_title;
    bool m_sized = false;
    QList<double> m_values;
    QList<QString> m_texts;
    QList<QColor> m_colors;
    int m_hovered = 0;
    int m_crossY = -1;
    int m_redraws = 0;
    QImage m_surface;
    QLabel *m_lblNaziv = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_crsLabel = nullptr;
};

} // namespace velmora
