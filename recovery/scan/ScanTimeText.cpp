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
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const long long rest = seconds % 60;
    QString text;
    if (hours)
        text += QString::number(hours) + QLatin1Char(' ') + Word("hours") + QLatin1Char(' ');
    if (minutes)
        text += QString::number(minutes) + QLatin1Char(' ') + Word("minutes") + QLatin1Char(' ');
    if (rest)
        text += QString::number(rest) + QLatin1Char(' ') + Word("seconds") + QLatin1Char(' ');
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
    const double share = static_cast<double>(maximum - value) / static_cast<double>(value);
    return static_cast<long long>(std::trunc(static_cast<double>(elapsedSeconds) * share));
}

QString RemainingTimeText(long long seconds)
{
    return ScanTimeText(seconds, Word("left"));
}
