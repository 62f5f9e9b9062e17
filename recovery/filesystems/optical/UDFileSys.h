#pragma once

#include <QObject>
#include <QString>

class CDFilesys;

// The UDF reader of one data track: finds the anchor, the volume descriptor
// sequence (partition and logical volume descriptors) and the file set, and
// adds the volume's root to the results.
class UDFileSys : public QObject
{
    Q_OBJECT
public:
    explicit UDFileSys(QObject* parent = nullptr);
    ~UDFileSys() override;

    void SetParameters(unsigned char imageMode);
    void ReadMedia(void* reader);
    void CleanUp();

    // The revision text ("2.50", "1.02") of two revision bytes.
    static QString RevisionText(unsigned char high, unsigned char low);
    // A dstring identifier: 8-bit (compression 8) or UCS-2 (16), at most
    // `length` bytes of the field.
    static QString GetVolIdentifier(const unsigned char* field, unsigned short length);

    QString m_strVolumeIdentifier;
    QString m_strRevision;

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void ProcessInfo(const QString& text);
    void StopProcess(int state);

private:
    bool FillAnchorToLVD();
    bool ReadValidPVDLVD(int which);
    bool ReadSector(uint64_t sector, unsigned char* out);

    CDFilesys* m_pReader = nullptr;
    unsigned char m_bImageMode = 0;
    unsigned char m_anchor[2352] = {};
    uint64_t m_nBase = 0;
    uint64_t m_nSequenceSector = 0;
    uint64_t m_nPartitionStart = 0;
    uint64_t m_nPartitionLength = 0;
    uint64_t m_nFileSetBlock = 0;
    uint32_t m_nVirtualMap = 0;
    uint32_t m_nSparableMap = 0;
    uint32_t m_nMetadataMap = 0;
    uint64_t m_nMetadataFile = 0;
};
