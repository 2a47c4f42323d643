#include "core/db/threadstate.h"

#include <openssl/crypto.h>

namespace velmora::db {

void releaseThreadState()
{
    OPENSSL_thread_stop();
}

} // namespace velmora::db
