#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// A libjpeg error manager that prints nothing: warnings (corrupt or missing
// scan data) are only counted in num_warnings, and a fatal error, which must
// not return, leaves through `jump`. The caller sets the jump point with
// setjmp in its own frame, keeping only plain C state there.
struct QuietJpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Readies `errors` and gives the manager to put in a decompress struct's `err`.
inline jpeg_error_mgr* UseQuietJpegErrors(QuietJpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<QuietJpegErrors*>(info->err)->jump, 1);
    };
    errors.manager.output_message = [](j_common_ptr) {};
    return &errors.manager;
}
