// The composition offsets of a written QuickTime/MP4 file whose pictures are
// shown in another order than they are stored (B-frames): taken from the
// order in which the decoder showed them, one offset per sample.
#include "videorepair/engine/ThreadVideoRepair.h"

#include "videorepair/engine/AtomBytes.h"
#include "videorepair/engine/ScanLog.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QHash>

QVector<quint64> ThreadVideoRepair::VideoSamplePositions()
{
    // The samples lie in the media data in log order, one after the other.
    QVector<quint64> positions;
    quint64 pos = m_nMediaDataStart;
    for (const ScanLogRecord& record : qAsConst(m_copiedRecords)) {
        if (record.video)
            positions.append(pos);
        pos += record.size;
    }
    return positions;
}

void ThreadVideoRepair::SetCompositionOffsets(const QString& output, const QVector<quint64>& displayOrder)
{
    if (m_nCttsEntriesPos == 0)
        return;
    // Without the decoder's order the offsets of the header's pattern stay.
    QVector<quint32> offsets = m_cttsPattern;
    quint32 mediaTime = 0;
    const QVector<quint64> positions = VideoSamplePositions();
    QHash<quint64, int> shownAt;
    for (int i = 0; i < displayOrder.size(); ++i)
        shownAt.insert(displayOrder[i], i);
    bool everySample = positions.size() == offsets.size() && shownAt.size() == positions.size();
    for (quint64 pos : positions)
        everySample = everySample && shownAt.contains(pos);
    if (everySample) {
        // Sample i is decoded i-th and shown shownAt-th; the delay keeps every
        // offset at 0 or above, and the edit starts at the first picture shown.
        int delay = 0;
        for (int i = 0; i < positions.size(); ++i)
            delay = qMax(delay, i - shownAt.value(positions[i]));
        for (int i = 0; i < positions.size(); ++i)
            offsets[i] = quint32(shownAt.value(positions[i]) - i + delay) * samplePerDuration;
        mediaTime = quint32(delay) * samplePerDuration;
    }

    QFile file(output);
    if (!file.open(QIODevice::ReadWrite))
        return;
    AtomBytes entries;
    for (quint32 offset : offsets)
        entries.u32(1).u32(offset);
    if (file.seek(qint64(m_nCttsEntriesPos)))
        file.write(entries.data());
    if (file.seek(qint64(m_nElstMediaTimePos)))
        file.write(AtomBytes().u32(mediaTime).data());
}
