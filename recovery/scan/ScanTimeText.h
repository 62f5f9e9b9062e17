#pragma once

#include <QString>

// "1 hour 5 minutes 3 seconds elapsed": the pieces whose number is not zero,
// each word singular for one, then the tail word; empty when every piece is zero.
QString ScanTimeText(long long seconds, const QString& tail);
QString ElapsedTimeText(long long elapsedMs);
// Seconds left at `value` of `maximum` after `elapsedSeconds`, truncated
// toward zero; negative when the value is past the maximum.
long long RemainingSeconds(long long elapsedSeconds, long long maximum, long long value);
QString RemainingTimeText(long long seconds);
