#pragma once

#include "core/foundation/settingkeys.h"

#include <QString>
#include <QStringList>

#include <array>

namespace velmora {

class KEAppIni;
class RecordLayoutState;
namespace db {
class Connection;
}

// What a run of Parametri() did.
struct ParametriResult
{
    bool completed = false;     // every step ran (a fault stops at its step)
    bool tariffMissing = false; // no tariff row "G1": processing must stop
};

// Loads the record layout of section "Centrala" (model from
// "Startup"/"TelCentrala"), the handling switches and the "G1" tariff
// constants into `state`; sets LayoutUnset when the layout was never saved
// and clears LayoutReloadPending at the end.  A missing "G1" row is reported
// and emits state.stopProcessingTimer(); loading goes on.  Any other fault
// is logged under "Subroutine Parametri" and ends the loading at that step.
// `conn` may be null only in a program without a database (then the
// tariff step is a fault).
ParametriResult Parametri(db::Connection *conn, RecordLayoutState &state);

// The position fields of the layout editor, in the order of Text1(0..21):
// the settings key and the default the editor shows for a missing key,
// which differs from the loader's for some columns.
struct PositionField
{
    const SettingKey *key;
    const char *editorDefault;
};
inline constexpr std::array<PositionField, 22> kPositionFields{{
    {&keys::centrala::Datum1, "1"},        {&keys::centrala::Datum2, "8"},   {&keys::centrala::Vreme1, "10"},
    {&keys::centrala::Vreme2, "16"},       {&keys::centrala::CO1, "24"},     {&keys::centrala::CO2, "25"},
    {&keys::centrala::Lokal1, "19"},       {&keys::centrala::Lokal2, "21"},  {&keys::centrala::Transfer1, "10"},
    {&keys::centrala::Transfer2, "10"},    {&keys::centrala::Broj1, "27"},   {&keys::centrala::Broj2, "41"},
    {&keys::centrala::Impuls1, "67"},      {&keys::centrala::Impuls2, "71"}, {&keys::centrala::Trajanje1, "65"},
    {&keys::centrala::Trajanje2, "73"},    {&keys::centrala::Ring1, ""},     {&keys::centrala::Ring2, ""},
    {&keys::centrala::AccCode1, "1"},      {&keys::centrala::AccCode2, "1"}, {&keys::centrala::OznakaPoziva1, "1"},
    {&keys::centrala::OznakaPoziva2, "1"},
}};

// The eight date pictures of the format list, with the given separator
// ("MM/dd/yy", "dd/MM/yy", "yy/MM/dd", "yy/dd/MM", "dd/MM/yyyy",
// "MM/dd/yyyy", "yyyy/MM/dd", "yyyy/dd/MM" for "/").
QStringList dateFormatList(const QString &separator);
// The separator of a picture: its first character that is none of "MmYyDd".
QString pictureSeparator(const QString &format);

} // namespace velmora
