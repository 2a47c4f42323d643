#include "recordlayout.h"

namespace velmora {

RecordLayout &recordLayout()
{
    static RecordLayout layout;
    return layout;
}

HandlingSwitches &handlingSwitches()
{
    static HandlingSwitches switches;
    return switches;
}

TariffConstants &tariffConstants()
{
    static TariffConstants constants;
    return constants;
}

LayoutFlags &layoutFlags()
{
    static LayoutFlags flags;
    return flags;
}

LayoutEvents &layoutEvents()
{
    static LayoutEvents events;
    return events;
}

QString cutColumns(const QString &line, int first, int last)
{
    if (first < 1 || last < first || first > line.size())
        return QString();
    return line.mid(first - 1, last - first + 1);
}

} // namespace velmora
