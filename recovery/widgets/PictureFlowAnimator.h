#pragma once

#include <QTimer>

#include <cstdint>

class PictureFlowState;

// Moves the cover-flow row smoothly towards a target slide, one tick per
// pass of the event loop, slowing down over the last two slides.
class PictureFlowAnimator
{
public:
    PictureFlowAnimator();

    void start(int slide);
    void stop(int slide);
    void update();

    PictureFlowState* state = nullptr;
    int target = 0;
    int step = 0;     // -1 towards lower indices, +1 towards higher, 0 idle
    int64_t frame = 0; // 48.16: slide index above the low 16 bits, fraction in them
    QTimer timer;
};
