/*
 * Forwards to OpenSSL's cleanup of the calling thread's state.
 */
#include "platform/OpenSslThread.h"

#include <openssl/crypto.h>

void OpenSslThread::release()
{
    OPENSSL_thread_stop();
}
