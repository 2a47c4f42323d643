/*
 * Guesses where a sample record line keeps its fields: it splits the line into items, slides the
 * date patterns stored in the wizard settings over it and keeps readings that are real dates no
 * later than this year, then finds the time, duration, dialled number, extension and line columns
 * by their wildcard patterns. PretpostaviParametre runs these steps in that order and stops after
 * the split when the sample is too long or a layout is already saved. The prompt helpers turn the
 * date candidates into a numbered question and read the answer back, and
 * writeDefaultLayoutSettings seeds the patterns the search reads.
 */
#include "layoutproposal.h"

#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"
#include "datereaders.h"
#include "recordlayout.h"
#include "wildcard.h"

namespace velmora {

namespace {

constexpr int kMaxItems = 11;
constexpr int kMaxCandidates = 10;
constexpr int kMaxSampleColumns = 250;

// Columns are 1-based; runs of separators collapse, and item 0 starts at column 1 even when that
// is a separator. Worked: "ab  cd" split at a space gives {1,2,"ab"} and {5,6,"cd"}. Items past
// the eleventh are dropped.
QList<ProposalItem> splitItems(const QString &sample, QChar separator)
{
    QList<ProposalItem> items;
    if (sample.isEmpty())
        return items;
    int start = 1; // item 0 begins with the first character whatever it is
    auto close = [&](int end) {
        if (items.size() < kMaxItems)
            items.append({start, end, sample.mid(start - 1, end - start + 1)});
    };
    for (int col = 2; col <= sample.size(); ++col) {
        if (sample[col - 1] != separator) {
            if (start == 0)
                start = col;
        } else if (start != 0) {
            close(col - 1);
            start = 0;
        }
    }
    if (start != 0)
        close(int(sample.size()));
    return items;
}

// An empty pattern stays empty, so matchesAt rejects it and that field is not searched.
QString wrap(const QString &pattern, const QString &separator)
{
    return pattern.isEmpty() ? pattern : separator + pattern + separator;
}

bool matchesAt(const QString &sample, int column, const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    return wildcardMatch(sample.mid(column - 1, patternWidth(pattern)), pattern);
}

// A date text that a picture reads as a real date not later than this year.
std::optional<QDate> believableDate(const QString &text, const QString &format, const QString &separator,
                                    const QDate &today)
{
    // Text and picture must have equal length, and the text must hold the separator.
    if (text.size() != format.size() || !text.contains(separator))
        return std::nullopt;
    // Each part is the run of its letter's first occurrence in the picture; a missing letter gives
    // an empty part, which isDigitsOnly rejects.
    const auto part = [&](QChar letter) {
        const qsizetype s = format.indexOf(letter);
        qsizetype e = s;
        while (e >= 0 && e < format.size() && format[e] == letter)
            ++e;
        return s < 0 ? QString() : text.mid(s, e - s);
    };
    const QString y = part(u'y'), m = part(u'M'), d = part(u'd');
    if (!isDigitsOnly(y) || !isDigitsOnly(m) || !isDigitsOnly(d))
        return std::nullopt;
    const int year = y.toInt();
    // A two-digit year may not exceed today's last two digits; a longer one must lie in 1900 to
    // this year. Month and day may still lie after today.
    if (y.size() <= 2 ? year > today.year() % 100 : (year < 1900 || year > today.year()))
        return std::nullopt;
    const int month = m.toInt(), day = d.toInt();
    const QDate date = dateSerial(year, month, day, int(y.size()));
    // Rollover is refused: day 31 of month 2 comes back from dateSerial in March and fails the
    // month check.
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}

void searchDates(const QString &sample, const QStringList &formats, const QString &currentSeparator, const QDate &today,
                 LayoutProposal &p)
{
    // Up to ten stored pattern/separator pairs, empty ones skipped. Each window matching a pattern
    // is tried against every format with the current separator swapped for the pair's, and the
    // whole search stops at ten candidates.
    for (int n = 1; n <= 10; ++n) {
        const QString pattern = keys::wizard::DatePattern.member(QString::number(n)).text();
        if (pattern.isEmpty())
            continue;
        const QString sep = keys::wizard::DateSeparator.member(QString::number(n)).text();
        const int width = patternWidth(pattern);
        for (int k = 1; k + width - 1 <= sample.size(); ++k) {
            const QString text = sample.mid(k - 1, width);
            if (!wildcardMatch(text, pattern))
                continue;
            for (QString format : formats) {
                if (!currentSeparator.isEmpty())
                    format.replace(currentSeparator, sep);
                const auto date = believableDate(text, format, sep, today);
                if (!date)
                    continue;
                p.dateCandidates.append({k, k + width - 1, format, sep, text, *date, date->daysTo(today)});
                if (p.dateCandidates.size() >= kMaxCandidates)
                    return;
            }
        }
    }
}

// Returns the 1-based candidate with the smallest non-negative age, the first on ties; when all
// lie in the future the first is offered, and 0 when there are none.
int proposeCandidate(const QList<DateCandidate> &candidates)
{
    int best = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        const qint64 age = candidates[i].ageDays;
        if (age >= 0 && (best == 0 || age < candidates[best - 1].ageDays))
            best = i + 1;
    }
    return best == 0 && !candidates.isEmpty() ? 1 : best;
}

void matchPositions(const QString &sample, const QString &separator, LayoutProposal &p)
{
    // Time, extension and line patterns are wrapped in the item separator so they match a whole
    // item; duration and number are not.
    const QString vreme = wrap(keys::wizard::Time.text(), separator);
    QString vremeAmPm = wrap(keys::wizard::TimeAmPm.text(), separator);
    if (vremeAmPm.isEmpty())
        vremeAmPm = vreme;
    const QString trajanje = keys::wizard::Duration.text();
    QString broj = keys::wizard::Dialled.text();
    const QString lokal = wrap(keys::wizard::Extension.text(), separator);
    const QString co = wrap(keys::wizard::Line.text(), separator);
    const QString marker = keys::startup::IncomingCallsMarker.text();

    // Column span inside the wrapping separators: "[ 0-9]###" wrapped in spaces is 6 wide, so a
    // match at k = 10 gives 11..14.
    const auto inner = [](int k, const QString &pattern) { return ColumnSpan{k + 1, k + patternWidth(pattern) - 2}; };
    // Every field is tried only up to the last start at which the line pattern fits.
    const int lastStart = int(sample.size()) - patternWidth(co);
    for (int k = 1; k <= lastStart; ++k) {
        if (matchesAt(sample, k, trajanje))
            p.Trajanje = ColumnSpan{k, k + patternWidth(trajanje) - 1};
        // The number is taken at its first match, with or without the incoming marker in front,
        // and then cleared; the other fields keep their last match.
        if (!broj.isEmpty() && (matchesAt(sample, k, marker + broj) || matchesAt(sample, k, broj))) {
            // Otherwise last is the 1-based column of the first space at or after column k.
            const qsizetype space = sample.indexOf(u' ', k - 1);
            // A number running to the end of the line ends at its last column.
            p.Broj = ColumnSpan{k, space < 0 ? int(sample.size()) : int(space) + 1};
            broj.clear();
        }
        if (matchesAt(sample, k, lokal))
            p.Lokal = inner(k, lokal);
        if (matchesAt(sample, k, co))
            p.CO = inner(k, co);
        if (matchesAt(sample, k, vreme))
            p.Vreme = inner(k, vreme);
        // The AM/PM time is tested after the plain one and wins where both match; without its own
        // pattern it repeats the plain one.
        if (matchesAt(sample, k, vremeAmPm))
            p.Vreme = inner(k, vremeAmPm);
    }
}

} // namespace

// A "[...]" list counts as one character; an unclosed "[" counts as one and scanning goes on.
// Worked: "##:##[AP]M" is 7 wide.
int patternWidth(const QString &pattern)
{
    int width = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close > 0)
                i = close;
        }
        ++width;
    }
    return width;
}

LayoutProposal PretpostaviParametre(const QString &sample, const QStringList &dateFormats,
                                    const QString &currentSeparator, const QDate &today)
{
    LayoutProposal p;
    const QString separator = keys::centrala::DataSeparator.text();
    // Items are split at the first character of the data separator setting, or at a space when it
    // is empty.
    const QChar sepChar = separator.isEmpty() ? QChar(u' ') : separator.front();
    p.items = splitItems(sample, sepChar);
    // Items are returned even when stopped, so the dialog can still show them.
    if (sample.size() > kMaxSampleColumns || !keys::centrala::Datum1.isMissing()) {
        p.stopped = true;
        return p;
    }
    searchDates(sample, dateFormats, currentSeparator, today, p);
    p.proposedCandidate = proposeCandidate(p.dateCandidates);
    matchPositions(sample, QString(sepChar), p);
    return p;
}

QString dateChoiceTitle(const QDate &today)
{
    return QStringLiteral("Datum Format ") + today.toString(QStringLiteral("dd MMM yyyy"));
}

QString dateChoicePrompt(const LayoutProposal &proposal)
{
    QString lines;
    for (int i = 0; i < proposal.dateCandidates.size(); ++i) {
        const DateCandidate &c = proposal.dateCandidates[i];
        lines += QStringLiteral("\r\n") + QString::number(i + 1) + u' ' + c.format + u'\t' + QStringLiteral("...") +
                 c.text + QStringLiteral("...    ( ") + c.date.toString(QStringLiteral("dd MMM yyyy")) + u')';
    }
    return QStringLiteral("U stringu dobijenom od telefonske centrale pronadjeno je više pozicija i/ili formata "
                          "datuma koji zadovoljavaju  kriterijume ispravnosti") +
           QStringLiteral("\r\n\r\n") + lines + QStringLiteral("\r\n\r\n") +
           QStringLiteral(" Odaberite ispravan format i upišite u polje njegov redni broj");
}

int parseDateChoice(const QString &answer, int candidateCount)
{
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    // Anything non-numeric or outside 1..candidateCount gives 0.
    return ok && n >= 1 && n <= candidateCount ? n : 0;
}

// Only empty keys are written, so existing settings are kept. The five date patterns fill members
// 1 to 5; members 6 to 10 are left as they are.
void writeDefaultLayoutSettings(KEAppIni &ini)
{
    using namespace keys::wizard;
    const auto fill = [&ini](const FamilyMember &key, const char *value) {
        if (key.text(ini).isEmpty())
            key.write(ini, QLatin1String(value));
    };
    static const char *const dates[][2] = {
        {"##/##/##", "/"}, {"##/##/####", "/"}, {"##.##.##", "."}, {"##.##.####", "."}, {"##-##-##", "-"},
    };
    for (int n = 1; n <= int(std::size(dates)); ++n) {
        fill(DatePattern.member(QString::number(n)), dates[n - 1][0]);
        fill(DateSeparator.member(QString::number(n)), dates[n - 1][1]);
    }
    const std::pair<const SettingKey *, const char *> others[] = {
        {&Time, "##:##"},      {&TimeAmPm, "##:##[AP]M"}, {&Duration, "##:##'##"},
        {&Dialled, "#######"}, {&Extension, "[ 0-9]###"}, {&Line, "##"},
    };
    for (const auto &[key, value] : others) {
        if (key->text(ini).isEmpty())
            key->write(ini, QLatin1String(value));
    }
}

} // namespace velmora
