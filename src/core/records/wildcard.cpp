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

// The element at pattern[p] (not "*") against one character: the index
// after the element when it matches, else -1.
qsizetype matchOne(const QString &pattern, qsizetype p, QChar c)
{
    const QChar pc = pattern[p];
    if (pc == u'#')
        return c >= u'0' && c <= u'9' ? p + 1 : -1;
    if (pc == u'?')
        return p + 1;
    if (pc == u'[') {
        bool hit = false;
        const qsizetype next = matchList(pattern, p, c, hit);
        return next >= 0 && hit ? next : -1;
    }
    return c == pc ? p + 1 : -1;
}

} // namespace

bool wildcardMatch(const QString &text, const QString &pattern)
{
    // Every element but "*" takes exactly one character, so on a mismatch
    // only the last "*" needs to take one more: trying every split of every
    // "*" costs exponential time ("*a*a*a*a*b" against a run of "a").
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // pattern index after the last "*"
    qsizetype starT = 0;  // text index that "*" has reached
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            starP = p;
            starT = t;
            continue;
        }
        const qsizetype next = p < pattern.size() ? matchOne(pattern, p, text[t]) : -1;
        if (next >= 0) {
            p = next;
            ++t;
        } else if (starP >= 0) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace velmora
