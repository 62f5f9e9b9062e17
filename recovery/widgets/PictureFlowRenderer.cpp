/*
 * Draws the row of slides column by column into an off-screen frame and copies that to the widget.
 * paint() first adapts to a new widget size or changed settings, then redraws the frame if it is
 * marked dirty. renderSlides() goes from the centre outwards, and renderSlide() casts one ray per
 * screen column to find which slide column it meets. Surfaces are the scaled slides with their
 * reflection, stored turned on their side so that one slide column is one contiguous scan line;
 * they are cached by slide index.
 */
#include "recovery/widgets/PictureFlowRenderer.h"

#include "recovery/widgets/PictureFlowState.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <utility>

namespace {

// Exponential smoothing of the colour bytes along one line of pixels.
void blurLine(QImage& image, int x0, int y0, int dx, int dy, int count)
{
    // The running colour has four extra bits and moves halfway to each pixel it meets: starting
    // from 0, two pixels of 200 become 100 and 150. The first pixel keeps its value.
    if (count <= 0)
        return;
    QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y0)) + x0;
    int r = qRed(*p) << 4, g = qGreen(*p) << 4, b = qBlue(*p) << 4;
    for (int i = 1; i < count; ++i) {
        const int x = x0 + i * dx, y = y0 + i * dy;
        QRgb* q = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        r += ((qRed(*q) << 4) - r) >> 1;
        g += ((qGreen(*q) << 4) - g) >> 1;
        b += ((qBlue(*q) << 4) - b) >> 1;
        *q = qRgba(r >> 4, g >> 4, b >> 4, qAlpha(*q));
    }
}

void blurRect(QImage& image, int left, int top, int right, int bottom)
{
    right = qMin(right, image.width() - 1);
    bottom = qMin(bottom, image.height() - 1);
    const int cols = right - left + 1, rows = bottom - top + 1;
    if (cols <= 0 || rows <= 0)
        return;
    // A single pass smears colour in its own direction only, so each round runs down, right, up
    // and left. The right and bottom bounds are inclusive.
    for (int round = 0; round < 2; ++round) {
        for (int x = left; x <= right; ++x)
            blurLine(image, x, top, 0, 1, rows);
        for (int y = top; y <= bottom; ++y)
            blurLine(image, left, y, 1, 0, cols);
        for (int x = left; x <= right; ++x)
            blurLine(image, x, bottom, 0, -1, rows);
        for (int y = top; y <= bottom; ++y)
            blurLine(image, right, y, -1, 0, cols);
    }
}

void placeOnSide(const QImage& scaled, QImage& surface, int hofs)
{
    // Column x of the slide becomes line x of the surface, with hofs pixels left free before it;
    // the surface must be at least hofs plus the slide's height wide.
    for (int x = 0; x < scaled.width(); ++x) {
        QRgb* line = reinterpret_cast<QRgb*>(surface.scanLine(x));
        for (int y = 0; y < scaled.height(); ++y)
            line[hofs + y] = scaled.pixel(x, y);
    }
}

int blend(int pixel, int background, int opacity)
{
    // 256 gives the pure pixel and 0 the pure background. Each term is rounded down on its own, so
    // 255 over 255 at 128 gives 254.
    return pixel * opacity / 256 + background * (256 - opacity) / 256;
}

} // namespace

// Surfaces go in at cost 1, so the cache holds at most 100 and deletes old ones itself.
PictureFlowSoftwareRenderer::PictureFlowSoftwareRenderer()
    : surfaceCache(100)
{
}

PictureFlowSoftwareRenderer::~PictureFlowSoftwareRenderer()
{
    surfaceCache.clear();
    delete blankSurface;
}

QImage* PictureFlowSoftwareRenderer::prepareSurface(const QImage& picture, int w, int h, QRgb background, int effect)
{
    const QImage scaled = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    // The caller owns the result. For a height of 300, a line holds 100 pixels of background, 300
    // of slide and 200 of reflection.
    auto* result = new QImage(2 * h, w, QImage::Format_RGB32);
    result->fill(background);
    const int hofs = h / 3;
    placeOnSide(scaled, *result, hofs);

    if (effect != PictureFlow::ReflectionNone) {
        const int ht = h - hofs;
        for (int x = 0; x < w; ++x) {
            QRgb* line = reinterpret_cast<QRgb*>(result->scanLine(x));
            for (int y = 0; y < ht; ++y) {
                const QRgb pixel = scaled.pixel(x, h - 1 - y);
                // The mirrored picture starts at half strength (128 of 256) next to the slide and
                // fades to nothing at the far end.
                const int a = (ht - y) * 128 / ht;
                const auto mix = [&](int p, int bg) { return (256 - a) * bg / 256 + a * p / 256; };
                line[h + hofs + y] = qRgba(mix(qRed(pixel), qRed(background)), mix(qGreen(pixel), qGreen(background)),
                                           mix(qBlue(pixel), qBlue(background)), 255);
            }
        }
        // The blurred area starts at h, before the slide ends at h + hofs, so the slide is laid
        // down again to restore its sharp lower part.
        if (effect == PictureFlow::ReflectionBlurred) {
            blurRect(*result, h, 0, 2 * h - 1, w - 1);
            placeOnSide(scaled, *result, hofs);
        }
    }
    return result;
}

void PictureFlowSoftwareRenderer::init()
{
    if (!widget)
        return;
    forgetSurfaces();

    size = widget->size();
    frameBuffer = QImage(size, QImage::Format_RGB32);
    frameBuffer.fill(cachedBackground);

    const int hw = (size.width() + 1) / 2;
    const int hh = (size.height() + 1) / 2;
    columnRays.resize(2 * hw);
    for (int i = 0; i < hw; ++i) {
        // Slope of the ray through the middle of a column: its offset from the centre divided by
        // the frame height, in 1/1024. With a height of 400, column offset 200 gives 513, about
        // one half. The left half mirrors the right.
        const PFreal g = hh > 0 ? (512 + PFreal(i) * 1024) / (2 * hh) : 0;
        columnRays[hw - 1 - i] = -g;
        columnRays[hw + i] = g;
    }
    dirty = true;
}

void PictureFlowSoftwareRenderer::paint()
{
    if (!widget)
        return;
    if (widget->size() != size)
        init();
    const QSize slideSize(state->slideWidth, state->slideHeight);
    // The cached copies must be updated before drawing, because surface() and renderSlide() take
    // the background from them.
    if (state->backgroundColor != cachedBackground || state->reflectionEffect != cachedEffect
        || slideSize != cachedSlideSize) {
        cachedBackground = state->backgroundColor;
        cachedEffect = state->reflectionEffect;
        cachedSlideSize = slideSize;
        forgetSurfaces();
    }
    if (dirty) {
        frameBuffer.fill(state->backgroundColor);
        renderSlides();
        dirty = false;
    }
    QPainter painter(widget);
    painter.drawImage(QPoint(0, 0), frameBuffer);
}

void PictureFlowSoftwareRenderer::forgetSurfaces()
{
    // Pointers obtained from surface() are dead after this. The blank surface is not in the cache,
    // so it is deleted separately.
    surfaceCache.clear();
    surfaceSource.clear();
    delete blankSurface;
    blankSurface = nullptr;
}

QImage* PictureFlowSoftwareRenderer::surface(int slide)
{
    if (!state || slide < 0 || slide >= state->slideCount())
        return nullptr;

    const QImage* picture = state->pictures[slide].get();
    if (!picture || picture->isNull()) {
        surfaceCache.remove(slide);
        surfaceSource.remove(slide);
        // One blank surface, black with a grey frame, serves all slides that have no picture.
        if (!blankSurface) {
            const int w = state->slideWidth, h = state->slideHeight;
            QImage blank(w, h, QImage::Format_RGB32);
            QPainter painter(&blank);
            QLinearGradient gradient(QPointF(w * 4 / 10, 0), QPointF(w * 6 / 10, h));
            gradient.setColorAt(0, Qt::black);
            gradient.setColorAt(1, Qt::black);
            painter.fillRect(0, 0, w, h, gradient);
            painter.setPen(QPen(QColor(64, 64, 64), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(2, 2), QPoint(w - 2, h - 2)));
            painter.end();
            blankSurface = prepareSurface(blank, w, h, cachedBackground, state->reflectionEffect);
        }
        return blankSurface;
    }

    const auto source = surfaceSource.constFind(slide);
    // A replaced picture has another cache key, which forces a rebuild. The key alone is not
    // enough, since the cache may have dropped the surface meanwhile.
    if (source != surfaceSource.constEnd() && *source == picture->cacheKey()) {
        if (QImage* cached = surfaceCache.object(slide))
            return cached;
    }
    QImage* prepared =
        prepareSurface(*picture, state->slideWidth, state->slideHeight, cachedBackground, state->reflectionEffect);
    // The cache takes ownership and deletes an older surface of this slide. The pointer returned
    // stays the cache's, so it must be used before further surfaces are requested.
    surfaceCache.insert(slide, prepared, 1);
    surfaceSource.insert(slide, picture->cacheKey());
    return prepared;
}

QRect PictureFlowSoftwareRenderer::renderSlide(const SlideInfo& place, int col1, int col2)
{
    const QRect empty(QPoint(0, 0), QPoint(-1, -1));
    if (place.opacity == 0)
        return empty;
    QImage* src = surface(place.index);
    if (!src)
        return empty;

    const int w = frameBuffer.width();
    const int h = frameBuffer.height();
    const int sw = src->height();
    const int sh = src->width();

    // A negative bound means no limit. Swapping comes first so that 0 and -1, passed when the left
    // edge is already reached, become column 0 alone and not the full width.
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = col1 >= 0 ? col1 : 0;
    col2 = col2 >= 0 ? col2 : w - 1;
    col1 = qMin(col1, w - 1);
    col2 = qMin(col2, w - 1);

    const PFreal sdx = fixedCos(place.angle);
    const PFreal sdy = fixedSin(place.angle);
    const PFreal slideWidth = state->slideWidth;
    const PFreal xs = place.x - (slideWidth * sdx) / 2;
    const PFreal ys = place.depth - (slideWidth * sdy) / 2;
    const PFreal dist0 = PFreal(h) * kPFOne;

    // Projects the slide's left edge to find the first column worth testing. The viewer stands one
    // frame height away, so a facing slide 150 wide at x 0 in a frame 800 wide starts near column
    // 325.
    int xi = static_cast<int>(qMax<PFreal>(0, (PFreal(w) * 512 + fdiv(xs * h, dist0 + ys)) >> kPFShift));
    if (xi >= w)
        return empty;

    // With the right side at -1 the rectangle counts as empty until a column is drawn.
    QRect rect(QPoint(xi, 0), QPoint(-1, h - 1));
    bool first = true;
    for (int c = qMax(xi, col1); c <= col2 && c < columnRays.size(); ++c) {
        const PFreal r = columnRays[c];
        PFreal dist = dist0;
        // Finds where the ray crosses the tilted slide; k is 0 when the two are parallel and never
        // meet. The sine table starts at 3, so a slide at angle 0 takes this branch too.
        if (sdy != 0) {
            const PFreal k = r - fdiv(sdx, sdy);
            if (k == 0)
                continue;
            dist = dist0 - fdiv(r * h - place.x + (place.depth * sdx) / sdy, k);
        }
        if (dist < 0)
            continue;
        const PFreal hit = fmul(dist, r);
        if (sdx == 0)
            break;
        const PFreal column = sw / 2 + (fdiv(hit - place.x, sdx) >> kPFShift);
        // Hits move to the right along the slide as c grows, so past its right edge nothing more
        // can follow, while before its left edge later columns still may.
        if (column >= sw)
            break;
        if (column < 0)
            continue;
        rect.setRight(c);
        if (first) {
            rect.setLeft(c);
            first = false;
        }

        // Source step per screen row: 1024 at one frame height away is one pixel per row, and
        // twice the distance takes every second pixel. Drawing starts at the middle row and runs
        // up and down together until either end leaves the frame or the surface.
        const int dy = static_cast<int>(dist / h);
        int p1 = (sh / 2) * 1024 - dy / 2;
        int p2 = (sh / 2) * 1024 + dy / 2;
        int y1 = h / 2;
        int y2 = y1 + 1;
        const QRgb* line = reinterpret_cast<const QRgb*>(src->constScanLine(static_cast<int>(column)));
        const QRgb bg = cachedBackground;
        while (y1 >= 0 && y2 < h && p1 >= 0 && (p2 >> 10) < sh) {
            QRgb a = line[p1 >> 10];
            QRgb b = line[p2 >> 10];
            // A fading slide is mixed with the plain background, not with what was drawn behind
            // it.
            if (place.opacity != 256) {
                const int o = place.opacity;
                a = qRgba(blend(qRed(a), qRed(bg), o), blend(qGreen(a), qGreen(bg), o), blend(qBlue(a), qBlue(bg), o), 255);
                b = qRgba(blend(qRed(b), qRed(bg), o), blend(qGreen(b), qGreen(bg), o), blend(qBlue(b), qBlue(bg), o), 255);
            }
            reinterpret_cast<QRgb*>(frameBuffer.scanLine(y1))[c] = a;
            reinterpret_cast<QRgb*>(frameBuffer.scanLine(y2))[c] = b;
            p1 -= dy;
            p2 += dy;
            --y1;
            ++y2;
        }
    }
    return rect;
}

void PictureFlowSoftwareRenderer::renderSlides()
{
    const QRect centre = renderSlide(state->centerSlot);
    int c1 = centre.left();
    int c2 = centre.right();
    // Slots must be ordered from the centre outwards: each slide gets only the columns beyond
    // those already covered, so nearer slides hide farther ones. A slide that drew nothing leaves
    // the limit where it was.
    for (const SlideInfo& slot : state->leftSlots) {
        const QRect r = renderSlide(slot, 0, c1 - 1);
        if (r.left() <= r.right() && r.top() <= r.bottom())
            c1 = r.left();
    }
    for (const SlideInfo& slot : state->rightSlots) {
        const QRect r = renderSlide(slot, c2 + 1, frameBuffer.width());
        if (r.left() <= r.right() && r.top() <= r.bottom())
            c2 = r.right();
    }
}
