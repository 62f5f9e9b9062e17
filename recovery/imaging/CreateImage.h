#pragma once

#include "recovery/chrome/TaskWindowFrame.h"

// The first step of disk-image creation: the source disk or volume and its
// sector range. One window for the whole run, kept in pApp.m_pCreateImage.
class CreateImage : public TaskWindowFrame
{
    Q_OBJECT
public:
    explicit CreateImage(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // No source chosen: no current drive, sector range 0 to 0.
    void OnInitRange();
    // Fills the source list from the drive list; called right after the window is shown.
    void ShowDriveList();
};
