/*
 * Puts a default in the process environment, which child processes inherit.
 */
#include "platform/desktop/FontResolution.h"

#include <QByteArray>
#include <QtGlobal>

void UseLayoutFontResolution()
{
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", QByteArrayLiteral("72"));
}
