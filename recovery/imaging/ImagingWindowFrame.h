#pragma once

#include "recovery/chrome/TaskWindowFrame.h"

class QCloseEvent;

// What the four imaging windows (Create Image, the progress window, Image
// Created, Load Image) share beyond the task window's frame: every close
// request but Back's asks whether the program is to end, and is refused
// while a worker or something of the window's own still runs.
class ImagingWindowFrame : public TaskWindowFrame
{
    Q_OBJECT
public slots:
    // The title bar's close goes through closeEvent, as the window manager's does.
    void OnClose() override;
    // Back closes the window without the question: the page it leads to is up.
    void OnBack() override;

protected:
    using TaskWindowFrame::TaskWindowFrame;

    // Create Image offers the laboratory consultation before the program ends.
    virtual bool OffersConsultation() const { return false; }
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bGoingBack = false;
};
