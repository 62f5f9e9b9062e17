#pragma once

#include <QSettings>

// QSettings format for XML property lists, so that the programs read and write
// real .plist files. Nested dictionaries become groups ("outer/inner").
QSettings::Format PlistFormat();
