/*
 * Calls OPENSSL_thread_stop on each finishing thread itself, through a direct connection to
 * finished.
 */
#include "core/db/threadstate.h"

#include <QThread>

#include <openssl/crypto.h>

namespace velmora::db {

void releaseThreadStateAtEnd(QThread &thread)
{
    QObject::connect(
        &thread, &QThread::finished, &thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

} // namespace velmora::db
