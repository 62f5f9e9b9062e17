#pragma once

#include "tests/support/WaitFor.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class CustomDriveWidget;
class DriveListWindow;
class WidgetTestState;

struct tagDriveInfo;

// The image folder of tests/fixtures/make_scan_disks.sh, made once per test
// program.
QString DiskFolder();

// A file of the build tree's fixtures, by its path below them.
QString FixturePath(const std::string& path);

// Serves the image folder as the machine's disks and builds the drive list.
void UseDiskFolder();

// The drive list built of no disk: a case's disks leave it and none takes
// their place. A list of the machine's own would read its disks and the loop
// devices the tests beside this one attach.
void ListNoDisk();

// A record of a 64 MiB block-storage disk or volume (`parent` 0 for a disk)
// with its device path and display name, appended to the drive list.
tagDriveInfo* AppendDriveRecord(uint32_t id, uint32_t parent, const QString& path, const QString& name);

// The listed volume record whose display name is `name`, or null.
tagDriveInfo* VolumeNamed(const QString& name);

// The first listed volume record of the disk served from the image file
// `image`, or null.
const tagDriveInfo* VolumeServedFrom(const QString& image);

// The drive page's tile of a record, or null.
CustomDriveWidget* TileOfRecord(DriveListWindow* page, const tagDriveInfo* record);

// The record the drive list makes of the first volume of an APFS container
// image, shown as `name`; false when the container cannot be read. A
// container that lies `startSector` sectors into the image is a partition's.
bool ApfsVolumeRecord(const QString& container, const QString& name, tagDriveInfo* drive, long long startSector = 0);

// Writes the edition's property list with the two page keys.
void WritePageKeys(const QString& plistPath, bool enablePage, bool deepScanSlider);

// The data edition with its settings file in `folder`: no page offered, the
// deep-scan slider shown.
void StartDataEditionIn(const QString& folder);
// The same into a property list in the test's folder, made the edition's.
void UsePageKeys(const WidgetTestState& state, bool enablePage, bool deepScanSlider);
// The data edition with its settings file in `folder`, its page offered and
// the deep-scan slider shown, seeking every kind of file from a disk.
void StartDataEditionForEveryKind(const QString& folder);

// Closes the next modal dialog and gives back the text it showed (its text
// edit, else its labels).
void CatchNextMessage(QString* text);

// A screenshot of the whole screen into $SUITE_SHOTS_DIR/<name>.png when that
// variable is set (runs under xvfb-run with the xcb platform); else nothing.
void Shot(const QString& name);
