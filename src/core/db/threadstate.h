#pragma once

namespace velmora::db {

// A worker thread that opened database connections (or mail over TLS)
// calls this as the last thing it does.  The cipher library keeps some
// memory per thread and frees it itself when a thread ends; but when the
// program ends at the same moment, its clean-up at exit frees that memory
// too, and the second free aborts a program whose work is already done
// (the report written, the exit code lost).  Released here, while the
// thread still runs, nothing is left for either of them.
void releaseThreadState();

} // namespace velmora::db
