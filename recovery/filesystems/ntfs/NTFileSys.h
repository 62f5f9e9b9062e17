#pragma once

#include <QObject>

// NTFS engine: boot sector, MFT records, data runs and the deep MFT search.
class NTFileSys : public QObject
{
    Q_OBJECT
public:
    explicit NTFileSys(QObject* parent = nullptr);
    ~NTFileSys() override;
};
