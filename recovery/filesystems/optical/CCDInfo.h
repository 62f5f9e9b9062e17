#pragma once

#include <QStringList>

// The optical drives of the machine and the discs in them.
class CCDInfo
{
public:
    CCDInfo();

    // Records every optical drive present now.
    void EnumCDDrivesandLetters();

    // "/dev/" + kernel name of each drive, and whether it holds a disc.
    QStringList m_listDrives;
    QList<bool> m_listHasDisc;
};
