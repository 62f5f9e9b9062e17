#include "platform/system/LocalTimeZone.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>

void PinLocalTimeZone()
{
    // ":" asks for a zone file; Qt reads ":/etc/localtime" as the system zone.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}
