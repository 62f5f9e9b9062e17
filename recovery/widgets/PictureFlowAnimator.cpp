/*
 * Advances a fixed-point position towards the target slide and derives from it the angle, place,
 * depth and opacity of the slots in the shared state. start() sets the target and runs the timer,
 * update() does one tick, and stop() puts the position exactly on a slide. A new target during a
 * run does not restart anything; update() turns round if it lies behind.
 */
#include "recovery/widgets/PictureFlowAnimator.h"

#include "recovery/widgets/PictureFlowState.h"

#include <algorithm>
#include <cstdlib>

PictureFlowAnimator::PictureFlowAnimator()
{
    timer.setInterval(0);
}

void PictureFlowAnimator::start(int slide)
{
    target = slide;
    // Direction is chosen only from rest; during a run just the target changes.
    if (!timer.isActive() && state) {
        step = slide < state->centerSlot.index ? -1 : 1;
        timer.start(0);
    }
}

void PictureFlowAnimator::stop(int slide)
{
    step = 0;
    target = slide;
    frame = int64_t(slide) * 65536;
    timer.stop();
}

void PictureFlowAnimator::update()
{
    if (!timer.isActive() || step == 0 || !state)
        return;

    // Full speed two slides or more away, easing in over the last two.
    const int64_t d = std::min<int64_t>(std::llabs(frame - int64_t(target) * 65536), 131072);
    // Maps the distance to an angle from -256 to 256, a quarter turn either side of zero. Two
    // slides away the speed is 33264, about half a slide per tick; one slide away it is 16944. It
    // never falls below 512, so the row does reach its target.
    const int ia = static_cast<int>((d * 1024 - 67108864) / 262144);
    const int speed = static_cast<int>(512 + 16384 * (1024 + fixedSin(ia)) / 1024);
    frame += speed * step;

    // Moving back, the centre is still the slide above the position, and tick counts the way
    // travelled from it. At 2.75 slides, forward gives index 2 and ftick 768; backward gives index
    // 3 and ftick 256.
    int index = static_cast<int>(frame >> 16);
    const int pos = static_cast<int>(frame & 0xffff);
    const int neg = 65536 - pos;
    const int tick = step < 0 ? neg : pos;
    const PFreal ftick = tick >> 6;
    if (step < 0)
        ++index;

    // A slide has fully arrived: the slots are renumbered around it and the overshoot is dropped
    // from the position.
    if (state->centerIndex != index) {
        state->centerIndex = index;
        frame = int64_t(index) * 65536;
        state->centerSlot.index = index;
        for (int i = 0; i < state->leftSlots.size(); ++i)
            state->leftSlots[i].index = index - 1 - i;
        for (int i = 0; i < state->rightSlots.size(); ++i)
            state->rightSlots[i].index = index + 1 + i;
    }

    state->centerSlot.angle = static_cast<int>((int64_t(step) * tick * state->tiltAngle) >> 16);
    state->centerSlot.x = -step * fmul(state->sideOffsetX, ftick);
    state->centerSlot.depth = fmul(state->sideOffsetY, ftick);

    if (state->centerIndex == target) {
        stop(target);
        state->reset();
        return;
    }

    const PFreal gap = state->slideGap;
    for (int i = 0; i < state->leftSlots.size(); ++i) {
        SlideInfo& slot = state->leftSlots[i];
        slot.angle = state->tiltAngle;
        // The gap is in whole units and ftick has 10 fractional bits, so a gap of 40 at ftick 512
        // shifts the row by 20.
        slot.x = -(state->sideOffsetX + PFreal(i) * gap * kPFOne + step * gap * ftick);
        slot.depth = state->sideOffsetY;
    }
    for (int i = 0; i < state->rightSlots.size(); ++i) {
        SlideInfo& slot = state->rightSlots[i];
        slot.angle = -state->tiltAngle;
        slot.x = state->sideOffsetX + PFreal(i) * gap * kPFOne - step * gap * ftick;
        slot.depth = state->sideOffsetY;
    }

    // The slide swinging between the centre and the first side place.
    if (step > 0) {
        SlideInfo& slot = state->rightSlots[0];
        slot.angle = static_cast<int>((int64_t(-neg) * state->tiltAngle) >> 16);
        slot.x = fmul(state->sideOffsetX, neg >> 6);
        slot.depth = fmul(state->sideOffsetY, neg >> 6);
    } else {
        SlideInfo& slot = state->leftSlots[0];
        slot.angle = static_cast<int>((int64_t(pos) * state->tiltAngle) >> 16);
        slot.x = -fmul(state->sideOffsetX, pos >> 6);
        slot.depth = fmul(state->sideOffsetY, pos >> 6);
    }

    if (target < index && step > 0)
        step = -1;
    if (target > index && step < 0)
        step = 1;

    // Fading of the row ends; later rules override earlier ones.
    const int fade = pos >> 9;
    const int n = state->leftSlots.size();
    for (int i = 0; i < n; ++i) {
        state->leftSlots[i].opacity = 256;
        state->rightSlots[i].opacity = 256;
    }
    if (step > 0) {
        state->leftSlots[n - 1].opacity = 0;
        state->leftSlots[n - 2].opacity = 128 - fade;
        state->leftSlots[n - 3].opacity = 256 - fade;
        state->rightSlots[n - 1].opacity = fade;
        state->rightSlots[n - 2].opacity = 128 + fade;
        state->rightSlots[n - 3].opacity = 256;
    } else {
        state->leftSlots[n - 1].opacity = 128 - fade;
        state->leftSlots[n - 2].opacity = 256 - fade;
        state->leftSlots[n - 3].opacity = 256;
        state->rightSlots[n - 1].opacity = 0;
        state->rightSlots[n - 2].opacity = fade;
        state->rightSlots[n - 3].opacity = 128 + fade;
    }
}
