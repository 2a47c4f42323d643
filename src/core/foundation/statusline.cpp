/*
 * Builds the main window's status line on each refresh. Both counters advance, then a pending hold
 * is spent, or the text alternates: the banner followed by as many spaces as the tick on odd
 * ticks, and the input text preceded by them on even ticks.
 */
#include "core/foundation/statusline.h"

namespace velmora {

void StatusLine::refresh(const InputDescription &input)
{
    // The tick runs 0 to 100 and the second 0 to 95 before wrapping, and both keep moving during a
    // hold.
    m_tick = m_tick >= TickWrap ? 0 : m_tick + 1;
    m_second = m_second + 1 >= SecondWrap ? 0 : m_second + 1;

    if (m_hold > 0) {
        --m_hold;
        return;
    }
    if (m_tick % 2 == 1) {
        m_text = m_banner + QString(m_tick, u' ');
        m_struck = false;
    } else {
        m_text = inputStatusText(input, m_tick);
        m_struck = inputStruckThrough(input);
    }
}

void StatusLine::setColour(StatusColour colour)
{
    if (colour != StatusColour::Unchanged)
        m_colour = colour;
}

QString StatusLine::idleCabinText(const QString &organisationName) const
{
    return organisationName + QString(m_second, u' ');
}

QString inputStatusText(const InputDescription &input, int tick)
{
    const QString blanks(qMax(tick, 0), u' ');
    if (input.network)
        return blanks + QStringLiteral("RemoteHost ") + input.remoteHost + u':' + QString::number(input.remotePort);
    return blanks + QStringLiteral("Com") + input.comPort + u' ' + input.portSettings;
}

bool inputStruckThrough(const InputDescription &input)
{
    return input.network ? !input.connected : !input.portOpen;
}

} // namespace velmora
