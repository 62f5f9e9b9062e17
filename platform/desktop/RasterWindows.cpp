/*
 * Puts a default in the environment; a set but empty value stays.
 */
#include "platform/desktop/RasterWindows.h"

#include <QByteArray>
#include <QtGlobal>

void SkipOpenGlIntegration()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}
