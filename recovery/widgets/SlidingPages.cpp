/*
 * Slides between the pages of a stack by animating two widgets at once, the current page out and
 * the next one in. The next and previous calls pick an index and report which arrows stay usable,
 * the index call wraps it into range, and the private step builds the animation. A slide leaves
 * the current index alone until its animation ends; meanwhile m_now, m_next and m_pointNow carry
 * what the end needs, and m_active turns further slides away.
 */
#include "recovery/widgets/SlidingPages.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

CustomSlidesWidget::CustomSlidesWidget(QWidget* parent) : QStackedWidget(parent) {}

// The signal describes the page about to be reached: with 4 pages, leaving index 2 lands on the
// last one, so next is off.
void CustomSlidesWidget::slideInNext()
{
    const int now = currentIndex();
    const int pages = count();
    if (pages == 1)
        emit buttonHandle(false, false);
    else if (now + 2 == pages)
        emit buttonHandle(true, false);
    else if (now < pages - 2)
        emit buttonHandle(true, true);
    if (m_wrap || now < pages - 1)
        slideInIdx(now + 1);
}

void CustomSlidesWidget::slideInPrev()
{
    const int now = currentIndex();
    const int pages = count();
    if (pages > 1) {
        if (now >= 2)
            emit buttonHandle(true, true);
        else if (now == 1)
            emit buttonHandle(false, true);
        else if (!m_wrap)
            return;
    } else if (pages == 1) {
        emit buttonHandle(false, false);
        if (now <= 0 && !m_wrap)
            return;
    }
    slideInIdx(now - 1);
}

void CustomSlidesWidget::slideInIdx(int index, t_direction direction)
{
    const int pages = count();
    if (pages == 0)
        return;
    if (index > pages - 1) {
        direction = RIGHT2LEFT;
        // One past the end comes round to the start: 3 of 3 pages gives 0.
        index = index % pages;
    } else if (index < 0) {
        direction = LEFT2RIGHT;
        // Adding the count first keeps the remainder from being negative: -1 of 3 pages gives 2.
        index = (index + pages) % pages;
    }
    slideInWgt(widget(index), direction);
}

void CustomSlidesWidget::slideInWgt(QWidget* next, t_direction direction)
{
    if (m_active)
        return;
    m_active = true;
    const int now = currentIndex();
    const int nextIndex = indexOf(next);
    if (now == nextIndex) {
        m_active = false;
        return;
    }
    const int offsetWidth = frameRect().width();
    const int offsetHeight = frameRect().height();
    next->setGeometry(0, 0, offsetWidth, offsetHeight);
    if (direction == AUTOMATIC)
        direction = now < nextIndex ? RIGHT2LEFT : LEFT2RIGHT;
    // At a width of 600, RIGHT2LEFT gives -600: the next page starts at 600 and ends at 0 while
    // the current one moves 600 to the left.
    const int offsetX = direction == LEFT2RIGHT ? offsetWidth : -offsetWidth;

    QWidget* current = widget(now);
    const QPoint nextPos = next->pos();
    m_pointNow = current->pos();
    next->move(nextPos.x() - offsetX, nextPos.y());
    next->show();
    next->raise();

    auto* nowAnimation = new QPropertyAnimation(current, "pos");
    nowAnimation->setDuration(m_speed);
    nowAnimation->setEasingCurve(m_animationType);
    nowAnimation->setStartValue(m_pointNow);
    nowAnimation->setEndValue(QPoint(m_pointNow.x() + offsetX, m_pointNow.y()));
    auto* nextAnimation = new QPropertyAnimation(next, "pos");
    nextAnimation->setDuration(m_speed);
    nextAnimation->setEasingCurve(m_animationType);
    nextAnimation->setStartValue(QPoint(nextPos.x() - offsetX, nextPos.y()));
    nextAnimation->setEndValue(nextPos);
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(nowAnimation);
    group->addAnimation(nextAnimation);
    connect(group, &QParallelAnimationGroup::finished, this, &CustomSlidesWidget::animationDoneSlot);
    m_now = now;
    m_next = nextIndex;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void CustomSlidesWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    widget(m_now)->hide();
    // The slide left this page a full width aside, so it is put back for its next showing.
    widget(m_now)->move(m_pointNow);
    m_active = false;
    emit animationFinished();
}
