/*
 * Registers the dialog_images resource on the first InitDialogImages call; later calls do nothing.
 */
#include "common/dialogs/DialogImages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace, hence this separate function.
static void InitCollection()
{
    Q_INIT_RESOURCE(dialog_images);
}

void InitDialogImages()
{
    static const bool done = (InitCollection(), true);
    Q_UNUSED(done);
}
