#pragma once

#include <cstdint>
#include <vector>

// Records of the log-file reader. Lists are singly linked through pNext,
// nodes calloc'd (zeroed) and owned by the reader unless said otherwise.

// One run of the log file's data: clusters first .. first + count.
struct tagLogRun
{
    uint32_t dwFirst;
    uint32_t dwCount;
    tagLogRun* pNext;
};

// A chain of clusters: a run of `dwCount` clusters from `dwFirst`.
struct Clist
{
    uint32_t dwFirst;
    uint32_t dwCount;
    Clist* pNext;
};

#pragma pack(push, 1)

// One deleted file the log is searched for; filled by the user of the reader.
struct tagDelFile
{
    uint64_t qwKey;             // the caller's id of the file
    uint64_t qwLcn;             // LCN and VCN of the MFT part holding its record
    uint64_t qwVcn;
    uint16_t wClusterIndex;
    uint16_t wRecordOffset;
    uint16_t wDataAttrOffset;   // of its $DATA attribute in the record
    uint8_t bCompressed;
    Clist* pChain;              // scratch chain (of the list's first file only)
    tagDelFile* pNext;
};

// One log record that changed the run list or the sizes of a deleted file.
struct _MAIN_TRANSACTION
{
    uint64_t qwLsn;
    uint64_t qwReserved;
    uint64_t qwKey;
    uint8_t abyClient[8];       // client data length and client id of the log record
    uint16_t wAttrOffset;
    uint16_t wDataLength;
    uint16_t wClusterIndex;
    uint8_t* pData;             // calloc'd copy of the redo or undo data
    _MAIN_TRANSACTION* pNext;
};

#pragma pack(pop)

// The transactions of one deleted file.
struct _TRANSACTIONLIST
{
    uint64_t qwKey;
    _MAIN_TRANSACTION* pTrans;  // copies, owned
    _TRANSACTIONLIST* pNext;
};

// A cluster chain decoded from one run-list transaction.
struct TRANS_READ_CHAIN
{
    uint64_t qwKey;
    uint64_t qwTotal;
    Clist* pChain;
    TRANS_READ_CHAIN* pNext;
};

struct _BUFFER_LIST
{
    uint8_t* pData;
    uint32_t dwLength;
    _BUFFER_LIST* pNext;
};

// What the log gave for one deleted file.
struct tagDelFileData
{
    uint64_t qwKey;
    uint64_t qwTotal;           // clusters
    uint64_t qwSize;            // bytes
    uint8_t bDone;
    Clist* pChain;
    unsigned char* pRunBuffer;  // the run list decoded by the NTFS engine
    uint64_t qwRunBufferSize;   // the decoder's two outputs: buffer size and sectors
    uint64_t qwRunSectors;
    uint8_t bCompressed;
    tagDelFileData* pNext;
};

// Reader of an NTFS volume's $LogFile: walks its "RCRD" record pages, keeps
// the log records that rewrote the run list (UpdateMappingPairs) or the sizes
// (SetNewAttributeSizes) of the deleted files it was given, and turns them
// into a cluster chain and a size per file. It reads through the program's
// one NTFS engine object and reads nothing when there is none.
class NTFSLog
{
public:
    NTFSLog();
    ~NTFSLog();
    NTFSLog(const NTFSLog&) = delete;
    NTFSLog& operator=(const NTFSLog&) = delete;

    void Initialize() {}

    // Record walk.
    bool InitRCRD(long long start, long long length);
    int ReadCurrentSector(long long sector, unsigned char* buffer, unsigned long bytes);
    static void SetRCRDSign(unsigned char* page);
    unsigned char ProcessLogFileContents();
    static long long FindNextTranLSN(long long lsn, int size, int end);
    bool GetContinue(long long page, long long end);
    unsigned long GetDelFileCount() const;

    // Transactions into chains and sizes.
    void ProcessTransactions();
    void GetCluster(unsigned char* runs, int length);
    void EraseDuplicate(_MAIN_TRANSACTION* list);
    _MAIN_TRANSACTION* SortList(_MAIN_TRANSACTION* list);
    void GroupingSizeTrans();
    void GroupingDataRunTrans();
    void GetDataRun();
    void MapWithSize(TRANS_READ_CHAIN* chain, unsigned char* runs, int length);
    void CheckFileSize(_MAIN_TRANSACTION* list);
    void SetFileSize();
    uint64_t FindMaxSize(unsigned long key) const;
    Clist* GetMaxClusterValue(unsigned long key) const;
    uint64_t TotalClusterToRead(unsigned long key, Clist* chain);
    void SetClusterChain(Clist* chain);
    static _BUFFER_LIST* FindCorrectValue(_BUFFER_LIST* list, unsigned char value);
    static unsigned long GetTranscationCount(_MAIN_TRANSACTION* list);
    static void ToHex(unsigned int value, char* out);

    void FreeGetChain();
    static void DeleteClusterChain(Clist* chain);
    static void FreeBufferList(_BUFFER_LIST* list);
    static void DeleteMainTransList(_MAIN_TRANSACTION* list);
    static void FreeGroupingList(_TRANSACTIONLIST* list);
    void FreeDelFileData();
    void CleanAll();

    // Page in use; a gathered record longer than one page lives in m_record.
    unsigned char* m_pPage = nullptr;
    long long m_nFirstPage = 0;
    long long m_nEndPage = 0;
    long long m_nCurPage = 0;
    unsigned long long m_nPagesScanned = 0;
    long long m_nWrapPage = 0;
    long long m_nLogStart = 0;
    long long m_nFirstFileSize = 0;
    unsigned int m_nDelFileCount = 0;
    unsigned short m_nSectorsPerCluster = 0;
    unsigned short m_nSectorsPerPage = 8;
    unsigned char m_bInitialised = 0;
    unsigned char m_bWrapped = 0;          // a gathered record went on at the log start
    unsigned char m_bSecondPass = 0;
    unsigned char m_bToFirstRun = 0;
    unsigned char m_bRunsUsed = 0;
    unsigned char m_bResult = 0;

    _MAIN_TRANSACTION* m_pUndoRunHead = nullptr;
    _MAIN_TRANSACTION* m_pUndoRunTail = nullptr;
    _MAIN_TRANSACTION* m_pRedoRunHead = nullptr;
    _MAIN_TRANSACTION* m_pRedoRunTail = nullptr;
    _MAIN_TRANSACTION* m_pSizeHead = nullptr;
    _MAIN_TRANSACTION* m_pSizeTail = nullptr;
    _TRANSACTIONLIST* m_pRunGroupHead = nullptr;
    _TRANSACTIONLIST* m_pRunGroupTail = nullptr;
    _TRANSACTIONLIST* m_pSizeGroupHead = nullptr;
    _TRANSACTIONLIST* m_pSizeGroupTail = nullptr;
    TRANS_READ_CHAIN* m_pReadChainHead = nullptr;
    TRANS_READ_CHAIN* m_pReadChainTail = nullptr;
    tagLogRun* m_pLogRuns = nullptr;       // the user's
    tagDelFileData* m_pDelDataHead = nullptr;
    tagDelFileData* m_pDelDataTail = nullptr;
    tagDelFile* m_pDelFiles = nullptr;     // the user's
    tagDelFile* m_pDelFileCursor = nullptr;

    static constexpr unsigned int kPageBytes = 4096;
    static constexpr unsigned int kPageHeader = 64;
    static constexpr unsigned int kPageData = kPageBytes - kPageHeader;
    static constexpr unsigned int kRecordHeader = 48;
    static constexpr long long kMaxClientData = 409552;

private:
    // Reads the page at `sector` into `page` and repairs it; false when it is no record page.
    bool ReadPage(long long sector, unsigned char* page);
    // The page after `page`: 8 sectors on, across the log's runs; -1 past the last.
    long long NextPage(long long page) const;
    // Takes in one whole log record.
    void TakeRecord(const unsigned char* record, uint32_t bytes);
    bool RecordEndsInPage(const unsigned char* page, uint32_t offset) const;
    void Append(_MAIN_TRANSACTION*& head, _MAIN_TRANSACTION*& tail, const unsigned char* record, uint64_t key,
                const unsigned char* data, uint16_t length, uint16_t attrOffset);
    // Decodes mapping pairs through the NTFS engine into `result`'s run buffer.
    void DecodeRunBuffer(tagDelFileData* result, const unsigned char* runs, int length);
    tagDelFileData* AppendResult(uint64_t key);
    const tagDelFile* DelFileOf(uint64_t key) const;
    const _TRANSACTIONLIST* SizeGroupOf(uint64_t key) const;
    void Group(_MAIN_TRANSACTION* list, _TRANSACTIONLIST*& head, _TRANSACTIONLIST*& tail, bool writeKey);
    bool TakeSizedChain(tagDelFileData* result, _MAIN_TRANSACTION* list);

    std::vector<unsigned char> m_page;     // backs m_pPage
    tagDelFileData* m_pCurrent = nullptr;  // the result being filled
};
