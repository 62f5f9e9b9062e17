/*
 * Shows a row of slides that glides from one picture to the next and fetches slide pictures as the
 * row approaches them. Slide data, placement and settings sit in one state object, which the
 * animator moves and the renderer draws. Keys and clicks give the animator a target; its timer
 * then calls updateAnimation(), which moves the row by one tick and schedules a render. render()
 * marks the frame stale and calls update(), after which paintEvent() has the renderer redraw it.
 * The five per-slide lists share one index, so they must grow and empty together.
 */
#include "recovery/widgets/PictureFlow.h"

#include "recovery/widgets/PictureFlowAnimator.h"
#include "recovery/widgets/PictureFlowRenderer.h"
#include "recovery/widgets/PictureFlowState.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <utility>

// Owns the three parts. The animator and the renderer hold plain pointers to the state, so it is
// created before them and deleted after them.
struct PictureFlowInternals
{
    PictureFlowState* state = nullptr;
    PictureFlowAnimator* animator = nullptr;
    PictureFlowSoftwareRenderer* renderer = nullptr;
    QTimer renderTimer;
};

PictureFlow::PictureFlow(QWidget* parent)
    : QWidget(parent)
    , d(new PictureFlowInternals)
{
    d->state = new PictureFlowState;
    d->state->reposition();
    d->state->reset();

    d->renderer = new PictureFlowSoftwareRenderer;
    d->renderer->state = d->state;
    d->renderer->widget = this;
    d->renderer->init();

    d->animator = new PictureFlowAnimator;
    d->animator->state = d->state;

    connect(&d->animator->timer, &QTimer::timeout, this, &PictureFlow::updateAnimation);
    connect(&d->renderTimer, &QTimer::timeout, this, &PictureFlow::render);

    // The renderer covers the whole widget with its frame, so Qt need not erase the background
    // first. With static contents a growing widget repaints only the new area, so resizeEvent()
    // asks for a full render itself.
    setAttribute(Qt::WA_StaticContents, true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

PictureFlow::~PictureFlow()
{
    delete d->renderer;
    delete d->animator;
    delete d->state;
    delete d;
}

void PictureFlow::setImageLoader(ImageLoader loader)
{
    // Set the loader before adding slides: a slide fetched without one still counts as loaded and
    // is not asked for again.
    m_loader = std::move(loader);
}

QColor PictureFlow::backgroundColor() const
{
    return QColor(d->state->backgroundColor);
}

void PictureFlow::setBackgroundColor(const QColor& color)
{
    // The alpha of the colour is dropped. The renderer compares this value with its own copy when
    // it paints and then rebuilds its surfaces; slide size and reflection work the same way.
    d->state->backgroundColor = color.rgb();
    triggerRender();
}

QSize PictureFlow::slideSize() const
{
    return QSize(d->state->slideWidth, d->state->slideHeight);
}

void PictureFlow::setSlideSize(QSize size)
{
    d->state->slideWidth = size.width();
    d->state->slideHeight = size.height();
    d->state->reposition();
    triggerRender();
}

PictureFlow::ReflectionEffect PictureFlow::reflectionEffect() const
{
    return d->state->reflectionEffect;
}

void PictureFlow::setReflectionEffect(ReflectionEffect effect)
{
    d->state->reflectionEffect = effect;
    triggerRender();
}

QImage PictureFlow::slide(int index) const
{
    if (index < 0 || index >= slideCount() || !d->state->pictures[index])
        return QImage();
    return *d->state->pictures[index];
}

int PictureFlow::slideCount() const
{
    return d->state->slideCount();
}

int PictureFlow::centerIndex() const
{
    return static_cast<int>(d->state->centerIndex);
}

unsigned long PictureFlow::GetSid(int index) const
{
    return index >= 0 && index < slideCount() ? d->state->sids[index] : 0;
}

unsigned int PictureFlow::GetFileSystemType(int index) const
{
    return index >= 0 && index < slideCount() ? d->state->fileSystemTypes[index] : 0;
}

QString PictureFlow::GetFileName(int index) const
{
    return index >= 0 && index < slideCount() ? d->state->fileNames[index] : QString();
}

bool PictureFlow::isSlideLoaded(int index) const
{
    // True once a fetch was tried, even if the loader gave no picture.
    return index >= 0 && index < slideCount() && d->state->pictureLoaded[index] != 0;
}

QImage PictureFlow::renderedFrame() const
{
    return d->renderer->frame();
}

void PictureFlow::KeyPressSlot(QKeyEvent* event)
{
    keyPressEvent(event);
}

void PictureFlow::addSlide(const QImage& image, unsigned long id, QString fileName, unsigned int fileSystem)
{
    // The count before the append is the new slide's index; fetchPicture() needs it to be valid in
    // all five lists, so they are extended first.
    const int n = slideCount();
    // The first picture stands until the slide's own is produced.
    d->state->pictures.emplace_back(image.isNull() ? nullptr : new QImage(image));
    d->state->pictureLoaded.append(0);
    d->state->sids.append(id);
    d->state->fileSystemTypes.append(fileSystem);
    d->state->fileNames.append(fileName);
    // Only the first seven pictures are fetched while the row is filled.
    if (n <= 6)
        fetchPicture(n, false);
    triggerRender();
}

void PictureFlow::addSlide(const QPixmap& pixmap, unsigned long id, QString fileName, unsigned int fileSystem)
{
    addSlide(pixmap.toImage(), id, std::move(fileName), fileSystem);
}

void PictureFlow::setSlide(int index, const QImage& image)
{
    if (index < 0 || index >= slideCount())
        return;
    d->state->pictures[index].reset(image.isNull() ? nullptr : new QImage(image));
    triggerRender();
}

void PictureFlow::setSlide(int index, const QPixmap& pixmap)
{
    setSlide(index, pixmap.toImage());
}

void PictureFlow::setCenterIndex(int index)
{
    // An empty row gives index 0: the upper limit is -1 and the outer qMax lifts it.
    index = qMax(qMin(index, slideCount() - 1), 0);
    d->state->centerIndex = index;
    d->state->reset();
    d->animator->stop(index);
    triggerRender();
}

void PictureFlow::clear()
{
    d->renderer->forgetSurfaces();
    d->state->pictures.clear();
    d->state->pictureLoaded.clear();
    d->state->sids.clear();
    d->state->fileSystemTypes.clear();
    d->state->fileNames.clear();
    d->state->reset();
    triggerRender();
}

void PictureFlow::showPrevious()
{
    // While the row moves forward, start() only aims it back at the current centre. At rest it
    // goes one slide back; already moving back, the target is two before the centre, so with slide
    // 5 still in the centre a second press changes the target from 4 to 3, and a third leaves it
    // at 3.
    const int step = d->animator->step;
    const int c = centerIndex();
    if (c >= 6)
        fetchIfMissing(c - 6, true);
    if (c >= 7)
        fetchIfMissing(c - 7, true);
    if (step > 0)
        d->animator->start(c);
    else if (step == 0 && c > 0)
        d->animator->start(c - 1);
    else if (step < 0)
        d->animator->target = qMax(0, c - 2);
}

void PictureFlow::showNext()
{
    const int step = d->animator->step;
    const int c = centerIndex();
    // Fetches ahead of the movement, so pictures are ready before their slides come near. The
    // bounds are checked in fetchIfMissing(), so running past the end of the row is harmless here.
    fetchIfMissing(c + 6, true);
    fetchIfMissing(c + 7, true);
    if (step < 0)
        d->animator->start(c);
    else if (step == 0 && c < slideCount() - 1)
        d->animator->start(c + 1);
    else if (step > 0)
        d->animator->target = qMin(c + 2, slideCount() - 1);
}

void PictureFlow::showSlide(int index)
{
    index = qMin(qMax(index, 0), slideCount() - 1);
    // Covers six slides before the target and five after it, cut at the row's ends: target 20
    // gives 14 to 25, target 3 gives 0 to 8.
    for (int i = qMax(index, 6) - 6; i <= index + 5 && i < slideCount(); ++i)
        fetchIfMissing(i, false);
    if (index != d->state->centerSlot.index)
        d->animator->start(index);
}

void PictureFlow::render()
{
    d->renderer->dirty = true;
    update();
}

void PictureFlow::triggerRender()
{
    // Restarting a single-shot timer of zero length merges several requests made in one pass of
    // the event loop into one render.
    d->renderTimer.setSingleShot(true);
    d->renderTimer.start(0);
}

void PictureFlow::updateAnimation()
{
    const int before = centerIndex();
    d->animator->update();
    triggerRender();
    // The centre index changes only when a slide has fully arrived, so listeners hear once per
    // slide passed and not once per tick.
    if (centerIndex() != before)
        emit centerIndexChanged(centerIndex());
}

void PictureFlow::paintEvent(QPaintEvent*)
{
    d->renderer->paint();
}

void PictureFlow::resizeEvent(QResizeEvent* event)
{
    // The renderer compares the widget's size with its own when it paints and rebuilds its frame
    // there.
    triggerRender();
    QWidget::resizeEvent(event);
}

void PictureFlow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (!back && !forward) {
        event->ignore();
        return;
    }
    // Control with an arrow jumps ten slides in that direction.
    if (event->modifiers() == Qt::ControlModifier)
        showSlide(centerIndex() + (back ? -10 : 10));
    else if (back)
        showPrevious();
    else
        showNext();
    announceCentre();
    event->accept();
}

void PictureFlow::mousePressEvent(QMouseEvent* event)
{
    const int x = static_cast<int>(std::lround(event->localPos().x()));
    if (x > width() / 2)
        showNext();
    else
        showPrevious();
    announceCentre();
}

void PictureFlow::announceCentre()
{
    if (slideCount() == 0)
        return;
    // A click or key sets the row moving; the slide it stops on is the one
    // chosen, not the one still passing through the centre.
    const int c = d->animator->step != 0 ? qBound(0, d->animator->target, slideCount() - 1) : centerIndex();
    // This is the two-argument signal, not the slot that moves the row. It is sent on every
    // handled press, even when the row is at its end and stays put.
    emit showSlide(GetSid(c), GetFileSystemType(c));
}

void PictureFlow::fetchPicture(int index, bool substitute)
{
    QImage image = m_loader ? m_loader(d->state->sids[index], d->state->fileSystemTypes[index]) : QImage();
    if (substitute && image.isNull())
        image = QImage(QStringLiteral(":/images/Resources/img_ThumbFile.png"));
    // A slide whose picture cannot be produced keeps its first one.
    if (!image.isNull())
        d->state->pictures[index].reset(new QImage(image));
    // Set even when no picture came, so a failing entry is asked for only once.
    d->state->pictureLoaded[index] = 1;
}

void PictureFlow::fetchIfMissing(int index, bool substitute)
{
    if (index >= 0 && index < slideCount() && !d->state->pictureLoaded[index])
        fetchPicture(index, substitute);
}

void Browser::KeyPressSlot(QKeyEvent* event)
{
    keyPressEvent(event);
}

void Browser::keyPressEvent(QKeyEvent* event)
{
    PictureFlow::keyPressEvent(event);
}
