#pragma once

#include <QObject>
#include <QString>

// Reader of HFS and HFS+ volumes on optical discs.
class HFSFileSys : public QObject
{
    Q_OBJECT
public:
    explicit HFSFileSys(QObject* parent = nullptr);
    ~HFSFileSys() override;

    void SetParameters(unsigned char imageMode);
    // Lists the volume of the reader's current session; 0 when none was found.
    int ReadMedia(void* reader);
    void CleanUp();

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void ProcessInfo(const QString& text);
    void StopProcess(int state);

private:
    unsigned char m_bImageMode = 0;
};
