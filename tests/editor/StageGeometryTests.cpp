#include "StageTestFixture.h"

#include <algorithm>
#include <cmath>

using namespace editortest;

namespace
{
// A 1000 x 500 view: stage (50, 50, 900, 400), baseline 410, back height 264,
// lanes from 104 to 896.
StageGeometry view1000x500 (float depth) { return StageGeometry::forView (1000.0f, 500.0f, depth); }
} // namespace

TEST (StageGeometryTest, StageRectangleBaselineAndLanes)
{
    const auto g = view1000x500 (25.0f);
    EXPECT_EQ (g.getStage(), juce::Rectangle<float> (50.0f, 50.0f, 900.0f, 400.0f));
    EXPECT_FLOAT_EQ (g.getBaseline(), 410.0f);
    EXPECT_FLOAT_EQ (g.getBackHeight(), 264.0f);
    EXPECT_FLOAT_EQ (g.getLaneLeft(), 104.0f);
    EXPECT_FLOAT_EQ (g.getLaneRight(), 896.0f);
}

TEST (StageGeometryTest, HorizonWidthAndArcCountFollowTheDepth)
{
    struct Case { float depth; float halfWidthOfStage; int arcs; };
    const Case cases[] = { { 1.0f, 0.8f, 10 }, { 13.0f, 0.94f, 16 }, { 25.0f, 1.08f, 22 } };
    for (const auto& c : cases)
    {
        const auto g = view1000x500 (c.depth);
        EXPECT_NEAR (g.getHorizonHalfWidth(), c.halfWidthOfStage * 900.0f, 1e-3f) << c.depth << " m";
        EXPECT_EQ (g.arcCount(), c.arcs) << c.depth << " m";
    }
}

namespace
{
// A voice's place in the 1000 x 500 view, worked out in double precision from
// the stage's definitions, independently of StageGeometry:
//   stage S = (0.05 w, 0.1 h, w - 0.1 w, h - 0.2 h) = (50, 50, 900, 400)
//   baseline yb = S.bottom - 0.1 S.h = 410; back height R = yb - (S.y + 0.24 S.h) = 264
//   lane ends L = S.x + 0.06 S.w = 104, Rt = S.right - 0.06 S.w = 896
//   horizon half-width H = (0.8 + 0.28 (depth - 1) / 24) S.w
//   x = L + (Rt - L) (pan / 100 + 1) / 2, pan within -100..100
//   u = (x - (S.x + 0.5 S.w)) / H; the horizon stands 1.12 R (1 - u^2) above yb
//   y = yb - 0.86 x that height x distance / 100, distance within 0..100
// (The formulas' guards, max (.., 1) and 1 - u^2 kept within 0..1, do not act
// in a view this size.)
juce::Point<double> workedPosition (double pan, double distance, double depth)
{
    constexpr double w = 1000.0, h = 500.0;
    const auto sx = 0.05 * w, sy = 0.1 * h, sw = w - 0.1 * w, sh = h - 0.2 * h;
    const auto yb = sy + sh - 0.1 * sh;
    const auto r = yb - (sy + 0.24 * sh);
    const auto left = sx + 0.06 * sw, right = sx + sw - 0.06 * sw;
    const auto halfWidth = (0.8 + 0.28 * (depth - 1.0) / 24.0) * sw;
    const auto x = left + (right - left) * (std::clamp (pan / 100.0, -1.0, 1.0) + 1.0) / 2.0;
    const auto u = (x - (sx + 0.5 * sw)) / halfWidth;
    const auto horizonHeight = 1.12 * r * (1.0 - u * u);
    return { x, yb - 0.86 * horizonHeight * std::clamp (distance / 100.0, 0.0, 1.0) };
}
} // namespace

TEST (StageGeometryTest, VoicePositions)
{
    // The worked sums beside each case (1.12 R = 295.68).
    struct Case { float pan, distance, depth; };
    const Case cases[] = {
        { -100.0f, 0.0f, 25.0f },   // front left: (L, yb) = (104, 410)
        { 0.0f, 100.0f, 25.0f },    // u = 0: 410 - 0.86 x 295.68 = 155.7152 (S.y + 0.264288 S.h)
        { 0.0f, 100.0f, 1.0f },     // the centre ignores the horizon's width: 155.7152
        { 100.0f, 50.0f, 25.0f },   // x = 896, H = 972, u = 396/972: 410 - 0.5 x 0.86 x 295.68 x 0.834019 = 303.9608
        { 100.0f, 50.0f, 1.0f },    // H = 720, u = 0.55: 410 - 0.5 x 0.86 x 295.68 x 0.6975 = 321.3182 (falls sooner)
        { -50.0f, 30.0f, 13.0f },   // x = 104 + 792 x 0.25 = 302, H = 846, u = -198/846:
                                    // 410 - 0.3 x 0.86 x 295.68 x 0.945224 = 337.8932
        { -250.0f, 150.0f, 25.0f }, // clamped to the lane and the back: x = 104, u = -396/972:
                                    // 410 - 0.86 x 295.68 x 0.834019 = 197.9216
    };
    for (const auto& c : cases)
    {
        const auto expected = workedPosition (c.pan, c.distance, c.depth);
        const auto p = view1000x500 (c.depth).voicePosition (c.pan, c.distance);
        EXPECT_NEAR (p.x, expected.x, 1e-3) << c.pan << "/" << c.distance << " at " << c.depth << " m";
        EXPECT_NEAR (p.y, expected.y, 2e-3) << c.pan << "/" << c.distance << " at " << c.depth << " m";
    }
}

TEST (StageGeometryTest, MarkerAndHitSizes)
{
    // copy 5 + 18.5 n, main 7 + 26 n with n = 1 - distance / 100 x depth / 25,
    // main hit 14 + 22 (1 - distance / 100)
    struct Case { float distance, depth; float copy, main, mainHit; };
    const Case cases[] = {
        { 0.0f, 25.0f, 23.5f, 33.0f, 36.0f },     // n = 1
        { 100.0f, 25.0f, 5.0f, 7.0f, 14.0f },     // n = 0
        { 100.0f, 1.0f, 22.76f, 31.96f, 14.0f },  // n = 0.96; the hit box ignores the depth
        { 50.0f, 25.0f, 14.25f, 20.0f, 25.0f },   // n = 0.5
    };
    for (const auto& c : cases)
    {
        const auto g = view1000x500 (c.depth);
        EXPECT_NEAR (g.copyMarkerSize (c.distance), c.copy, 1e-4f) << c.distance << " at " << c.depth << " m";
        EXPECT_NEAR (g.mainMarkerSize (c.distance), c.main, 1e-4f) << c.distance << " at " << c.depth << " m";
        EXPECT_NEAR (StageGeometry::mainHitSize (c.distance), c.mainHit, 1e-4f) << c.distance;
    }
}

TEST (StageGeometryTest, DragMovesPanByTheStageWidthAndDistanceByTheSpan)
{
    // A stage whose span at its centre is exactly 100 pixels.
    const auto span = 100.0f;
    const auto baseline = 48.0f + span / (StageGeometry::horizonRise * 0.86f);
    const StageGeometry g ({ 0.0f, 0.0f, 1000.0f, 200.0f }, baseline, 25.0f);
    ASSERT_NEAR (g.distanceSpan (500.0f), span, 1e-3f);

    struct Case { float startPan, startDistance; float dx, dy; float pan, distance; const char* what; };
    const Case cases[] = {
        { 0.0f, 20.0f, 0.0f, -50.0f, 0.0f, 70.0f, "50 px up where the span is 100 adds 50" },
        { 0.0f, 20.0f, 250.0f, 0.0f, 50.0f, 20.0f, "a quarter of the stage width is 50 pan" },
        { -90.0f, 20.0f, -2000.0f, 0.0f, -100.0f, 20.0f, "far left stops at -100" },
        { 0.0f, 20.0f, 0.0f, 2000.0f, 0.0f, 0.0f, "far down stops at 0" },
        { 0.0f, 90.0f, 0.0f, -2000.0f, 0.0f, 100.0f, "far up stops at 100" },
    };
    const juce::Point<float> press (500.0f, 100.0f);
    for (const auto& c : cases)
    {
        const auto moved = g.dragged ({ c.startPan, c.startDistance }, press, press.translated (c.dx, c.dy));
        EXPECT_NEAR (moved.pan, c.pan, 1e-3f) << c.what;
        EXPECT_NEAR (moved.distance, c.distance, 1e-3f) << c.what;
    }
}

TEST (StageGeometryTest, ClickedPointAsANewCopysPlace)
{
    // Top line at S.y + 0.04 S.h = 66.
    const auto g = view1000x500 (25.0f);
    struct Case { float x, y; float pan, distance; const char* what; };
    const Case cases[] = {
        { 104.0f, 410.0f, -100.0f, 0.0f, "baseline at the left lane end" },
        { 500.0f, 66.0f, 0.0f, 100.0f, "top line at the centre" },
        { 698.0f, 20.0f, 50.0f, 100.0f, "above the top line" },
        { 10.0f, 238.0f, -100.0f, 50.0f, "left of the lane" },
        { 990.0f, 480.0f, 100.0f, 0.0f, "right of the lane, below the baseline" },
    };
    for (const auto& c : cases)
    {
        const auto place = g.placementAt ({ c.x, c.y });
        ASSERT_TRUE (place.has_value()) << c.what;
        EXPECT_NEAR (place->pan, c.pan, 1e-3f) << c.what;
        EXPECT_NEAR (place->distance, c.distance, 1e-3f) << c.what;
    }
}

TEST (StageGeometryTest, StageWithoutRoomMapsNoPoint)
{
    EXPECT_FALSE (StageGeometry::forView (0.0f, 0.0f, 25.0f).placementAt ({ 0.0f, 0.0f }).has_value());
    EXPECT_FALSE (StageGeometry::forView (0.0f, 300.0f, 25.0f).placementAt ({ 0.0f, 100.0f }).has_value());
    EXPECT_FALSE (StageGeometry::forView (300.0f, 0.0f, 25.0f).placementAt ({ 100.0f, 0.0f }).has_value());
}

// Paint, hit tests and drags on any view size, down to none, stay finite.
TEST (StageGeometryTest, EverySizeGivesFiniteValues)
{
    const juce::Point<float> sizes[] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 5000.0f, 3.0f } };
    for (const auto size : sizes)
    {
        for (const auto depth : { 1.0f, 25.0f })
        {
            const auto g = StageGeometry::forView (size.x, size.y, depth);
            for (const auto pan : { -100.0f, 0.0f, 100.0f })
            {
                for (const auto distance : { 0.0f, 100.0f })
                {
                    const auto p = g.voicePosition (pan, distance);
                    EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << size.toString() << " " << pan;
                    const auto moved = g.dragged ({ pan, distance }, { 0.0f, 0.0f }, { 3.0f, -7.0f });
                    EXPECT_TRUE (std::isfinite (moved.pan) && std::isfinite (moved.distance)) << size.toString();
                }
            }
        }
    }
}

//==============================================================================
class StageHitTest : public StageTest
{
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        stage().setBounds (0, 0, 1000, 500);
    }
};

TEST_F (StageHitTest, MainVoiceHitBoxReachesEightPixelsBeyondIt)
{
    // Main voice at (500, 410), hit size 36: the box spans 474..526 by 384..436.
    placeMain (0.0f, 0.0f);
    struct Case { float x, y; bool hit; };
    const Case cases[] = {
        { 500.0f, 410.0f, true },   { 474.0f, 384.0f, true },  { 525.9f, 435.9f, true },
        { 473.9f, 410.0f, false },  { 526.0f, 410.0f, false }, { 500.0f, 383.9f, false }, { 500.0f, 436.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stage().hitTestMainVoice ({ c.x, c.y }), c.hit) << c.x << ", " << c.y;
}

TEST_F (StageHitTest, CopyHitBoxesAndTheLowestIndexWins)
{
    // Copies 1 and 4 at (500, 410), 23.5 px: boxes span 480.25..519.75.
    activateOnly ({});
    placeCopy (4, 0.0f, 0.0f);
    placeCopy (1, 0.0f, 0.0f);
    placeCopy (6, 100.0f, 0.0f);
    struct Case { float x, y; int copy; };
    const Case cases[] = {
        { 500.0f, 410.0f, 1 },   { 480.25f, 390.25f, 1 }, { 519.7f, 429.7f, 1 },  { 480.2f, 410.0f, -1 },
        { 519.75f, 410.0f, -1 }, { 896.0f, 410.0f, 6 },   { 300.0f, 200.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stage().findCopyAt ({ c.x, c.y }), c.copy) << c.x << ", " << c.y;

    set (makeVoiceParamID ("active", 1), 0.0f);
    EXPECT_EQ (stage().findCopyAt ({ 500.0f, 410.0f }), 4) << "inactive copies are not found";
}
