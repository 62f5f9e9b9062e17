/*
 * Switches the process's time zone through the TZ variable and puts the earlier state back at the
 * end of the scope.
 */
#include "tests/support/LocalZone.h"

#include <QtGlobal>

#include <ctime>

// qgetenv() gives an empty value both for an unset and for an empty TZ, so m_wasSet keeps the two
// apart for the destructor.
LocalZone::LocalZone(const char* tz) : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
{
    qputenv("TZ", tz);
    // Makes the C library take up the changed variable.
    tzset();
}

LocalZone::~LocalZone()
{
    if (m_wasSet)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}
