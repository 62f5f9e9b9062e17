#pragma once

#include <QObject>

// Reader of HFS file systems on optical discs.
class HFSFileSys : public QObject
{
    Q_OBJECT
public:
    explicit HFSFileSys(QObject* parent = nullptr);
    ~HFSFileSys() override;

    // Releases the record lists of the last optical scan.
    void CleanUp();
};
