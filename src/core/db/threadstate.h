#pragma once

class QThread;

namespace velmora::db {

// A worker thread that opens database connections (or mail over TLS) gives
// back the cipher library's memory for that thread as its last act, run on
// the thread itself when it finishes.  The library frees that memory when a
// thread ends; but when the program ends at the same moment, its clean-up at
// exit frees it too, and the second free aborts a program whose work is
// already done (the report written, the exit code lost).  What is deleted
// later on `finished` goes after the release, so a thread closes its
// connections before it ends.
void releaseThreadStateAtEnd(QThread &thread);

} // namespace velmora::db
