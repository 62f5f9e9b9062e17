/*
 * Registers the compiled-in widget pictures once, on the first call.
 */
#include "recovery/widgets/WidgetImages.h"

#include <QtGlobal>

static void InitCollection()
{
    Q_INIT_RESOURCE(widget_images);
}

void InitWidgetImages()
{
    static const bool done = (InitCollection(), true);
    Q_UNUSED(done);
}
