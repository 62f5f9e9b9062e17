#include "recovery/DiskManager/DiskSizeText.h"

#include "recovery/core/GlobalApp.h"

#include <cstring>

void GetSizeString(long long count, unsigned char* destination, unsigned int unit)
{
    const QByteArray text = pApp.GetSizeString(count * static_cast<long long>(unit)).toUtf8();
    const int length = qMin(text.size(), kSizeTextBytes - 1);
    memset(destination, 0, kSizeTextBytes);
    memcpy(destination, text.constData(), static_cast<size_t>(length));
}
