// The video repair of one damaged file, end to end, under the file name the
// build gives (VIDEO_FILE_NAME): its extension picks the container repairer
// (QuickTime/MP4 header parse and sample scanners, 3GP, FLV, ASF, transport
// stream, MPEG program stream, Matroska or AVI), which reads the bytes and
// writes the repaired copy into a folder in memory.

#include "tests/fuzz/FuzzSupport.h"
#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    // No decoder is found, so a repaired file is not handed to ffprobe on
    // every run: the engine then keeps the header's composition offsets.
    qputenv("PATH", QByteArray());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NamedMemoryFile video(QStringLiteral(VIDEO_FILE_NAME), data, size);
    bStopFlag = false;
    bAutoRepair = false;
    bAddReferenceBtnClicked = false;
    m_RefNewList.clear();
    m_DestDir = QFileInfo(video.Path()).absolutePath();
    strDeletedList.clear();
    {
        ThreadVideoRepair thread;
        thread.SetInitialSettings({video.Path()}, false);
        thread.wait();
    }
    QDir(m_DestDir + QStringLiteral("/Repaired")).removeRecursively();
    return 0;
}
