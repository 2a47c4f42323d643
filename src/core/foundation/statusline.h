#pragma once

#include <QString>

namespace velmora {

// Colour of the main window's status line text, as the record pipeline
// chooses it per call type.  Unchanged keeps whatever was shown before.
enum class StatusColour { Unchanged, WindowText, Blue, DarkRed, DarkGreen };

// What the status line says about the record input on its "input" ticks.
struct InputDescription
{
    bool network = false;
    QString remoteHost;
    int remotePort = 0;
    bool connected = false;
    QString comPort;
    QString portSettings;
    bool portOpen = false;
};

// The status line of the main window: a banner and the record input shown on
// alternate refreshes, the last record held for a while after the pipeline
// has emptied the buffer.  The window only paints what this object says.
class StatusLine final
{
public:
    static constexpr int HoldTicks = 15;
    static constexpr int TickWrap = 100;
    static constexpr int SecondWrap = 96;

    void setBanner(const QString &banner) { m_banner = banner; }
    QString banner() const { return m_banner; }

    // One status refresh: advances both counters, then either counts the
    // hold down or shows the banner (odd ticks) or the input (even ticks).
    void refresh(const InputDescription &input);

    // The pipeline's view of the last record.
    void showText(const QString &text) { m_text = text; }
    void setStruckThrough(bool struck) { m_struck = struck; }
    void setColour(StatusColour colour);
    // The count of call records, shown as the line's tool tip.
    void setRecordCount(int count) { m_toolTip = count > 0 ? QString::number(count) : QString(); }
    void setToolTip(const QString &toolTip) { m_toolTip = toolTip; }
    // Keeps the current text for the next `ticks` refreshes.
    void hold(int ticks = HoldTicks) { m_hold = ticks; }

    QString text() const { return m_text; }
    bool struckThrough() const { return m_struck; }
    StatusColour colour() const { return m_colour; }
    QString toolTip() const { return m_toolTip; }
    int holdCount() const { return m_hold; }
    int tick() const { return m_tick; }
    int second() const { return m_second; }

    // Text of a cabin row that has no call yet: the organisation name
    // drifting right with the second counter.
    QString idleCabinText(const QString &organisationName) const;

private:
    QString m_banner;
    QString m_text;
    bool m_struck = false;
    StatusColour m_colour = StatusColour::WindowText;
    QString m_toolTip;
    int m_hold = 0;
    int m_tick = 0;
    int m_second = 0;
};

// The input text of an even tick, with its strike-through.
QString inputStatusText(const InputDescription &input, int tick);
bool inputStruckThrough(const InputDescription &input);

} // namespace velmora
