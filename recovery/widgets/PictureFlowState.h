#pragma once

#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/PictureFlowMath.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// Where every visible slide of the cover flow stands, and the slides
// themselves. The per-slide lists always have the same length; the state
// owns the pictures.
class PictureFlowState
{
public:
    PictureFlowState();

    // Side-slide geometry for the current slide width; the places keep their
    // positions until the next reset().
    void reposition();
    // Places every slot of a row at rest around centerIndex.
    void reset();

    int slideCount() const { return static_cast<int>(pictures.size()); }

    QRgb backgroundColor = 0;
    int slideWidth = 150;
    int slideHeight = 200;
    PictureFlow::ReflectionEffect reflectionEffect = PictureFlow::ReflectionBlurred;
    std::vector<std::unique_ptr<QImage>> pictures;   // null while a slide has no picture
    QVector<quint64> sids;
    QVector<qint64> pictureLoaded;
    QVector<quint32> fileSystemTypes;
    QVector<QString> fileNames;

    int tiltAngle = 0;
    int slideGap = 0;
    PFreal sideOffsetX = 0;
    PFreal sideOffsetY = 0;

    SlideInfo centerSlot;
    QVector<SlideInfo> leftSlots;    // nearest first
    QVector<SlideInfo> rightSlots;   // nearest first
    qint64 centerIndex = 0;
};
