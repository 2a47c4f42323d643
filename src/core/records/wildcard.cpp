#include "wildcard.h"

namespace velmora {

namespace {

// Reads the bracket list starting at pattern[p] == '['.  Returns the index
// after ']' or -1 when the list is not closed; `hit` tells whether c is in it.
qsizetype matchList(const QString &pattern, qsizetype p, QChar c, bool &hit)
{
    qsizetype i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == u'!') {
        negate = true;
        ++i;
    }
    bool found = false;
    while (i < pattern.size() && pattern[i] != u']') {
        const QChar lo = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
            const QChar hi = pattern[i + 2];
            if (c >= lo && c <= hi)
                found = true;
            i += 3;
        } else {
            if (c == lo)
                found = true;
            ++i;
        }
    }
    if (i >= pattern.size())
        return -1;
    hit = negate ? !found : found;
    return i + 1;
}

bool matchFrom(const QString &text, qsizetype t, const QString &pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar pc = pattern[p];
        if (pc == u'*') {
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype k = t; k <= text.size(); ++k) {
                if (matchFrom(text, k, pattern, p))
                    return true;
            }
            return false;
        }
        if (t >= text.size())
            return false;
        const QChar c = text[t];
        if (pc == u'#') {
            if (c < u'0' || c > u'9')
                return false;
            ++p;
        } else if (pc == u'?') {
            ++p;
        } else if (pc == u'[') {
            bool hit = false;
            const qsizetype next = matchList(pattern, p, c, hit);
            if (next < 0 || !hit)
                return false;
            p = next;
        } else {
            if (c != pc)
                return false;
            ++p;
        }
        ++t;
    }
    return t == text.size();
}

} // namespace

bool wildcardMatch(const QString &text, const QString &pattern)
{
    return matchFrom(text, 0, pattern, 0);
}

} // namespace velmora
