#pragma once

#include "recovery/widgets/PictureFlowMath.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QVector>

class PictureFlowState;
class QWidget;

class PictureFlowAbstractRenderer
{
public:
    virtual ~PictureFlowAbstractRenderer() = default;
    virtual void init() = 0;
    virtual void paint() = 0;

    PictureFlowState* state = nullptr;
    bool dirty = false;
    QWidget* widget = nullptr;
};

// Draws the row column by column: each slide picture is prepared once into a
// surface turned on its side, and each screen column is filled from one
// contiguous surface line found by casting a ray onto the tilted slide.
class PictureFlowSoftwareRenderer : public PictureFlowAbstractRenderer
{
public:
    PictureFlowSoftwareRenderer();
    ~PictureFlowSoftwareRenderer() override;

    void init() override;
    void paint() override;

    // Drops every prepared surface, the blank one too: the pictures they
    // were made from are gone, or the slide size, background or reflection
    // they were made for has changed.
    void forgetSurfaces();

    QImage* surface(int slide);
    QRect renderSlide(const SlideInfo& place, int col1 = -1, int col2 = -1);
    void renderSlides();

    // The off-screen view, as drawn by the last paint.
    const QImage& frame() const { return frameBuffer; }

    // Prepares the surface of one picture: scaled, on its side, with its
    // reflection. The caller owns the result.
    static QImage* prepareSurface(const QImage& picture, int width, int height, QRgb background, int effect);

private:
    QSize size;
    QRgb cachedBackground = 0;
    int cachedEffect = -1;
    QSize cachedSlideSize;
    QImage frameBuffer;
    QVector<PFreal> columnRays;
    QImage* blankSurface = nullptr;
    QCache<int, QImage> surfaceCache;
    // The cache key of the picture each surface was made from. Not its
    // address: a picture freed with its folder leaves its address to the
    // next folder's pictures, whose slides would then show the old surface.
    QHash<int, qint64> surfaceSource;
};
