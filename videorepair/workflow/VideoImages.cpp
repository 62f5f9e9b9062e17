/*
 * Registers the compiled-in video_images resource once, on the first call.
 */
#include "videorepair/workflow/VideoImages.h"

#include <QtGlobal>

static void InitCollection()
{
    Q_INIT_RESOURCE(video_images);
}

void InitVideoImages()
{
    static const bool done = (InitCollection(), true);
    Q_UNUSED(done);
}
