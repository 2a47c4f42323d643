#pragma once

#include <QString>

namespace velmora {

// Pattern match of the record layouts and the pipeline, over the whole text:
// "#" one digit, "?" one character, "*" any run of characters (also none),
// "[list]" one character of the list ("a-z" ranges, a leading "!" negates);
// every other character matches itself.  A malformed pattern (an unclosed
// "[") matches nothing.
bool wildcardMatch(const QString &text, const QString &pattern);

} // namespace velmora
