/*
 * Chooses the number while compiling, from the target's processor macros; other targets leave the
 * answer untouched.
 */
#include "platform/system/SystemArchitecture.h"

bool QuerySystemArchitecture(int& answer)
{
#if defined(__x86_64__) || defined(__i386__)
    answer = 10;
    return true;
#elif defined(__powerpc__) || defined(__powerpc64__) || defined(__ppc__)
    answer = 2;
    return true;
#else
    (void)answer;
    return false;
#endif
}
