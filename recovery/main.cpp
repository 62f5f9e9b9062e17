/*
 * Packs the build's edition, language and licence settings for VuvazoveMain, passes the command
 * line along and returns its result.
 */
#include "recovery/core/StartUp.h"

#ifndef VUVAZOVE_EDITION
#error "VUVAZOVE_EDITION selects the edition: 32 photo, 16 data"
#endif

int main(int argc, char* argv[])
{
    StartOptions options;
    options.edition = VUVAZOVE_EDITION;
    options.forceChinese = VUVAZOVE_FORCE_CHINESE;
    options.askLicence = VUVAZOVE_ASK_LICENCE;
    return VuvazoveMain(argc, argv, options);
}
