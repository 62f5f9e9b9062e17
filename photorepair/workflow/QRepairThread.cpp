#include "photorepair/workflow/QRepairThread.h"

#include "photorepair/engine/PictureData.h"
#include "photorepair/engine/RepairedFileList.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/heic/HeicIntegrity.h"
#include "photorepair/shell/WipeFolder.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/RepairStatus.h"
#include "photorepair/workflow/ResultRows.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(BrowseRepair)
};

const char* const kEngineKinds[] = {"JPG", "JPEG", "NRW", "CR2", "ARW", "DNG", "ERF", "MRW", "NEF", "ORF",
                                    "PEF", "RW2", "SR2", "SRF", "RAF", "TIFF", "TIF", "CRW", "CR3"};

bool IsEngineKind(const QString& kind)
{
    for (const char* known : kEngineKinds) {
        if (kind == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

QRepairThread::QRepairThread(ZuderazTalwickApp& app, QObject* parent) : QThread(parent), m_app(app)
{
    qRegisterMetaType<RepairResult>("RepairResult");
    qRegisterMetaType<QList<int>>("QList<int>");
}

// The window goes only after its job: stop it and wait.
QRepairThread::~QRepairThread()
{
    Stop();
    wait();
}

bool QRepairThread::Init(const QList<RepairInput>& inputs)
{
    return Start(inputs, QString());
}

bool QRepairThread::InitReference(const QList<RepairInput>& inputs, const QString& samplePath)
{
    return !samplePath.isEmpty() && !inputs.isEmpty() && Start(inputs, samplePath);
}

bool QRepairThread::Start(const QList<RepairInput>& inputs, const QString& samplePath)
{
    if (isRunning() || !m_mutex.tryLock())
        return false;
    m_inputs = inputs;
    m_samplePath = samplePath;
    m_stop = false;
    m_app.bStopFlag = 0;
    m_mutex.unlock();
    start(QThread::LowPriority);
    return true;
}

void QRepairThread::Stop()
{
    m_stop = true;
    m_app.bStopFlag = 1;
}

bool QRepairThread::Stopping() const
{
    return m_stop.load();
}

void QRepairThread::run()
{
    QMutexLocker lock(&m_mutex);
    if (m_samplePath.isEmpty())
        RepairJpegFile();
    else
        RepairWithSample();
    if (!Stopping())
        emit ProcessCompleted();
}

void QRepairThread::RepairJpegFile()
{
    m_app.bRepairInProgress = 1;
    m_app.m_OutputFileCount = 0;
    m_app.m_CurrentFileSize = 0;
    m_app.bOverwriteFile = m_app.bRenameFile = m_app.bSkipFile = 0;
    m_app.bOverwriteAllFiles = m_app.bRenameAllFiles = m_app.bSkipAllFiles = 0;
    m_app.bCancelFolder = m_app.bRenameFolder = 0;
    // The outputs of the previous run go before this one writes.
    m_app.m_TempFolderName = QStringLiteral("RepairedFiles");
    WipeFolder(m_app).WipeFile(m_app.m_TempFolderName);
    m_app.m_TempFolderPath = m_app.RunSubfolder(m_app.m_TempFolderName);
    while (RepairedFileList* record = m_app.m_RepairedFileListHead) {
        m_app.m_RepairedFileListHead = record->pNext;
        delete record;
    }
    m_app.m_RepairedFileListTail = nullptr;

    const unsigned int total = static_cast<unsigned int>(m_inputs.size());
    unsigned int started = 0;
    QList<int> unfinished;
    for (int i = 0; i < m_inputs.size(); ++i) {
        const RepairInput& input = m_inputs[i];
        if (Stopping()) {
            for (int j = i; j < m_inputs.size(); ++j)
                unfinished << m_inputs[j].row;
            break;
        }
        ++started;
        const QString percent =
            total ? QString::number(started * 100u / total) + QStringLiteral(" %") : QString();
        emit ShowProgressLabel(Tr::tr("Repairing file ") + QString::number(started) + ' ' + Tr::tr("of") +
                                   ' ' + QString::number(total),
                               percent);
        emit SetFileProgressvalue(started);
        if (!RepairOne(input)) {
            for (int j = i; j < m_inputs.size(); ++j)
                unfinished << m_inputs[j].row;
            break;
        }
    }
    m_app.m_DhtSegmentLength = 0;
    m_app.bRepairInProgress = 0;
    emit RunEnded(!unfinished.isEmpty() || Stopping(), unfinished);
}

// The engine reads the photo in hand from the application record; its
// outputs of an earlier photo are forgotten. Returns the kind (suffix in
// capitals).
QString QRepairThread::BeginPhoto(const QString& path)
{
    const QFileInfo info(path);
    m_app.m_CurrentFilePath = path;
    m_app.m_CurrentSuffix = info.suffix();
    m_app.m_CurrentFileName = info.fileName();
    m_app.m_RepairedPathList.clear();
    m_app.m_RepairedThumbList.clear();
    m_app.m_bOutputWriteFailed = 0;
    m_app.m_MainTablesDamaged = 0;
    // The fallback for a photo the writer found invalid runs when this photo
    // alone was counted: a stop that ended the last photo before its count
    // was cleared must not carry it over.
    m_app.m_InvalidFileCount = 0;
    return m_app.m_CurrentSuffix.toUpper();
}

// One photo; false when a stop ended it before its rows were complete.
bool QRepairThread::RepairOne(const RepairInput& input)
{
    const QString kind = BeginPhoto(input.path);
    bool invalidNotMended = false;
    HeicFinding heic = HeicFinding::None;
    {
        jpg_repair engine(m_app);
        if (IsEngineKind(kind))
            engine.repairing(input.path);
        if (Stopping())
            return false;
        // Whether a photo was repaired shows in the outputs listed; the
        // engine removes an output that it could not complete.
        if (kind == QLatin1String("HEIC")) {
            if (HeicIntegrity::Intact(input.path)) {
                if (engine.KeepIntactHeic(input.path))
                    heic = HeicFinding::KeptAsIs;
            } else if (engine.Heic(input.path)) {
                const QString out = engine.writeFileWithoutRef(input.path);
                if (!out.isEmpty())
                    engine.WriteFileData(out);
            } else {
                // Its tiles fit no layout the rebuild knows: a sample cannot
                // change that, and the row says why.
                if (engine.HeicFileState().bHeicScanFlag != 0)
                    heic = HeicFinding::LayoutUnknown;
            }
        }
        if (Stopping())
            return false;
        if (m_app.m_InvalidFileCount == 1 && (kind == QLatin1String("JPG") || kind == QLatin1String("JPEG"))) {
            invalidNotMended = !engine.reRepairing(input.path);
            if (invalidNotMended && Stopping())
                return false;
        }
        m_app.m_InvalidFileCount = 0;
    }
    bool stopped = false;
    EmitRows(input, invalidNotMended, &stopped, heic);
    return !stopped;
}

// The rows of one photo's outputs and its status.
void QRepairThread::EmitRows(const RepairInput& input, bool invalidNotMended, bool* stopped, HeicFinding heic)
{
    const QList<RepairResult> rows =
        MakeResultRows(input.path, m_app.m_RepairedPathList, m_app.m_RepairedThumbList, m_app.m_TempFolderPath,
                       [this] { return Stopping(); }, stopped, heic == HeicFinding::KeptAsIs);
    // A stop in the middle leaves the photo unfinished: it shows no part of
    // its outputs, only that it was stopped.
    if (*stopped)
        return;
    for (const RepairResult& row : rows)
        emit ResultRow(input.row, row);
    m_app.m_OutputFileCount = static_cast<unsigned short>(m_app.m_OutputFileCount + rows.size());
    bool mainWritten = false;
    for (const RepairResult& row : rows)
        mainWritten = mainWritten || row.main;
    // A JPEG or HEIC photo whose own picture was not written is not repaired,
    // whatever thumbnails it gave. The header of a sound sample may still
    // mend it, and the row offers that repair: always for a JPEG whose header
    // the writer refused and no further pass mended, so that the person can
    // try a sample; else when its picture data lies behind a scan start.
    const QString kind = QFileInfo(input.path).suffix().toUpper();
    const bool jpeg = kind == QLatin1String("JPG") || kind == QLatin1String("JPEG");
    const bool sampleMayHelp =
        (kind == QLatin1String("HEIC") && heic != HeicFinding::LayoutUnknown) || (jpeg && (invalidNotMended || JpegHasScanStart(input.path)));
    // An output that could not be written whole is no repair: a sample
    // would meet the same full or read-only folder.
    const bool writeFailed = m_app.m_bOutputWriteFailed != 0;
    int status = RepairStatus::NothingWritten;
    if (mainWritten)
        status = RepairStatus::Repaired;
    else if (sampleMayHelp && !writeFailed)
        status = RepairStatus::Failed;
    emit RowStatus(input.row, status);
    if (writeFailed) {
        emit RowNote(input.row,
                     Tr::tr("A repaired file could not be written: the disk is full or cannot be written."));
    } else if (heic == HeicFinding::LayoutUnknown && !mainWritten) {
        emit RowNote(input.row, Tr::tr("Not repaired: only tiled HEIC photos can be rebuilt"));
    } else if (jpeg && !mainWritten && m_app.m_MainTablesDamaged) {
        // A table beyond mending is why no picture came of the photo.
        TableDamage tables;
        tables.quantisation = (m_app.m_MainTablesDamaged & 1) != 0;
        tables.huffman = (m_app.m_MainTablesDamaged & 2) != 0;
        emit RowNote(input.row, JpegOutcomeText(RepairOutcome::TablesDamaged, tables));
    }
    if (status == RepairStatus::Failed)
        emit setCustomButton(static_cast<unsigned int>(input.row));
}

// The advance repair: each photo's header comes from the sample. A row that
// gets no complete output keeps its offer; after a stop the photos not yet
// finished are reported.
void QRepairThread::RepairWithSample()
{
    m_app.bRepairInProgress = 1;
    if (m_app.m_TempFolderPath.isEmpty())
        m_app.m_TempFolderPath = m_app.RunSubfolder(QStringLiteral("RepairedFiles"));
    m_app.m_RefFilePath = m_samplePath;
    const unsigned int total = static_cast<unsigned int>(m_inputs.size());
    QList<int> unfinished;
    for (int i = 0; i < m_inputs.size(); ++i) {
        const RepairInput& input = m_inputs[i];
        if (Stopping()) {
            for (int j = i; j < m_inputs.size(); ++j)
                unfinished << m_inputs[j].row;
            break;
        }
        emit RowStatus(input.row, RepairStatus::SampleRepair);
        const unsigned int started = static_cast<unsigned int>(i) + 1;
        emit ShowProgressLabel(Tr::tr("Repairing file ") + QString::number(started) + ' ' + Tr::tr("of") + ' ' +
                                   QString::number(total),
                               QString::number(started * 100u / total) + QStringLiteral(" %"));
        emit SetFileProgressvalue(started);
        const QString kind = BeginPhoto(input.path);
        {
            jpg_repair engine(m_app);
            if (kind == QLatin1String("HEIC")) {
                const QString out = engine.writeFileWithRef(input.path, m_samplePath);
                if (!out.isEmpty())
                    engine.WriteFileData(out);
            } else {
                engine.ScanRefFile(m_samplePath, input.path);
            }
        }
        bool stopped = Stopping();
        // The photo was offered a sample; without a whole picture it keeps the offer.
        if (!stopped)
            EmitRows(input, true, &stopped);
        if (stopped) {
            for (int j = i; j < m_inputs.size(); ++j)
                unfinished << m_inputs[j].row;
            break;
        }
    }
    m_app.bRepairInProgress = 0;
    emit RunEnded(!unfinished.isEmpty() || Stopping(), unfinished);
}
