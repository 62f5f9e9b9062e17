/*
 * Makes the benchmark container when it does not exist yet and reads its first volume through the
 * shared pApp.m_apfsVol, whose volume list stays filled after the call.
 */
#include "ApfsBenchImage.h"

#include "BenchMain.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"

#include <QFileInfo>
#include <QProcess>

#include <cstring>

QString ApfsBenchImage()
{
    return ScaledImage(APFS_BENCH_DIR, "apfs", ".img");
}

bool MakeApfsBenchImage()
{
    // At scale BenchFolders() is 204800 / 512 = 400, so the script is asked for 400 * 512 =
    // 204,800 files.
    const QString files = QString::number(AtScale() ? BenchFolders() * 512 : 20000);
    return QFileInfo::exists(ApfsBenchImage())
           || QProcess::execute(QStringLiteral(APFS_BENCH_PYTHON),
                                {QStringLiteral(APFS_BENCH_SCRIPT), ApfsBenchImage(), files})
                  == 0;
}

bool FirstApfsVolume(_APFSVolumeEntry* volume)
{
    QString path = ApfsBenchImage();
    pApp.m_apfsVol.InitNXSBList(1);
    // Every failure leaves *volume as the caller had it.
    if (!pApp.m_apfsVol.ValidateContainerSuperBlocks(path.data(), 0) || !pApp.m_apfsVol.m_pVolumeEntryHead)
        return false;
    std::memcpy(volume, pApp.m_apfsVol.m_pVolumeEntryHead, sizeof *volume);
    return true;
}
