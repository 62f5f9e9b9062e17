/*
 * Computes where a row at rest stands: one flat slide in the centre and six tilted ones on each
 * side, mirrored. reposition() turns the slide width into the tilt, gap and offsets that reset()
 * reads, so it has to run first; until then they are zero and the side slides would land on the
 * centre one.
 */
#include "recovery/widgets/PictureFlowState.h"

namespace {
constexpr int kSideSlides = 6;
// 70 degrees in 1/1024 turns, truncated.
constexpr int kTiltAngle = 199;
constexpr int kSlideGap = 40;
}

PictureFlowState::PictureFlowState() = default;

void PictureFlowState::reposition()
{
    tiltAngle = kTiltAngle;
    slideGap = kSlideGap;
    const PFreal w = slideWidth;
    sideOffsetX = (w / 2) * (kPFOne - fixedCos(tiltAngle)) + w * kPFOne;
    sideOffsetY = (w / 2) * fixedSin(tiltAngle) + w * 256;
}

void PictureFlowState::reset()
{
    centerSlot.index = static_cast<int32_t>(centerIndex);
    centerSlot.angle = 0;
    centerSlot.x = 0;
    centerSlot.depth = 0;
    centerSlot.opacity = 256;

    leftSlots.resize(kSideSlides);
    rightSlots.resize(kSideSlides);
    for (int i = 0; i < kSideSlides; ++i) {
        const PFreal along = sideOffsetX + PFreal(i) * slideGap * kPFOne;
        SlideInfo& left = leftSlots[i];
        // The index is not clamped: with centerIndex 0 the left slots get -1 to -6.
        left.index = static_cast<int32_t>(centerIndex - 1 - i);
        left.angle = tiltAngle;
        left.x = -along;
        left.depth = sideOffsetY;
        left.opacity = 256;
        SlideInfo& right = rightSlots[i];
        right.index = static_cast<int32_t>(centerIndex + 1 + i);
        right.angle = -tiltAngle;
        right.x = along;
        right.depth = sideOffsetY;
        right.opacity = 256;
    }
    // The row fades out at both ends.
    leftSlots[kSideSlides - 1].opacity = 0;
    leftSlots[kSideSlides - 2].opacity = 128;
    rightSlots[kSideSlides - 1].opacity = 0;
    rightSlots[kSideSlides - 2].opacity = 128;
}
