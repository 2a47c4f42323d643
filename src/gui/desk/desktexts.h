#pragma once

#include <QString>

namespace velmora {

// A caption of a desk window from the interface texts (language.ini,
// section and key as the texts name them), or the built-in one when no
// texts are in use or the key is empty.
QString interfaceText(const QString &section, const QString &key, const QString &builtIn);

// The caption of the desk's messages: the executable's name when interface
// texts are in use.
QString messageCaption();

} // namespace velmora
