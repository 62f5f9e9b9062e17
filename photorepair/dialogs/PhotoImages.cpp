/*
 * Registers the photo program's compiled-in pictures once per process, then calls the shared
 * dialogs' registration.
 */
#include "photorepair/dialogs/PhotoImages.h"

#include "common/dialogs/DialogImages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be expanded inside a namespace, so this function stays at file scope.
static void InitCollection()
{
    Q_INIT_RESOURCE(photo_images);
}

void InitPhotoImages()
{
    static const bool done = (InitCollection(), true);
    Q_UNUSED(done);
    InitDialogImages();
}
