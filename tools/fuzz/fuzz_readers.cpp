// The readers of record fields, all in memory: dates, times, numbers,
// durations and the wildcard matcher.  The first byte picks the date
// picture, the separators and the decimal separator; the rest is the text,
// and after a NUL byte a second text that serves as picture and pattern.
// The wildcard matcher is checked against a plain table matcher.

#include "fuzz_support.h"

#include "core/records/datereaders.h"
#include "core/records/parametri.h"
#include "core/records/recordlayout.h"
#include "core/records/wildcard.h"
#include "core/tariff/duration.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace velmora;
using velmora::fuzz::fail;

namespace {

struct World
{
    fuzz::FuzzHome home{"fuzz_readers"};
    int maxDuration = 255 * 3600 + 255 * 60 + 255;
};

World &world()
{
    fuzz::fuzzApplication("fuzz_readers");
    static World w;
    static bool ready = false;
    if (!ready) {
        ready = true;
        // Minutes and seconds of 60 and more may be refused by the reader
        // in use; the bound follows what it does.
        if (TrajanjeRazgovoraSec(QStringView(u"0:60'00"), false, u':', u'\'') == -1)
            w.maxDuration = 255 * 3600 + 59 * 60 + 59;
        std::fprintf(stderr, "duration bound %d\n", w.maxDuration);
    }
    return w;
}

// One token of a wildcard pattern, read as the matcher documents it.
struct Token
{
    enum Kind { Star, Digit, Any, List, Literal, Never } kind;
    QChar c;
    QString list; // pairs lo, hi
    bool negate = false;

    bool matches(QChar x) const
    {
        switch (kind) {
        case Digit:
            return x >= u'0' && x <= u'9';
        case Any:
            return true;
        case Literal:
            return x == c;
        case List: {
            bool found = false;
            for (qsizetype i = 0; i + 1 < list.size(); i += 2)
                found = found || (x >= list[i] && x <= list[i + 1]);
            return negate ? !found : found;
        }
        default:
            return false;
        }
    }
};

std::vector<Token> tokens(const QString &pattern)
{
    std::vector<Token> out;
    for (qsizetype p = 0; p < pattern.size();) {
        const QChar pc = pattern[p];
        if (pc == u'*') {
            out.push_back({Token::Star, pc});
            ++p;
        } else if (pc == u'#') {
            out.push_back({Token::Digit, pc});
            ++p;
        } else if (pc == u'?') {
            out.push_back({Token::Any, pc});
            ++p;
        } else if (pc == u'[') {
            Token t{Token::List, pc};
            qsizetype i = p + 1;
            if (i < pattern.size() && pattern[i] == u'!') {
                t.negate = true;
                ++i;
            }
            while (i < pattern.size() && pattern[i] != u']') {
                if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
                    t.list += pattern[i];
                    t.list += pattern[i + 2];
                    i += 3;
                } else {
                    t.list += pattern[i];
                    t.list += pattern[i];
                    ++i;
                }
            }
            if (i >= pattern.size()) {
                // An unclosed list matches no character, so no text.
                out.push_back({Token::Never, pc});
                return out;
            }
            out.push_back(t);
            p = i + 1;
        } else {
            out.push_back({Token::Literal, pc});
            ++p;
        }
    }
    return out;
}

// Whole-text match by a table over (text position, token), one row at a
// time: no backtracking, so its cost is text length times pattern length.
bool referenceMatch(const QString &text, const std::vector<Token> &pat)
{
    const size_t m = pat.size();
    std::vector<char> row(m + 1, 0), next(m + 1, 0);
    row[0] = 1;
    for (size_t j = 0; j < m && pat[j].kind == Token::Star; ++j)
        row[j + 1] = 1;
    for (const QChar c : text) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t j = 0; j < m; ++j) {
            if (pat[j].kind == Token::Star)
                next[j + 1] = next[j + 1] || next[j] || row[j + 1];
            else if (row[j] && pat[j].matches(c))
                next[j + 1] = 1;
        }
        row.swap(next);
    }
    return row[m];
}

const QRegularExpression &clockResult()
{
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return re;
}

const QRegularExpression &plainDuration()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2})(.)([0-5][0-9])(.)([0-5][0-9])$"));
    return re;
}

// Something worth reading that is not certain enough to stop the run:
// printed once per kind, with the text that showed it.
void note(const char *kind, const QString &detail)
{
    static QStringList seen;
    if (seen.contains(QLatin1String(kind)))
        return;
    seen << QLatin1String(kind);
    std::fprintf(stderr, "NOTE %s: %s\n", kind, detail.toUtf8().constData());
}

void checkDates(const QString &text, const QString &picture, const QString &format, const QString &separator)
{
    for (const QString &f : {format, picture}) {
        // An empty picture is a logged fault on every input.
        if (f.isEmpty())
            continue;
        QDate d;
        if (DateFromPBX(text, d, f, separator)) {
            if (!d.isValid() || d.year() < 1900 || d.year() > 2100)
                fail("DateFromPBX accepted a date outside 1900..2100", text + u'|' + f + u'|' + d.toString());
        }
        const QDate c = DateFromCustomFormat(text, f);
        if (!c.isValid())
            fail("DateFromCustomFormat returned an invalid date", text + u'|' + f);
        (void)formatPictureDate(c, f);
    }
}

void checkTime(const QString &text)
{
    const QString t = TimeFromPBX(text);
    if (!clockResult().match(t).hasMatch())
        fail("TimeFromPBX result is not hh:mm of a 24-hour day", QStringLiteral(">%1< -> >%2<").arg(text, t));
    if (IsClockTime(text)) {
        // Both parts are digits, so their values read without any limit.
        const qsizetype colon = text.indexOf(u':');
        const double h = leadingNumber(QStringView(text).left(colon));
        const double m = leadingNumber(QStringView(text).mid(colon + 1));
        if (h > 24 || m > 60)
            fail("IsClockTime accepted a time past 24:60", text);
    }
}

void checkDurations(const QString &text, QChar sep1, QChar sep2, int maxDuration)
{
    const int s = TrajanjeRazgovoraSec(QStringView(text), false, sep1, sep2);
    if (s < -1 || s > maxDuration)
        fail("TrajanjeRazgovoraSec out of range", text + QStringLiteral(" -> ") + QString::number(s));
    if (text.trimmed().isEmpty() && s != 0)
        fail("TrajanjeRazgovoraSec of a blank text is not 0", text);

    const LenientDuration d = lenientDuration(QStringView(text), sep1, sep2);
    const QRegularExpressionMatch plain = plainDuration().match(text);
    if (plain.hasMatch() && plain.captured(2) == QString(sep1) && plain.captured(4) == QString(sep2)) {
        const int expected =
            plain.captured(1).toInt() * 3600 + plain.captured(3).toInt() * 60 + plain.captured(5).toInt();
        if (s != expected)
            fail("TrajanjeRazgovoraSec misread a plain duration", text + QStringLiteral(" -> ") + QString::number(s));
        if (d.hours * 3600 + d.minutes * 60 + d.seconds != expected)
            fail("lenientDuration misread a plain duration", text);
    }
    // The pricing turns these sums into int.
    const double total = d.hours * 3600 + d.minutes * 60 + d.seconds;
    if (!std::isfinite(total) || std::fabs(total) > double(INT_MAX))
        note("lenient duration beyond int", text.left(200));

    const double v = leadingValue(QStringView(text));
    if (std::isnan(v))
        fail("leadingValue gave NaN", text);
    if (!std::isfinite(v))
        note("leadingValue infinite", text.left(200));
    if (v != leadingNumber(QStringView(text)))
        fail("leadingValue differs from leadingNumber", text);
    // minuteOfDay turns its sum into int: out of range that is undefined,
    // so such a text is only noted (the caller must not pass one).
    const qsizetype colon = text.indexOf(u':');
    const double minute =
        colon < 0 ? leadingValue(QStringView(text)) * 60
                  : leadingValue(QStringView(text).left(colon)) * 60 + leadingValue(QStringView(text).mid(colon + 1));
    if (std::isfinite(minute) && std::fabs(minute) < double(INT_MAX))
        (void)minuteOfDay(QStringView(text));
    else
        note("minuteOfDay would convert a value beyond int", text.left(200));
}

void checkNumber(const QString &text)
{
    const float f = TextToSingle(text);
    const QString t = text.trimmed();
    if (t.size() <= 6 && isDigitsOnly(t) && f != float(t.toInt()))
        fail("TextToSingle misread digits", text);
}

void checkWildcard(const QString &text, const QString &pattern)
{
    const bool got = wildcardMatch(text, pattern);
    const std::vector<Token> pat = tokens(pattern);
    if (qint64(text.size() + 1) * qint64(pat.size() + 1) <= (1 << 20) && got != referenceMatch(text, pat))
        fail("wildcardMatch differs from the table matcher", text + QStringLiteral(" ~ ") + pattern);
    if (!wildcardMatch(text, QStringLiteral("*")))
        fail("\"*\" did not match", text);
    QString anyChars(text.size(), u'?');
    if (!wildcardMatch(text, anyChars))
        fail("a \"?\" per character did not match", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    World &w = world();
    const uint8_t control = data[0];
    static const char *const separators[] = {"/", ".", "-", " "};
    static const char16_t timeSeps[][2] = {{u':', u'\''}, {u':', u':'}, {u'.', u'.'}, {u':', u'.'}};
    const QString separator = QString::fromLatin1(separators[(control >> 3) & 3]);
    const QString picture = dateFormatList(separator).at(control & 7);
    const QChar sep1 = timeSeps[(control >> 5) & 3][0];
    const QChar sep2 = timeSeps[(control >> 5) & 3][1];
    w.home.run().DecimalSeparator = (control & 128) ? QStringLiteral(",") : QStringLiteral(".");

    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype nul = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    const QString second = nul < 0 ? QString() : QString::fromLatin1(bytes.mid(nul + 1));

    checkDates(text, picture, second, separator);
    checkTime(text);
    checkDurations(text, sep1, sep2, w.maxDuration);
    checkNumber(text);
    checkWildcard(text, second.isEmpty() ? picture : second);

    w.home.trimLogs();
    return 0;
}
