#pragma once

#include "iniprofile.h"

#include <functional>

// The parsed profile files of the process, one per file, shared by every
// KEAppIni instance and thread.  A read compares the file's identity, size
// and times with those it was parsed at and parses it again only when they
// differ.  Those times have a coarse grain (a clock tick, on some file
// systems a second or two), so a write of the same size just after a read
// could keep them: while a file's times are that recent, a read compares
// its bytes as well, which costs a read of the file but no parse.
//
// Every change found (by a read, a write through the store or refresh())
// is handed to IniChanges, which tells those who listen.
namespace velmora::ini {

// The stored value, or an empty text when the key is missing or empty.
QString cachedValue(const QString &fileName, QStringView section, QStringView key);

// Edits the file under its lock, from its current content: edit returns
// whether it changed the lines; a changed profile is written back and the
// cache takes what was written.  Returns false when the file could not be
// written (or edit needed a readable file and it was not).
bool editFile(const QString &fileName, const std::function<bool(Profile &)> &edit);

// Looks at the file now and tells the listeners of any change.
void refresh(const QString &fileName);

// Tests: file times cut to that grain, as a file system with a coarse
// clock keeps them (1, the default: as they are).
void setTimeGrainForTests(qint64 grainNs);

// The name a file is cached and watched under.
QString cacheName(const QString &fileName);

// Tells the listeners of that file (inichanges.cpp); called with no lock
// held, so a listener may read the file again.
void announceChanges(const QString &cacheName, const QList<std::pair<QString, QString>> &changes);

} // namespace velmora::ini
