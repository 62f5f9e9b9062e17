#include "recovery/results/ScanResults.h"

#include "recovery/preview/QPreviewThread.h"

// Running previews of the engines end in the preview hook of the found-entry
// side; the preview window is built on it.
void ScanResults::NTFSRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 2, name);
}

void ScanResults::FATRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 1, name);
}

void ScanResults::ExFATRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 3, name);
}

void ScanResults::OnHFS_PLUSRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 5, name);
}

void ScanResults::APFSRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 6, name);
}

void ScanResults::T2M1ChipRunningPreview(void* entry, QString name)
{
    RequestRunningPreview(entry, 7, name);
}

// The text is the file's full path on the mounted volume.
void ScanResults::T2M1ChipExistingPreview(void* entry, QString name)
{
    if (entry && m_threadPreview)
        m_threadPreview->GetPreviewT2M1ExistingFiles(entry, 7, name);
}
