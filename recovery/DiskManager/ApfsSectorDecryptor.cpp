#include "recovery/DiskManager/ApfsSectorDecryptor.h"

#include <atomic>

namespace {
std::atomic<ApfsSectorDecryptor*> g_decryptor{nullptr};
}

void SetApfsSectorDecryptor(ApfsSectorDecryptor* decryptor)
{
    g_decryptor.store(decryptor);
}

ApfsSectorDecryptor* CurrentApfsSectorDecryptor()
{
    return g_decryptor.load();
}
