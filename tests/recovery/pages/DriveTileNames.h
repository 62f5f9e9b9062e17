#pragma once

#include "recovery/pages/DriveListWindow.h"
#include "recovery/widgets/DriveTile.h"

#include <QLineEdit>
#include <QStringList>

// The names the drive page's tiles show, in their order.
inline QStringList TileNames(const DriveListWindow& page)
{
    QStringList names;
    for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        names << tile->m_pNameBox->text();
    return names;
}
