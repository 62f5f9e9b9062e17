/*
 * Checks a cover flow from its integer arithmetic up to the painted frame. The lower tests work on
 * a bare state object, with the animator or the renderer pointed at it, and advance the animation
 * by calling update() themselves. The upper tests use the whole widget with an image loader that
 * supplies plain coloured pictures, so one pixel tells which slide was drawn. The state has to be
 * repositioned and reset before an animator or renderer uses it, and the loader has to be set
 * before slides are added, since the first ones are fetched on being added.
 */
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/PictureFlowAnimator.h"
#include "recovery/widgets/PictureFlowRenderer.h"
#include "recovery/widgets/PictureFlowState.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(PictureFlowMath, SineTableAndWorkedValues)
{
    struct Case
    {
        int angle;
        PFreal sine;
        PFreal cosine;
    };
    // Numbers are fixed point with 1024 for one, and 1024 steps make a full turn, so 1024 + 199
    // equals 199 and -256 equals 768. The values are the exact integers expected, not ideal sines:
    // 199 gives 961, while 1024 times the true sine is about 962. A more precise sine would shift
    // every slide position tested below.
    const Case cases[] = {
        {0, 3, 1023},      {16, 103, 1018},   {199, 961, 347},    {256, 1023, -4},
        {-256, -1024, 3},  {512, -4, -1024},  {768, -1024, 3},    {1008, -98, 1019},
        {1024 + 199, 961, 347},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedSin(c.angle), c.sine) << c.angle;
        EXPECT_EQ(fixedCos(c.angle), c.cosine) << c.angle;
    }
    // 3 times one half and 3 divided by 2 are both 1.5, which is 1536 in units of 1024.
    EXPECT_EQ(fmul(3 * kPFOne, kPFOne / 2), 1536);
    EXPECT_EQ(fdiv(3 * kPFOne, 2 * kPFOne), 1536);
    // Division by zero gives 0 instead of stopping the program.
    EXPECT_EQ(fdiv(kPFOne, 0), 0);
}

TEST(PictureFlowState, SideOffsetsFollowTheSlideWidth)
{
    struct Case
    {
        int width;
        PFreal x;
        PFreal y;
    };
    // Offsets are in 1024ths of a pixel and grow in step with the width. With 961 and 347 as sine
    // and cosine of angle 199, a width of 150 gives x = 75 * (1024 - 347) + 150 * 1024 = 204375
    // and y = 75 * 961 + 150 * 256 = 110475.
    for (const Case& c : {Case{150, 204375, 110475}, Case{120, 163500, 88380}}) {
        PictureFlowState state;
        state.slideWidth = c.width;
        state.reposition();
        EXPECT_EQ(state.tiltAngle, 199);
        EXPECT_EQ(state.slideGap, 40);
        EXPECT_EQ(state.sideOffsetX, c.x) << c.width;
        EXPECT_EQ(state.sideOffsetY, c.y) << c.width;
    }
}

TEST(PictureFlowState, ResetPlacesARowAtRest)
{
    PictureFlowState state;
    state.reposition();
    state.centerIndex = 0;
    state.reset();
    EXPECT_EQ(state.centerSlot.index, 0);
    EXPECT_EQ(state.centerSlot.opacity, 256);
    ASSERT_EQ(state.leftSlots.size(), 6);
    ASSERT_EQ(state.rightSlots.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Slots to the left of slide 0 get negative indexes, so code that uses a slot must check
        // its index before looking up a picture.
        EXPECT_EQ(state.leftSlots[i].index, -1 - i);
        EXPECT_EQ(state.rightSlots[i].index, 1 + i);
        EXPECT_EQ(state.leftSlots[i].angle, 199);
        EXPECT_EQ(state.rightSlots[i].angle, -199);
        // Neighbours are 40 pixels apart: slot 0 lies at 204375, slot 5 at 204375 + 5 * 40960 =
        // 409175. The left side mirrors this.
        EXPECT_EQ(state.rightSlots[i].x, 204375 + i * 40 * 1024);
        EXPECT_EQ(state.leftSlots[i].x, -state.rightSlots[i].x);
        // The outermost slot is invisible and the one before it half visible, so slides fade in
        // and out at the ends of the row.
        const int opacity = i == 5 ? 0 : i == 4 ? 128 : 256;
        EXPECT_EQ(state.leftSlots[i].opacity, opacity);
        EXPECT_EQ(state.rightSlots[i].opacity, opacity);
    }
}

// A row at rest on a given slide, with empty pictures, ready to be animated without a widget. The
// animator keeps a pointer to the state beside it, so an object of this type must not be copied.
struct AnimatedRow
{
    AnimatedRow(int slides, int centre)
    {
        state.reposition();
        state.centerIndex = centre;
        state.reset();
        for (int i = 0; i < slides; ++i)
            state.pictures.emplace_back();
        animator.state = &state;
        // Needs the state pointer set above; it puts the animator's frame on the centre slide.
        animator.stop(centre);
    }
    PictureFlowState state;
    PictureFlowAnimator animator;
};

TEST(PictureFlowAnimator, TargetOnTheCentreStopsAfterOneSlowTick)
{
    AnimatedRow row(10, 3);
    row.animator.start(3);
    // The step is 1 even though there is no distance to cover; the first update then notices the
    // arrival and stops the timer.
    EXPECT_EQ(row.animator.step, 1);
    row.animator.update();
    EXPECT_FALSE(row.animator.timer.isActive());
    EXPECT_EQ(row.animator.step, 0);
    // The frame counts slides with 16 fractional bits, so slide 3 is 3 * 65536 = 196608.
    EXPECT_EQ(row.animator.frame, 3 << 16);
    EXPECT_EQ(row.state.centerSlot.x, 0);
    EXPECT_EQ(row.state.rightSlots[5].opacity, 0);
}

TEST(PictureFlowAnimator, LongMoveRunsFastThenSlowsDown)
{
    AnimatedRow row(30, 0);
    row.animator.start(10);
    std::vector<int> speeds;
    int64_t previous = row.animator.frame;
    int ticks = 0;
    // The limit of 1000 ticks makes a row that never arrives fail the test instead of hanging it.
    while (row.animator.timer.isActive() && ticks < 1000) {
        const int centre = static_cast<int>(row.state.centerIndex);
        row.animator.update();
        ++ticks;
        // Only ticks that stay on the same centre slide are compared; those that move on to the
        // next slide, and the final one, are left out.
        if (row.animator.timer.isActive() && row.state.centerIndex == centre)
            speeds.push_back(static_cast<int>(row.animator.frame - previous));
        previous = row.animator.frame;
    }
    EXPECT_EQ(row.state.centerIndex, 10);
    EXPECT_EQ(row.animator.step, 0);
    ASSERT_FALSE(speeds.empty());
    // Full speed is 512 + 16 * (1024 + 1023) = 33264, a little over half of the 65536 that make
    // one slide.
    EXPECT_EQ(speeds.front(), 33264);
    // Within the last two slides the speed falls steadily towards 512.
    EXPECT_LT(speeds.back(), 33264);
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_LE(speeds[i], speeds[i - 1]) << i;
}

TEST(PictureFlowAnimator, TargetBehindReversesWithoutStopping)
{
    AnimatedRow row(30, 10);
    row.animator.start(20);
    row.animator.update();
    row.animator.update();
    EXPECT_EQ(row.animator.step, 1);
    row.animator.start(5);
    // start() changes the target at once, but the direction turns only with the next update, and
    // the timer keeps running throughout.
    EXPECT_EQ(row.animator.target, 5);
    row.animator.update();
    EXPECT_EQ(row.animator.step, -1);
    EXPECT_TRUE(row.animator.timer.isActive());
    for (int i = 0; i < 1000 && row.animator.timer.isActive(); ++i)
        row.animator.update();
    EXPECT_EQ(row.state.centerIndex, 5);
}

TEST(PictureFlowAnimator, RowsOfTensOfThousandsArriveAtTheTarget)
{
    struct Case
    {
        int from;
        int to;
    };
    // From slide 32768 on, index * 65536 no longer fits a signed 32-bit integer: 40000 gives
    // 2621440000. The cases move right and left beyond that point and, with 32766 to 32769, across
    // it.
    for (const Case& c : {Case{40000, 40003}, Case{40003, 39998}, Case{32766, 32769}}) {
        AnimatedRow row(40010, c.from);
        EXPECT_EQ(row.animator.frame, int64_t(c.from) << 16);
        row.animator.start(c.to);
        for (int i = 0; i < 1000 && row.animator.timer.isActive(); ++i)
            row.animator.update();
        EXPECT_FALSE(row.animator.timer.isActive()) << c.from << " -> " << c.to;
        EXPECT_EQ(row.state.centerIndex, c.to) << c.from;
        EXPECT_EQ(row.animator.frame, int64_t(c.to) << 16) << c.from;
        EXPECT_EQ(row.state.centerSlot.x, 0) << c.from;
    }
}

QImage Filled(QColor colour)
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A cover flow whose image loader records what it is asked for.
struct RecordingFlow
{
    explicit RecordingFlow(int slides)
    {
        // The loader keeps a pointer to this object, so it must stay where it was built. Green is
        // 40 plus the id, which lets a pixel identify its slide: slide 3 has green 43.
        flow.setImageLoader([this](unsigned long id, unsigned int fs) {
            fetched.push_back(static_cast<int>(id));
            EXPECT_EQ(fs, 1u);
            QImage image(40, 60, QImage::Format_RGB32);
            image.fill(QColor(200, 40 + int(id) % 200, 40));
            return image;
        });
        for (int i = 0; i < slides; ++i)
            flow.addSlide(QImage(), static_cast<unsigned long>(i), QStringLiteral("IMG_%1.JPG").arg(i), 1);
    }
    // Returns the ids fetched since the last call and starts a new record. A set drops duplicates,
    // so a difference in size shows that some picture was requested twice.
    std::set<int> takeFetched()
    {
        std::set<int> result(fetched.begin(), fetched.end());
        EXPECT_EQ(result.size(), fetched.size()) << "a picture was fetched twice";
        fetched.clear();
        return result;
    }
    PictureFlow flow;
    std::vector<int> fetched;
};

// Both ends are included: range(7, 7) holds just 7.
std::set<int> range(int from, int to)
{
    std::set<int> result;
    for (int i = from; i <= to; ++i)
        result.insert(i);
    return result;
}

TEST(PictureFlow, PicturesAreFetchedAsTheRowComesNear)
{
    {
        RecordingFlow ten(10);
        // The centre slide 0 and the six to its right, as many as there are slots on one side.
        EXPECT_EQ(ten.takeFetched(), range(0, 6));
        EXPECT_FALSE(ten.flow.isSlideLoaded(7));
        EXPECT_TRUE(ten.flow.slide(9).isNull());
    }
    {
        RecordingFlow thirty(30);
        thirty.takeFetched();
        thirty.flow.setCenterIndex(0);
        thirty.flow.showSlide(20);
        // Pictures are fetched around the target as soon as the move starts, not along the way: 20
        // - 6 = 14 to 20 + 5 = 25.
        EXPECT_EQ(thirty.takeFetched(), range(14, 25));
        EXPECT_EQ(thirty.flow.centerIndex(), 0);   // only started
    }
    {
        RecordingFlow thirty(30);
        thirty.takeFetched();
        thirty.flow.showSlide(2);
        // The target 2 reaches up to 2 + 5 = 7, and 0 to 6 are already loaded.
        EXPECT_EQ(thirty.takeFetched(), range(7, 7));
    }
    {
        RecordingFlow thirty(30);
        thirty.takeFetched();
        thirty.flow.setCenterIndex(10);
        thirty.flow.showNext();
        // Only 10 + 6 and 10 + 7 are fetched. Slides 7 to 15 are absent, so setCenterIndex() by
        // itself has not fetched them.
        EXPECT_EQ(thirty.takeFetched(), (std::set<int>{16, 17}));
        thirty.flow.showNext();   // still moving right: the target moves on
        thirty.flow.updateAnimation();
        EXPECT_EQ(thirty.takeFetched(), std::set<int>{});
    }
}

// A slide shows the picture it was added with until its own is fetched;
// a slide whose own picture cannot be produced keeps it.
TEST(PictureFlow, FirstPictureStandsUntilTheSlidesOwn)
{
    const QImage placeholder = Filled(QColor(90, 90, 90));
    PictureFlow flow;
    // Slides 3 and 9 have no picture of their own.
    flow.setImageLoader([](unsigned long id, unsigned int) {
        return id == 3 || id == 9 ? QImage() : Filled(QColor(200, 40 + int(id), 40));
    });
    // Even slides start with the placeholder and odd ones with nothing, so each kind occurs with
    // and without a picture of its own.
    for (int i = 0; i < 12; ++i)
        flow.addSlide(i % 2 ? QImage() : placeholder, static_cast<unsigned long>(i), QStringLiteral("IMG_%1.JPG").arg(i), 1);
    EXPECT_EQ(flow.slide(0), Filled(QColor(200, 40, 40)));   // fetched at once
    EXPECT_TRUE(flow.slide(3).isNull());                     // none given, none produced
    EXPECT_EQ(flow.slide(8), placeholder);                   // not fetched yet
    EXPECT_TRUE(flow.slide(7).isNull());
    flow.showSlide(6);
    // Moving to 6 reaches slide 8, whose own picture has green 40 + 8 = 48 and replaces the
    // placeholder.
    EXPECT_EQ(flow.slide(8), Filled(QColor(200, 48, 40)));
    EXPECT_TRUE(flow.slide(9).isNull());
    // This slide has id 20 but position 12; slide() and showSlide() go by position, the loader by
    // id.
    flow.addSlide(placeholder, 20, QStringLiteral("IMG_20.JPG"), 1);
    flow.setImageLoader([](unsigned long, unsigned int) { return QImage(); });
    flow.showSlide(12);
    EXPECT_EQ(flow.slide(12), placeholder);
}

TEST(PictureFlow, CentreIsClampedAndClearEmptiesTheRow)
{
    struct Case
    {
        int slides;
        int asked;
        int centre;
    };
    // Too low goes to the first slide and too high to the last; an empty row reports 0 although it
    // has no slide 0.
    for (const Case& c : {Case{10, -5, 0}, Case{10, 99, 9}, Case{0, 3, 0}}) {
        RecordingFlow row(c.slides);
        row.flow.setCenterIndex(c.asked);
        EXPECT_EQ(row.flow.centerIndex(), c.centre) << c.slides << " " << c.asked;
    }
    RecordingFlow row(4);
    EXPECT_EQ(row.flow.GetFileName(2), QStringLiteral("IMG_2.JPG"));
    EXPECT_EQ(row.flow.GetSid(3), 3ul);
    // Past the end the id is 0, which is also the id of the first slide here, so the result alone
    // does not show that the index was valid.
    EXPECT_EQ(row.flow.GetSid(4), 0ul);
    row.flow.clear();
    EXPECT_EQ(row.flow.slideCount(), 0);
    EXPECT_EQ(row.flow.GetFileName(0), QString());
}

TEST(PictureFlow, KeysAndClicksAnnounceTheCentreSlide)
{
    RecordingFlow row(12);
    row.flow.resize(600, 300);
    row.flow.setCenterIndex(0);
    // The string form names the exact signature, because showSlide is also the name of the method
    // that takes a position.
    QSignalSpy announced(&row.flow, SIGNAL(showSlide(unsigned long, unsigned int)));

    QTest::keyClick(&row.flow, Qt::Key_Left);   // at the start: nothing moves
    // The key is announced even though the row is already at its start and cannot move.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.takeFirst().at(0).value<unsigned long>(), 0ul);
    EXPECT_EQ(row.flow.centerIndex(), 0);

    QTest::keyClick(&row.flow, Qt::Key_A);      // ignored, no announcement
    EXPECT_EQ(announced.count(), 0);

    row.flow.setCenterIndex(4);
    QTest::keyClick(&row.flow, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(announced.count(), 1);
    // With Control, Left goes further than one slide: from 4 the row ends at 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.flow.centerIndex() == 0; }, 5000)) << row.flow.centerIndex();

    // A press exactly at half the width goes back, one pixel right goes on.
    row.flow.setCenterIndex(5);
    QTest::mouseClick(&row.flow, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    // Waits for arrival before the next click, so that the second click starts from a row at rest
    // on slide 4.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.flow.centerIndex() == 4; }, 5000)) << row.flow.centerIndex();
    QTest::mouseClick(&row.flow, Qt::LeftButton, Qt::NoModifier, QPoint(301, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.flow.centerIndex() == 5; }, 5000)) << row.flow.centerIndex();
}

TEST(PictureFlowRenderer, SurfaceHoldsPictureAndFadingReflection)
{
    QImage picture(30, 100, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    const QRgb background = qRgb(0, 0, 0);
    // The surface is handed over as a plain pointer and belongs to the caller.
    std::unique_ptr<QImage> surface(
        PictureFlowSoftwareRenderer::prepareSurface(picture, 30, 100, background, PictureFlow::ReflectionFaded));
    // The surface lies on its side: its width runs along the slide's height, doubled for the
    // reflection. For height 100 the picture begins at 100 / 3 = 33 and ends at 132, leaving
    // columns 133 to 199 for the reflection.
    ASSERT_EQ(surface->width(), 200);
    ASSERT_EQ(surface->height(), 30);
    EXPECT_EQ(surface->pixel(32, 5), background);          // above the picture
    EXPECT_EQ(surface->pixel(33, 5), picture.pixel(0, 0)); // picture from column 33
    EXPECT_EQ(surface->pixel(132, 5), picture.pixel(0, 0));
    // First reflection line half and half, the last almost background.
    EXPECT_EQ(qRed(surface->pixel(133, 5)), 100);
    EXPECT_LE(qRed(surface->pixel(199, 5)), 2);
}

TEST(PictureFlowRenderer, OffscreenRenderDrawsCentreAndFadesTheRowEnds)
{
    RecordingFlow row(10);
    row.flow.resize(800, 400);
    row.flow.setBackgroundColor(QColor(10, 20, 30));
    row.flow.setCenterIndex(3);
    row.flow.show();
    QCoreApplication::processEvents();
    row.flow.repaint();
    const QImage frame = row.flow.renderedFrame();
    ASSERT_EQ(frame.size(), QSize(800, 400));

    // The centre slide faces the viewer at its natural size around the middle.
    const QRgb centre = frame.pixel(400, 150);
    EXPECT_EQ(qRed(centre), 200);
    // Green 43 is 40 + 3, so it is really slide 3 that stands in the centre.
    EXPECT_EQ(qGreen(centre), 43);
    // Its reflection below is darker than the slide and brighter than the background.
    const QRgb reflection = frame.pixel(400, 200 + 110);
    EXPECT_LT(qRed(reflection), qRed(centre));
    // 10 is the background's red, so anything above it shows that the reflection is there.
    EXPECT_GT(qRed(reflection), 10);
    // Nothing is drawn at the far corners.
    EXPECT_EQ(frame.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(frame.pixel(799, 399), qRgb(10, 20, 30));
    // Side slides are drawn on both sides of the centre.
    EXPECT_NE(frame.pixel(150, 200), qRgb(10, 20, 30));
    EXPECT_NE(frame.pixel(650, 200), qRgb(10, 20, 30));
}

// A slide whose picture object now holds another picture, as when a new
// folder's picture is allocated where the previous folder's one was freed,
// is drawn from the new picture, not from the surface made for the old one.
TEST(PictureFlowRenderer, SurfaceFollowsThePictureNotItsAddress)
{
    QWidget widget;
    widget.resize(300, 200);
    PictureFlowState state;
    state.reposition();
    state.reset();
    state.pictures.emplace_back(new QImage(Filled(QColor(200, 0, 0))));
    PictureFlowSoftwareRenderer renderer;
    renderer.state = &state;
    renderer.widget = &widget;
    // The renderer needs both its state and its widget before init().
    renderer.init();
    // The picture lies on its side from a third of the slide height in.
    const QPoint inside(state.slideHeight / 3 + 5, state.slideWidth / 2);
    ASSERT_NE(renderer.surface(0), nullptr);
    EXPECT_EQ(renderer.surface(0)->pixel(inside), qRgb(200, 0, 0));
    // Assigning through the pointer changes the picture but not its address, which reproduces the
    // reuse of freed memory reliably. A surface looked up by address alone would still be red.
    QImage* const place = state.pictures[0].get();
    *place = Filled(QColor(0, 0, 200));
    ASSERT_EQ(state.pictures[0].get(), place);
    EXPECT_EQ(renderer.surface(0)->pixel(inside), qRgb(0, 0, 200));
}

// A folder's slides after another folder's: what is drawn comes from the new
// folder's pictures, for every slide, also when the flow is cleared and
// filled again several times.
TEST(PictureFlow, NextFolderShowsItsOwnPictures)
{
    QColor folderColour(200, 0, 0);
    PictureFlow flow;
    flow.setImageLoader([&](unsigned long, unsigned int) { return Filled(folderColour); });
    flow.resize(800, 400);
    flow.setBackgroundColor(Qt::black);
    flow.show();
    for (const QColor& colour : {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 200, 0), QColor(200, 0, 0)}) {
        // Set before the slides are added, since the loader reads the colour when they are
        // fetched. The ids 0 to 4 repeat in each round, so neither id nor position can tell an old
        // surface from a new one.
        folderColour = colour;
        flow.clear();
        for (int i = 0; i < 5; ++i)
            flow.addSlide(QImage(), static_cast<unsigned long>(i), QStringLiteral("IMG_%1.JPG").arg(i), 1);
        flow.setCenterIndex(0);
        QCoreApplication::processEvents();
        flow.repaint();
        EXPECT_EQ(flow.renderedFrame().pixel(400, 150), colour.rgb()) << colour.name().toStdString();
    }
}

// Surfaces are made for a background and a slide size: slides drawn after
// either changed are made anew, blank slides as well as pictures.
TEST(PictureFlowRenderer, SurfacesFollowBackgroundAndSlideSize)
{
    struct Case
    {
        const char* what;
        bool pictures;
        QColor secondBackground;
        QSize secondSlide;
        QPoint probe;     // in the frame
        QRgb expected;    // there, after the change
    };
    const Case cases[] = {
        // Above a slide at rest lies its surface's background.
        {"blank slides, new background", false, QColor(10, 20, 30), QSize(150, 200), QPoint(400, 30),
         qRgb(10, 20, 30)},
        {"pictures, new background", true, QColor(10, 20, 30), QSize(150, 200), QPoint(400, 30), qRgb(10, 20, 30)},
        // A taller picture reaches higher up.
        {"pictures, taller slides", true, QColor(Qt::black), QSize(150, 300), QPoint(400, 40), qRgb(200, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFlow flow;
        flow.setImageLoader([&](unsigned long, unsigned int) {
            return c.pictures ? Filled(QColor(200, 0, 0)) : QImage();
        });
        flow.resize(800, 400);
        flow.setBackgroundColor(Qt::black);
        for (int i = 0; i < 3; ++i)
            flow.addSlide(QImage(), static_cast<unsigned long>(i), QStringLiteral("IMG_%1.JPG").arg(i), 1);
        flow.show();
        QCoreApplication::processEvents();
        // This first drawing creates the surfaces that the change must make obsolete; without it
        // there would be nothing old to reuse by mistake.
        flow.repaint();
        ASSERT_EQ(flow.renderedFrame().size(), QSize(800, 400));
        // Both setters run in every case; the one whose value stays the same leaves the other as
        // the only real change.
        flow.setBackgroundColor(c.secondBackground);
        flow.setSlideSize(c.secondSlide);
        QCoreApplication::processEvents();
        flow.repaint();
        EXPECT_EQ(flow.renderedFrame().pixel(c.probe), c.expected);
    }
}

TEST(PictureFlowRenderer, EmptyRowShowsOnlyTheBackground)
{
    PictureFlow flow;
    flow.resize(300, 200);
    flow.setBackgroundColor(QColor(1, 2, 3));
    flow.show();
    QCoreApplication::processEvents();
    flow.repaint();
    const QImage frame = flow.renderedFrame();
    // Every seventh pixel in both directions gives 43 * 29 = 1247 probes of the 300 by 200 frame,
    // and the first mismatch ends the test.
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 7)
            ASSERT_EQ(frame.pixel(x, y), qRgb(1, 2, 3)) << x << "," << y;
}

} // namespace
