/*
 * Checks delayed calls, coroutines and the fixed-step clock by running whole frames and comparing
 * what came out. TimerFixture steps 0.1 s at a time and adds a marker such as "@3" after the
 * frame, in the same log the Recorder writes to, so a call stands just before the marker of the
 * frame it ran in. Pings empties that log, so a later check sees just what came since. The routine
 * tests collect their output in a vector of their own.
 */
#include "Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sm::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Pings(CallLog& log) {
    std::vector<std::string> out;
    for (auto& l : log.Take())
        if (l.find("ping") != std::string::npos || l.find("add") != std::string::npos ||
            l.find("@") != std::string::npos)
            out.push_back(l);
    return out;
}

// Frames of 0.1 s; the log carries the frame number at which each call came.
struct TimerFixture : SceneFixture {
    int frame = 0;
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            engine.Frame(0.1f);
            log.Add("@" + std::to_string(frame));
        }
    }
};

TEST(ScheduledCalls, DelayRepeatCancelAndNothingAfterDestruction) {
    TimerFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    r.Invoke("Ping", 0.25f);
    f.Run(3);
    EXPECT_THAT(Pings(f.log), ElementsAre("@1", "@2", "a:ping", "@3"));

    // Asked for at 0.3 s, so the calls fall due at 0.4, 0.6 and 0.8 s: frames 4, 6 and 8.
    r.InvokeRepeating("Ping", 0.1f, 0.2f);
    EXPECT_TRUE(r.IsInvoking("Ping"));
    f.Run(5);
    EXPECT_THAT(Pings(f.log),
                ElementsAre("a:ping", "@4", "@5", "a:ping", "@6", "@7", "a:ping", "@8"));
    r.CancelInvoke();
    EXPECT_FALSE(r.IsInvoking());
    f.Run(3);
    EXPECT_THAT(Pings(f.log), ElementsAre("@9", "@10", "@11"));

    // Due at once, but the object is destroyed before a frame can run it.
    r.InvokeRepeating("Ping", 0, 0.1f);
    f.scene->Destroy(o);
    f.Run(2);
    EXPECT_THAT(Pings(f.log), ElementsAre("@12", "@13"));
}

TEST(ScheduledCalls, RunOnInactiveObjectsAndInDueOrder) {
    TimerFixture f;
    GameObject& o = f.scene->CreateObject("A");
    Recorder& r = f.Add(o, "a");
    r.Invoke("Ping", 0.15f);
    // Asked for second yet due first: 0.05 s falls in frame 1, 0.15 s in frame 2.
    r.Invoke("Ping", 0.05f);
    o.SetActive(false);
    f.Run(2);
    EXPECT_THAT(Pings(f.log), ElementsAre("a:ping", "@1", "a:ping", "@2"));
    EXPECT_FALSE(r.IsInvoking());
}

TEST(ScheduledCalls, UnknownMethodIsRefusedAndNamedMethodsTakeAnArgument) {
    TimerFixture f;
    Recorder& r = f.Add(f.scene->CreateObject("A"), "a");
    r.Invoke("NoSuchMethod", 0);
    EXPECT_FALSE(r.IsInvoking());
    EXPECT_TRUE(r.CallMethod("Add", 3));
    // A float is accepted for the int parameter; 3 + 2 gives the count of 5.
    EXPECT_TRUE(r.CallMethod("Add", 2.0f));
    EXPECT_FALSE(r.CallMethod("Nope"));
    EXPECT_EQ(r._count, 5);
}

class Blinker : public Component {
public:
    static constexpr const char* kTypeName = "Blinker";
    std::vector<std::string>* out = nullptr;
    Routine Blink() {
        out->push_back("on");
        co_await WaitSeconds(0.25f);
        out->push_back("off");
        co_await NextFrame{};
        out->push_back("done");
    }
    Routine Forever() {
        for (;;) {
            out->push_back("tick");
            co_await NextFrame{};
        }
    }
};

TEST(Routines, WaitSecondsThenNextFrame) {
    TimerFixture f;
    std::vector<std::string> out;
    auto* b = f.scene->CreateObject("B").AddComponent<Blinker>();
    // Must be set before StartRoutine, which runs Blink up to its first wait and so writes through
    // the pointer.
    b->out = &out;
    b->StartRoutine(b->Blink());
    EXPECT_THAT(out, ElementsAre("on")) << "a routine runs at once up to its first wait";
    f.Run(2);
    EXPECT_THAT(out, ElementsAre("on"));
    // The third frame reaches 0.3 s and passes the 0.25 s wait.
    f.Run(1);
    EXPECT_THAT(out, ElementsAre("on", "off"));
    f.Run(2);
    EXPECT_THAT(out, ElementsAre("on", "off", "done"));
}

TEST(Routines, StopWithDeactivationAndDestruction) {
    TimerFixture f;
    std::vector<std::string> out;
    GameObject& o = f.scene->CreateObject("B");
    auto* b = o.AddComponent<Blinker>();
    b->out = &out;
    b->StartRoutine(b->Forever());
    f.Run(2);
    // One tick on starting and one in each of the two frames.
    EXPECT_EQ(out.size(), 3u);
    o.SetActive(false);
    f.Run(2);
    o.SetActive(true);
    f.Run(1);
    EXPECT_EQ(out.size(), 3u) << "deactivation stops routines for good";

    b->StartRoutine(b->Forever());
    // The restarted routine has already added its fourth tick; destruction keeps the next frames
    // from adding a fifth.
    f.scene->Destroy(o);
    f.Run(2);
    EXPECT_EQ(out.size(), 4u);
}

TEST(Time, FixedStepsKeepPaceWithFrames) {
    SceneFixture f;
    for (int i = 0; i < 60; ++i)
        f.engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(f.engine.GetTime().FixedStepCount(), 50);
    EXPECT_NEAR(f.engine.GetTime().GameTime(), 1.0, 1e-6);
}

} // namespace
} // namespace sm::test
