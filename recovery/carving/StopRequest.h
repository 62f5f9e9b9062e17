#pragma once

#include "recovery/core/GlobalApp.h"

// Whether the user asked the running scan to stop; every detector loop polls it.
inline bool StopRequested()
{
    return pApp.m_bStopProcess != 0;
}
