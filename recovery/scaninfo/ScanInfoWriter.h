#pragma once

#include "recovery/scaninfo/ScanInfoFormat.h"

#include <QDateTime>
#include <QFile>
#include <QString>

struct tagDriveInfo;
struct tagNTDIR;

// Writes one scan-information file. Every failure of open, write or close is
// remembered, so that a save is reported as done only when the whole file is
// on disk.
class ScanInfoWriter
{
public:
    explicit ScanInfoWriter(const QString& path);

    bool Open();
    void Write(const void* data, quint64 bytes);
    // `bytes` zero bytes.
    void WriteZeros(quint64 bytes);
    // Header, drive record (its key halves and pointers cleared) and details.
    void WriteHead(const tagScanInfoHeader& header, const tagDriveInfo& drive, const tagScanInfoDetails& details);
    // One found entry as a tree node.
    void WriteNode(const tagNTDIR& entry);
    // Flushes and closes; true when nothing failed.
    bool Finish();
    bool Failed() const { return m_bFailed; }

private:
    QFile m_file;
    bool m_bFailed = false;
};

// Whether a found entry is stored: folders when archived or without an
// extension id, other entries only when archived.
bool IsStoredEntry(const tagNTDIR& entry);

// The fields every writer fills: engine code, identity texts, scan mode,
// counters, source texts and the details block.
void FillCommonFields(tagScanInfoHeader& header, tagScanInfoDetails& details, const tagDriveInfo& drive,
                      quint8 engine, quint32 entryCount);

// The date text of the details block for the current local time.
QString SavedAtText();
// The local time a date text of that form names; invalid for any other text.
QDateTime SavedAtTime(const QString& text);

// Stores a host-order value into the header at `at`.
void PutField8(tagScanInfoHeader& header, unsigned int at, quint8 value);
void PutField16(tagScanInfoHeader& header, unsigned int at, quint16 value);
void PutField32(tagScanInfoHeader& header, unsigned int at, quint32 value);
void PutField64(tagScanInfoHeader& header, unsigned int at, quint64 value);
