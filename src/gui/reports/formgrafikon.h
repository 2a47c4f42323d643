#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QPushButton;

namespace velmora {

class CtrChart;

// The chart of the line-need analysis: one bar per outside line that the
// calls needed, its height the calls that line carried, its caption the
// line's number and share.  A window without frame over the analysis
// window, always whole on the screen; "..." gives it a frame to move and
// size it, and a second "..." stores the place and takes the frame away.
// Bars that would not fit with readable captions are shown as one bar for
// the remaining lines.  The chart can be saved as a PNG picture and
// printed with its title, period, total and scale.
class FormGrafikon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormGrafikon)

public:
    // callsPerLine and percentPerLine: line 1 first.  anchor: the analysis
    // window the chart opens beside (may be null).
    FormGrafikon(const std::vector<int> &callsPerLine, const std::vector<float> &percentPerLine, const QString &datumOd,
                 const QString &datumDo, QWidget *anchor, QWidget *parent = nullptr);

    CtrChart *chart() const { return m_chart; }
    // Writes the chart as a PNG file; false when it cannot be written.
    bool savePng(const QString &file) const;

    // The "..." button: store the place while framed, toggle the frame.
    void toggleFrame();
    bool framed() const { return m_framed; }

    // The printed page: title, period and total, the chart with its scale.
    bool render(QPrinter &printer);
    // The same page as a PDF file; false when it cannot be written.
    bool printPdf(const QString &file);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeWindow(QWidget *anchor);
    // Pulls the window (with its frame) whole onto the screen it stands on.
    void keepOnScreen(QWidget *anchor);
    static QString chartTitle();
    // The bars for a chart of the given width: line by line while their
    // captions can be read, the rest as one bar.
    void fill(CtrChart &chart) const;
    void saveAsAsked();
    void print();

    std::vector<int> m_calls;
    std::vector<float> m_percent;
    QString m_datumOd;
    QString m_datumDo;
    CtrChart *m_chart = nullptr;
    QLabel *m_total = nullptr;
    bool m_framed = false;
};

} // namespace velmora
