/*
 * Prepares a chosen source for scanning: it checks that the source can be scanned, opens an
 * optical device or a disk image, and swaps in a new results window. The optical descriptor and
 * the results window live in pApp, so replacing either also disposes of the one held before.
 */
#include "recovery/pages/ScanSource.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/WorkerChoice.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

bool SourceCanBeScanned(const tagDriveInfo* record, bool opticalSource)
{
    QString message;
    if (CanStartScan(record, opticalSource, &message))
        return true;
    pApp.ShowMessage(2, message, 1);
    return false;
}

bool OpenSelectedOpticalDevice()
{
    // The drive's path is its "/dev/rdiskN" name: the optical device table
    // resolves it to the drive node or the disc image behind it, read-only.
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    int descriptor = -1;
    // The length is capped at the array size, so a path that fills szDevicePath without a
    // terminator is not read past its end.
    if (drive)
        descriptor = OpticalDevices::Open(QString::fromUtf8(drive->szDevicePath,
                                                            int(qstrnlen(drive->szDevicePath, sizeof drive->szDevicePath))));
    // The earlier descriptor is closed whether or not the new open succeeded; 0 in pApp stands for
    // no open device and is passed over.
    if (pApp.m_nCDDescriptor > 0)
        OpticalDevices::Close(pApp.m_nCDDescriptor);
    pApp.m_nCDDescriptor = descriptor > 0 ? descriptor : 0;
    if (descriptor > 0)
        return true;
    pApp.ShowMessage(2, QCoreApplication::translate("DriveListWindow", "Unable to open the disc for reading."), 1);
    return false;
}

ScanResults* ReplaceResultsWindow()
{
    if (ScanResults* old = pApp.m_pResultsWindow) {
        // The old window lives on until the event loop handles deleteLater, so its signals are cut
        // first and reach nobody in between.
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->CleanWidget();
        old->deleteLater();
    }
    auto* window = new ScanResults(nullptr);
    pApp.m_pResultsWindow = window;
    window->OnInitializeScan();
    return window;
}

void ShowExtensionNotAllowed()
{
    pApp.ShowMessage(2, QCoreApplication::translate("DriveListWindow", "Unable to scan the drive for lost data."),
                     QCoreApplication::translate(
                         "DriveListWindow",
                         "You have not allowed the macOS to load the required extension. To scan the drive for "
                         "recovery of lost data, you need to follow the steps mentioned in the \u2018Allow "
                         "Extension\u2019 dialog shown."));
}

int OpenDiskImage(const QString& path)
{
    // The caller owns the descriptor; O_CLOEXEC keeps it out of programs this process executes.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}
