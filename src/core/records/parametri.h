#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace velmora {

class KEAppIni;
namespace db {
class Connection;
}

// What a run of Parametri() did.
struct ParametriResult
{
    bool completed = false;      // every step ran (a fault stops at its step)
    bool tariffMissing = false;  // no tariff row "G1": processing must stop
};

// Loads the record layout of section "Centrala" (model from
// "Startup"/"TelCentrala"), the handling switches and the "G1" tariff
// constants into recordLayout(), handlingSwitches(), tariffConstants(); sets
// LayoutUnset when the layout was never saved and clears LayoutReloadPending
// at the end.  A missing "G1" row is reported and emits
// layoutEvents().stopProcessingTimer(); loading goes on.  Any other fault is
// logged under "Subroutine Parametri" and ends the loading at that step.
// `conn` may be null only in a program without a database (then the
// tariff step is a fault).
ParametriResult Parametri(db::Connection *conn);

// The position fields of the layout editor, in the order of Text1(0..21):
// settings key (section "Centrala") and the editor's default.
struct PositionField
{
    const char *key;
    const char *editorDefault;
};
inline constexpr std::array<PositionField, 22> kPositionFields{{
    {"datum1", "1"},         {"datum2", "8"},
    {"Vreme1", "10"},        {"Vreme2", "16"},
    {"CO1", "24"},           {"CO2", "25"},
    {"Lokal1", "19"},        {"Lokal2", "21"},
    {"Transfer1", "10"},     {"Transfer2", "10"},
    {"Broj1", "27"},         {"Broj2", "41"},
    {"Impuls1", "67"},       {"Impuls2", "71"},
    {"Trajanje1", "65"},     {"Trajanje2", "73"},
    {"Ring1", ""},           {"Ring2", ""},
    {"AccCode1", "1"},       {"AccCode2", "1"},
    {"OznakaPoziva1", "1"},  {"OznakaPoziva2", "1"},
}};

// The eight date pictures of the format list, with the given separator
// ("MM/dd/yy", "dd/MM/yy", "yy/MM/dd", "yy/dd/MM", "dd/MM/yyyy",
// "MM/dd/yyyy", "yyyy/MM/dd", "yyyy/dd/MM" for "/").
QStringList dateFormatList(const QString &separator);
// The separator of a picture: its first character that is none of "MmYyDd".
QString pictureSeparator(const QString &format);

} // namespace velmora
