#include "recovery/DiskManager/DiskSizeText.h"

#include "recovery/core/GlobalApp.h"

#include <climits>
#include <cstring>

void GetSizeString(long long count, unsigned char* destination, unsigned int unit)
{
    // The count comes from a partition map: a damaged one may give more bytes
    // than a 64-bit number holds, which is shown as the largest size.
    long long bytes = 0;
    if (__builtin_mul_overflow(count, static_cast<long long>(unit), &bytes))
        bytes = count < 0 ? 0 : LLONG_MAX;
    const QByteArray text = pApp.GetSizeString(bytes).toUtf8();
    const int length = qMin(text.size(), kSizeTextBytes - 1);
    memset(destination, 0, kSizeTextBytes);
    memcpy(destination, text.constData(), static_cast<size_t>(length));
}
