#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CtrChart;

// The chart of the line-need analysis: one bar per outside line that the
// calls needed, its height the calls that line carried, its caption the
// line's number and share.  A window without frame beside the analysis
// window; "..." gives it a frame to move and size it, and a second "..."
// stores the place and takes the frame away.  The chart can be saved as a
// PNG picture and printed.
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

private:
    void placeWindow(QWidget *anchor);
    void saveAsAsked();
    void print();

    CtrChart *m_chart = nullptr;
    QLabel *m_total = nullptr;
    bool m_framed = false;
};

} // namespace velmora
