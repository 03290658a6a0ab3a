#include "engine/platform/Pointer.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

struct FrameState {
    bool wentDown;
    bool held;
    bool wentUp;
    Vec2 position;
};

void ExpectFrame(Pointer& pointer, const FrameState& expected, int frame) {
    pointer.BeginFrame();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(pointer.WentDown(), expected.wentDown);
    EXPECT_EQ(pointer.Held(), expected.held);
    EXPECT_EQ(pointer.WentUp(), expected.wentUp);
    EXPECT_EQ(pointer.Position(), expected.position);
}

void ExpectFrames(Pointer& pointer, std::initializer_list<FrameState> frames) {
    int frame = 0;
    for (const FrameState& expected : frames) {
        ExpectFrame(pointer, expected, ++frame);
    }
}

TEST(Pointer, TapWithinOneFrameIsSeenAsPressThenRelease) {
    Pointer pointer;
    pointer.Down({10, 20});
    pointer.Move({11, 21});
    pointer.Up({12, 22});
    pointer.Down({30, 40}); // a second tap in the same frame waits its turn too
    pointer.Up({31, 41});
    ExpectFrames(pointer, {
                              {true, true, false, {11, 21}},
                              {false, false, true, {12, 22}},
                              {true, true, false, {30, 40}},
                              {false, false, true, {31, 41}},
                              {false, false, false, {31, 41}},
                          });
}

TEST(Pointer, AFramesScrollsAddUpAndPinchesMultiplyWithoutWaitingForAPress) {
    Pointer pointer;
    pointer.Down({1, 1});
    pointer.Up({1, 1});
    pointer.Scroll(2);
    pointer.Scroll(-0.5f);
    pointer.Pinch(2);
    pointer.Pinch(0.75f);
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.ScrollNotches(), 1.5f);
    EXPECT_EQ(pointer.PinchRatio(), 1.5f);
    pointer.BeginFrame(); // the release's frame: the gestures were all taken before
    EXPECT_TRUE(pointer.WentUp());
    EXPECT_EQ(pointer.ScrollNotches(), 0);
    EXPECT_EQ(pointer.PinchRatio(), 1);
}

TEST(Pointer, HeldFromPressUntilTheFrameOfRelease) {
    Pointer pointer;
    pointer.Down({5, 5});
    ExpectFrame(pointer, {true, true, false, {5, 5}}, 1);
    ExpectFrame(pointer, {false, true, false, {5, 5}}, 2);
    pointer.Move({6, 7});
    pointer.Move({8, 9});
    ExpectFrame(pointer, {false, true, false, {8, 9}}, 3);
    pointer.Up({8, 9});
    ExpectFrame(pointer, {false, false, true, {8, 9}}, 4);
    pointer.Move({1, 2}); // hovering mouse
    ExpectFrame(pointer, {false, false, false, {1, 2}}, 5);
}

TEST(Pointer, UnmatchedEventsOnlyMoveThePointer) {
    Pointer pointer;
    pointer.Up({3, 3}); // release with no press (pressed before the window had focus)
    ExpectFrame(pointer, {false, false, false, {3, 3}}, 1);
    pointer.Down({4, 4});
    pointer.Down({5, 5}); // a press while pressed changes nothing but the position
    ExpectFrame(pointer, {true, true, false, {5, 5}}, 2);
    pointer.Up({6, 6});
    ExpectFrame(pointer, {false, false, true, {6, 6}}, 3);
}

} // namespace
} // namespace sm
