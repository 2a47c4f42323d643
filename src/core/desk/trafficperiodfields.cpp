#include "desk/trafficperiodfields.h"

#include "foundation/settingkeys.h"
#include "records/datereaders.h"
#include "tariff/calendar.h"
#include "tariff/trafficperiods.h"

namespace velmora {

namespace {

FamilyMember member(const TrafficPeriodField &field)
{
    return keys::startup::TrafficPeriod.member(QString::fromLatin1(field.key));
}

} // namespace

const std::array<TrafficPeriodField, TrafficPeriodFieldCount> &trafficPeriodFields()
{
    static const std::array<TrafficPeriodField, TrafficPeriodFieldCount> fields{{
        {"MaskOd1", "od1", 1260, 420},
        {"MaskDo1", "do1", 420, 900},
        {"MaskOd2", "od2", 900, 1020},
        {"MaskDo2", "do2", 1020, 1260},
        {"SubotaOd1", "Subotaod1", 0, 0},
        {"SubotaDo1", "Subotado1", 420, 900},
        {"SubotaOd2", "Subotaod2", 900, 1020},
        {"SubotaDo2", "Subotado2", 1440, 0},
        {"NedeljaOd1", "Nedeljaod1", 0, 420},
        {"NedeljaDo1", "Nedeljado1", 1440, 900},
        {"NedeljaOd2", "Nedeljaod2", 0, 1020},
        {"NedeljaDo2", "Nedeljado2", 0, 1260},
    }};
    return fields;
}

TrafficPeriodTexts readTrafficPeriodTexts()
{
    TrafficPeriodTexts texts;
    for (int i = 0; i < TrafficPeriodFieldCount; ++i) {
        const TrafficPeriodField &f = trafficPeriodFields()[std::size_t(i)];
        FamilyMember key = member(f);
        key.fallback.clear();
        const int hours = key.text().isEmpty() ? f.hoursDefault / 60 : int(key.number()) / 60;
        const int minutes = key.text().isEmpty() ? f.minutesDefault % 60 : int(key.number()) % 60;
        texts[std::size_t(i)] = clockText(hours * 60 + minutes);
    }
    return texts;
}

void storeTrafficPeriodTexts(const TrafficPeriodTexts &texts)
{
    const auto &fields = trafficPeriodFields();
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        const QString &from = texts[i];
        const QString &to = texts[i + 1];
        if (IsClockTime(from) && IsClockTime(to)) {
            member(fields[i]).write(QString::number(clockMinutes(from)));
            member(fields[i + 1]).write(QString::number(clockMinutes(to)));
        } else {
            // A period that cannot be read is cleared, not kept half-valid.
            member(fields[i]).remove();
            member(fields[i + 1]).remove();
        }
    }
    UcitajSaobracaj();
}

} // namespace velmora
