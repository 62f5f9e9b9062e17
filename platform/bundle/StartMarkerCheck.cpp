/*
 * Matches the whole argument against the marker; a longer text containing it fails.
 */
#include "platform/bundle/StartMarkerCheck.h"

#include "StartMarker.h"

bool HasStartMarker(const QString& argument)
{
    return argument.compare(QLatin1String(SUITE_START_MARKER), Qt::CaseInsensitive) == 0;
}
