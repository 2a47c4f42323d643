#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// A caption of a window from the interface texts (language.ini, section and
// key as the texts name them), or the built-in one when no texts are in use
// or the key is empty.
QString interfaceText(const QString &section, const QString &key, const QString &builtIn);

// The caption of the desk's messages: the executable's name when interface
// texts are in use.
QString messageCaption();

// Keys ("Section/Key") that windows looked up while texts were in use and
// the file did not have: what a translation still lacks.
QStringList missingInterfaceTexts();
void clearMissingInterfaceTexts();

} // namespace velmora
