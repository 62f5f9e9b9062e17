/*
 * Turns counts of seconds into worded durations for display. Elapsed and remaining time both pass
 * through ScanTimeText, which splits the count into units and adds the caller's tail word.
 * RemainingSeconds supplies the estimate, by proportion from the progress made so far.
 */
#include "recovery/scan/ScanTimeText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString Word(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

}

QString ScanTimeText(long long seconds, const QString& tail)
{
    if (seconds <= 0)
        return {};
    // 3725 seconds splits into 1 hour, 2 minutes and 5 seconds. Hours have no upper unit, so long
    // scans show 30 hours, not days.
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const long long rest = seconds % 60;
    QString text;
    // One of a unit takes the singular word: "1 second", not "1 seconds".
    auto piece = [&text](long long count, const char* one, const char* many) {
        if (count)
            text += QString::number(count) + QLatin1Char(' ') + Word(count == 1 ? one : many) + QLatin1Char(' ');
    };
    piece(hours, "hour", "hours");
    piece(minutes, "minute", "minutes");
    piece(rest, "second", "seconds");
    return text.isEmpty() ? text : text + tail;
}

QString ElapsedTimeText(long long elapsedMs)
{
    if (elapsedMs < 1000)
        return {};
    return ScanTimeText(elapsedMs / 1000, Word("elapsed"));
}

long long RemainingSeconds(long long elapsedSeconds, long long maximum, long long value)
{
    if (elapsedSeconds <= 0 || value == 0)
        return 0;
    // After 30 seconds at 25 of 100 the share is 75 / 25 = 3, so 90 seconds remain. The casts keep
    // fractions: at 80 of 100 the share is 0.25, where integer division would give 0.
    const double share = static_cast<double>(maximum - value) / static_cast<double>(value);
    return static_cast<long long>(std::trunc(static_cast<double>(elapsedSeconds) * share));
}

QString RemainingTimeText(long long seconds)
{
    return ScanTimeText(seconds, Word("left"));
}
