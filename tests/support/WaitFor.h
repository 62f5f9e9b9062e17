#pragma once

#include <functional>

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms = 60000);

class QThread;

// Waits for a worker to end while the window thread goes on handling events:
// a worker that asks the window something (a blocking signal) is answered
// rather than left waiting on a window that waits on it. False when the
// worker has not ended in time.
bool WaitForThread(QThread& thread, int ms = 120000);
