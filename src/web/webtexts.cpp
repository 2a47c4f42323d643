/*
 * Holds the table of web texts, each a key, an interface message number and its built-in Serbian
 * wording, and loads them into a WebTexts by key.
 */
#include "web/webtexts.h"

#include "core/foundation/logs.h"

namespace velmora::web {

const QList<WebTexts::Entry> &WebTexts::entries()
{
    // Built once on first call. Each key has its own number, running in order from 700 to 760. The
    // texts with placeholders (loginWait, countTotal, pageOf, badParameter, connected,
    // roomStatement) take their values through arg where they are used.
    static const QList<Entry> list{
        {"site", 700, "Velmora — pregled razgovora"},
        {"login", 701, "Prijava"},
        {"name", 702, "Ime"},
        {"password", 703, "Lozinka"},
        {"loginWrong", 704, "Pogrešno ime ili lozinka."},
        {"loginWait", 705, "Previše neuspelih prijava. Pokušajte ponovo za %1 s."},
        {"logout", 706, "Odjava"},
        {"live", 707, "Uživo"},
        {"outgoing", 708, "Odlazni pozivi"},
        {"incoming", 709, "Dolazni pozivi"},
        {"internal", 710, "Interni pozivi"},
        {"summary", 711, "Zbirni izveštaji"},
        {"hotel", 712, "Hotel"},
        {"alarms", 713, "Alarmi"},
        {"from", 714, "Od"},
        {"to", 715, "Do"},
        {"extension", 716, "Lokal"},
        {"line", 717, "Linija"},
        {"room", 718, "Soba"},
        {"account", 719, "Account"},
        {"dialled", 720, "Birani brojevi (prefiksi, zarezom)"},
        {"except", 721, "Osim brojeva (zarezom)"},
        {"time", 722, "Vreme"},
        {"all", 723, "Sve"},
        {"inHours", 724, "U radno vreme"},
        {"outHours", 725, "Van radnog vremena"},
        {"show", 726, "Prikaži"},
        {"countTotal", 727, "Ukupno poziva: %1, iznos: %2"},
        {"date", 728, "Datum"},
        {"number", 729, "Broj"},
        {"duration", 730, "Trajanje"},
        {"price", 731, "Cena"},
        {"pulses", 732, "Impuls"},
        {"charged", 733, "Naplaćeno"},
        {"previous", 734, "Prethodna"},
        {"next", 735, "Sledeća"},
        {"pageOf", 736, "Strana %1 od %2"},
        {"todayCalls", 737, "Današnji pozivi"},
        {"todayTotal", 738, "Danas"},
        {"perLine", 739, "Po linijama"},
        {"perExtension", 740, "Po lokalima"},
        {"link", 741, "Veza sa centralom"},
        {"forbidden", 742, "Nemate pravo na ovu stranu."},
        {"badParameter", 743, "Pogrešan parametar: %1"},
        {"notFound", 744, "Strana ne postoji."},
        {"expired", 745, "Sesija je istekla; prijavite se ponovo."},
        {"missed", 746, "Propušteni pozivi"},
        {"callBack", 747, "Za povratni poziv"},
        {"connected", 748, "Povezana od %1"},
        {"unpaidRooms", 749, "Sobe sa nenaplaćenim razgovorima"},
        {"roomStatement", 750, "Stanje sobe %1"},
        {"month", 751, "Mesec"},
        {"year", 752, "Godina"},
        {"plainHttp", 753, "Prijava je moguća samo preko HTTPS veze."},
        {"calls", 754, "Poziva"},
        {"amount", 755, "Iznos"},
        {"order", 756, "Redosled"},
        {"dbError", 757, "Podaci ne mogu da se pročitaju; razlog je upisan u ErrorLog.txt."},
        {"rule", 758, "Pravilo"},
        {"text", 759, "Opis"},
        {"acknowledged", 760, "Potvrdio"},
    };
    return list;
}

WebTexts WebTexts::load()
{
    WebTexts texts;
    // Each text comes from MessageOr with the entry's number, with the Serbian wording passed as
    // the fallback. Keys are read as Latin-1 and wordings as UTF-8, since the wordings carry
    // letters such as č.
    for (const Entry &e : entries())
        texts.m_texts.insert(QString::fromLatin1(e.key), MessageOr(e.number, QString::fromUtf8(e.serbian)));
    return texts;
}

} // namespace velmora::web
