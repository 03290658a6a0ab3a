/*
 * Checks the mixer by rendering clips of known samples and comparing the output with arithmetic
 * done in the test. A typical test creates a source, sets its volume, pitch or loop clip, starts
 * voices on it, and then renders; since time moves on only through rendering, calls between two
 * renders take effect at an exact frame. Signals are chosen so that a sample tells something:
 * constants reveal gains and which voices sound, ramps reveal play position, and sines reveal gaps
 * and phase. Levels are kept under the leveller's ceiling wherever the plain sum is being checked.
 */
#include "engine/audio/Mixer.h"
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sm {
namespace {

using test::Channel;
using test::Render;

// One past the last frame whose left sample isn't zero, and 0 for silence. Zeros in the middle
// don't shorten it. Only the left side is read, which is enough for a mono clip in the centre.
size_t AudibleFrames(const std::vector<float>& stereo) {
    size_t last = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f)
            last = i + 1;
    return last;
}

struct PitchCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* label;
    float voicePitch;
    float sourcePitch;
    double rate; // the playback rate they should give
};

class MixerPitch : public ::testing::TestWithParam<PitchCase> {};

// The clip is one second of a 1 kHz ripple, so it holds 1000 ripples at whatever rate it plays. A
// right length together with an unchanged ripple count means that the frequency scaled with the
// rate.
TEST_P(MixerPitch, PlaybackRateScalesLengthAndFrequency) {
    const PitchCase& row = GetParam();
    constexpr size_t kFrames = 48000;
    // 0.5 plus a 1 kHz ripple: never zero, so its audible length is measurable, and its
    // ripple counts the frequency.
    const ClipPtr clip = test::MakeClip("ripple", kFrames, [](size_t i) {
        return 0.5f + test::SineAt(1000.0, static_cast<double>(i), 0.25f);
    });
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    mixer.SetPitch(source, row.sourcePitch);
    ASSERT_TRUE(mixer.PlayOneShot(source, clip, 1.0f, row.voicePitch));
    const std::vector<float> out = Render(mixer, 2 * kFrames);

    // Output frame n reads clip position n * rate, and it is heard while that is below 48000. At
    // 1.05 this gives ceil(45714.3) = 45715 frames.
    const double expectedLength = std::ceil(kFrames / row.rate);
    EXPECT_NEAR(static_cast<double>(AudibleFrames(out)), expectedLength, 1.0);
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    const std::vector<float> left = Channel(out, 0);
    // Leaves out the last two audible frames, so the way the voice ends can't add a crossing. The
    // ripple starts on the level itself, so its first rise isn't counted; the tolerance of 2
    // allows for that.
    const auto audible = std::span<const float>(left).first(AudibleFrames(out) - 2);
    EXPECT_NEAR(static_cast<double>(test::UpwardCrossings(audible, 0.5f)), 1000.0, 2.0);
}

// The two pitches multiply, as in 1.05 * 1.2 = 1.26, and a pitch that is not a number counts as 1.
// Rendering twice the clip's length has room for rates down to 0.5.
INSTANTIATE_TEST_SUITE_P(Pitches, MixerPitch,
                         ::testing::Values(PitchCase{"Unchanged", 1.0f, 1.0f, 1.0},
                                           PitchCase{"Up5Percent", 1.05f, 1.0f, 1.05},
                                           PitchCase{"Down5Percent", 0.95f, 1.0f, 0.95},
                                           PitchCase{"Octave", 2.0f, 1.0f, 2.0},
                                           PitchCase{"SourceTimesVoice", 1.05f, 1.2f, 1.26},
                                           PitchCase{"NotANumberPlaysAtOne",
                                                     std::numeric_limits<float>::quiet_NaN(), 1.0f,
                                                     1.0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MixerSum, OverlappingOneShotsAddUpWithTheirGains) {
    const ClipPtr a = test::SineClip("a", 4800, 440.0, 0.2f);
    const ClipPtr b = test::SineClip("b", 4800, 660.0, 0.3f);
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    mixer.SetVolume(source, 0.8f);
    mixer.SetMasterVolume(0.5f);
    mixer.PlayOneShot(source, a, 1.0f);
    // Splits the render so that b starts exactly at frame 100, while a is still playing.
    const std::vector<float> head = Render(mixer, 100);
    mixer.PlayOneShot(source, b, 0.5f);
    EXPECT_EQ(mixer.ActiveVoices(), 2u);
    const std::vector<float> tail = Render(mixer, 5000);

    for (size_t i = 0; i < 5100; ++i) {
        // Voice, source and master gains multiply: a is heard at 1 * 0.8 * 0.5 = 0.4 and b at 0.5
        // * 0.8 * 0.5 = 0.2. The sum stays below about 0.14, far from the leveller. The 5100
        // frames run past the end of both clips, at 4800 and 4900.
        const float expectA = i < 4800 ? a->Samples()[i] * 0.8f * 0.5f : 0.0f;
        const float expectB =
            i >= 100 && i < 4900 ? b->Samples()[i - 100] * 0.5f * 0.8f * 0.5f : 0.0f;
        // Joins the two renders into one timeline: frame 150 is frame 50 of the tail.
        const float left = i < 100 ? head[2 * i] : tail[2 * (i - 100)];
        const float right = i < 100 ? head[2 * i + 1] : tail[2 * (i - 100) + 1];
        ASSERT_NEAR(left, expectA + expectB, 1e-6f) << "frame " << i;
        ASSERT_EQ(left, right) << "a mono clip belongs in the middle";
    }
}

TEST(MixerSum, StereoClipsKeepTheirChannels) {
    std::vector<float> samples;
    for (int i = 0; i < 100; ++i) {
        // The sides differ in size and sign, so swapping or blending them would show. The
        // comparison is exact because every gain is 1.
        samples.push_back(0.25f);
        samples.push_back(-0.5f);
    }
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    mixer.PlayOneShot(source, std::make_shared<AudioClip>("wide", 2, samples));
    const std::vector<float> out = Render(mixer, 50);
    for (size_t i = 0; i < 50; ++i) {
        ASSERT_EQ(out[2 * i], 0.25f);
        ASSERT_EQ(out[2 * i + 1], -0.5f);
    }
}

TEST(MixerSum, TheLevellerKeepsTheMixUnderItsCeilingAndComesBackOverItsRelease) {
    // Each call gets a fresh mixer, so no gain reduction carries over from the previous one. Every
    // voice has its own clip, which keeps the limit on voices per clip out of the result.
    auto mixOf = [](int voices, float level) {
        Mixer mixer;
        const SourceId source = mixer.CreateSource();
        for (int v = 0; v < voices; ++v)
            mixer.PlayOneShot(source, test::ConstantClip("shot" + std::to_string(v), 100, level));
        const float x = Render(mixer, 1)[0];
        return std::pair{x, mixer.Report()};
    };
    // A clip at the recipes' ceiling of -1 dBFS passes bit for bit, and so do sums under it.
    const float ceiling = Mixer::Settings{}.ceiling;
    EXPECT_EQ(mixOf(1, ceiling).first, ceiling);
    EXPECT_EQ(mixOf(2, 0.3f).first, 0.6f);
    EXPECT_EQ(mixOf(2, 0.3f).second.framesLevelled, 0u);
    // A louder sum is turned down to the ceiling in the very frame it would pass it.
    const auto [four, report] = mixOf(4, 0.3f);
    // Four voices at 0.3 sum to 1.2. The report keeps both sides of the leveller: sumPeak is the
    // 1.2 before it, peak the ceiling after it, and leastGain their ratio.
    EXPECT_NEAR(four, ceiling, 1e-6f);
    EXPECT_NEAR(report.sumPeak, 1.2f, 1e-6f);
    EXPECT_NEAR(report.peak, ceiling, 1e-6f);
    EXPECT_NEAR(report.leastGain, ceiling / 1.2f, 1e-6f);
    EXPECT_NEAR(mixOf(16, ceiling).first, ceiling, 1e-6f);

    // After a burst at twice the ceiling, a quiet clip comes back up: after one release time
    // its gain has made up all but 1/e of what it lacked, and a while later all of it.
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    // The burst lasts ten frames with the quiet clip under it, so the sum to be levelled is 2 *
    // ceiling + 0.1, and that fixes how much gain is lacking when the burst ends.
    mixer.PlayOneShot(source, test::ConstantClip("burst", 10, 2 * ceiling));
    mixer.PlayOneShot(source, test::ConstantClip("quiet", 48000 * 4, 0.1f));
    const std::vector<float> out = Render(mixer, 48000 * 4);
    const auto release = static_cast<size_t>(Mixer::Settings{}.release * 48000);
    const float lacked = 1 - ceiling / (2 * ceiling + 0.1f);
    // With a ceiling of -1 dBFS, about 0.891, the gain falls to about 0.473 and lacks 0.527. One
    // release time after frame 10 it should lack 0.527 / e, about 0.194, so the quiet clip reads
    // about 0.081.
    EXPECT_NEAR(1 - out[2 * (10 + release)] / 0.1f, lacked / std::exp(1.0f), 0.01f);
    // An exact comparison: the gain has to arrive at 1, not merely come close to it.
    EXPECT_EQ(out[2 * (48000 * 4 - 1)], 0.1f) << "levelled no more";
}

TEST(MixerSum, AClipPlaysOnItsMostVoicesAndFurtherStartsAreSkipped) {
    // The first setting limits voices overall, the second voices of one clip. With 32 overall,
    // only the limit of 3 can act here.
    Mixer mixer(Mixer::Settings{32, 3});
    const SourceId source = mixer.CreateSource();
    const ClipPtr boom = test::ConstantClip("boom", 1000, 0.1f);
    // The first three starts succeed and the last two return false. Here the new start is refused
    // and the playing voices stay, unlike the overall limit, which drops the oldest.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mixer.PlayOneShot(source, boom), i < 3) << "start " << i;
    EXPECT_TRUE(mixer.PlayOneShot(source, test::ConstantClip("crack", 1000, 0.05f)))
        << "another clip still plays";
    // Three booms and the crack: 3 * 0.1 + 0.05 = 0.35.
    EXPECT_NEAR(Render(mixer, 1)[0], 0.35f, 1e-6f);
    EXPECT_EQ(mixer.Report().voicesSkipped, 2u);
    // With the frame already rendered, this carries the 1000-frame voices past their end and frees
    // their places.
    Render(mixer, 1000);
    EXPECT_TRUE(mixer.PlayOneShot(source, boom)) << "once they have ended, it plays again";
}

TEST(MixerSum, APannedVoiceTurnsTheFarSideDownAndNeverTheNearSideUp) {
    struct Case {
        float pan, left, right;
    };
    // The far side's gain is 1 - |pan| and the near side's stays 1: pan -0.25 leaves the left at
    // 0.5 and gives 0.5 * 0.75 = 0.375 on the right. A pan of 9 acts as 1, and one that is not a
    // number as centre.
    const Case cases[] = {{0, 0.5f, 0.5f},
                          {1, 0, 0.5f},
                          {-1, 0.5f, 0},
                          {0.5f, 0.25f, 0.5f},
                          {-0.25f, 0.5f, 0.375f},
                          {9, 0, 0.5f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f}};
    for (const Case& c : cases) {
        Mixer mixer;
        const SourceId source = mixer.CreateSource();
        mixer.PlayOneShot(source, test::ConstantClip("boom", 10, 0.5f), 1, 1, c.pan);
        const std::vector<float> out = Render(mixer, 1);
        EXPECT_FLOAT_EQ(out[0], c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(out[1], c.right) << "pan " << c.pan;
    }
}

// The game's time scale: slowed, every voice plays slower; paused, everything holds silent
// where it is and goes on from there.
TEST(MixerMasterPitch, SlowsEveryVoiceAndAtZeroHoldsThemWhereTheyAre) {
    // Frame i holds i / 1000, so an output sample gives away the play position: 0.1 means frame
    // 100.
    const ClipPtr ramp = test::MakeClip("ramp", 1000, [](size_t i) { return float(i) / 1000; });
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    mixer.PlayOneShot(source, ramp);
    const std::vector<float> head = Render(mixer, 100);
    mixer.SetMasterPitch(0);
    EXPECT_EQ(test::Rms(Render(mixer, 500)), 0.0) << "silent while held";
    EXPECT_EQ(mixer.ActiveVoices(), 1u) << "and not over";
    mixer.SetMasterPitch(1);
    EXPECT_NEAR(Render(mixer, 1)[0], 100.0f / 1000, 1e-6f) << "on from where it was held";
    mixer.SetMasterPitch(0.25f);
    const std::vector<float> slow = Render(mixer, 8);
    // The one frame rendered after the hold moved the voice to 101. Four steps of a quarter bring
    // it to 102 at index 4, and all eight leave it at 103.
    EXPECT_NEAR(slow[2 * 4], (101.0f + 1.0f) / 1000, 1e-6f) << "a quarter of a frame a frame";
    mixer.SetMasterPitch(std::numeric_limits<float>::quiet_NaN());
    // Index 2 is the left sample of the second frame, one full step on from 103.
    EXPECT_NEAR(Render(mixer, 2)[2], (103.0f + 1.0f) / 1000, 1e-6f) << "a non-number is 1";
}

TEST(MixerMute, SilencesASourceOrEverythingWhileTimeRunsOn) {
    // The boom lasts for all 9600 frames, so it is still sounding in each of the four stretches of
    // 2400 below. The hum holds ten whole periods and loops without a jump.
    const ClipPtr boom = test::SineClip("boom", 9600, 300.0, 0.4f);
    const ClipPtr hum = test::SineClip("hum", 480, 1000.0, 0.1f);

    // The reference: the same sounds, never muted.
    Mixer reference;
    const SourceId refShots = reference.CreateSource();
    const SourceId refHold = reference.CreateSource();
    reference.PlayOneShot(refShots, boom);
    reference.SetLoopClip(refHold, hum);
    reference.StartLoop(refHold);
    const std::vector<float> expected = Render(reference, 9600);

    Mixer mixer;
    const SourceId shots = mixer.CreateSource();
    const SourceId hold = mixer.CreateSource();
    mixer.PlayOneShot(shots, boom);
    mixer.SetLoopClip(hold, hum);
    mixer.StartLoop(hold);
    const std::vector<float> before = Render(mixer, 2400);

    mixer.SetMuted(shots, true);
    EXPECT_TRUE(mixer.IsMuted(shots));
    const std::vector<float> holdOnly = Render(mixer, 2400);
    mixer.SetMasterMuted(true);
    const std::vector<float> silent = Render(mixer, 2400);
    mixer.SetMasterMuted(false);
    mixer.SetMuted(shots, false);
    const std::vector<float> after = Render(mixer, 2400);

    // Runs over interleaved samples, two to a frame, so 4800 of them cover one stretch of 2400
    // frames.
    for (size_t i = 0; i < 4800; ++i) {
        ASSERT_EQ(before[i], expected[i]) << i;
        // Only the hold source is heard; both resume where they would have been.
        const float humAlone = hum->Samples()[(2400 + i / 2) % 480];
        ASSERT_NEAR(holdOnly[i], humAlone, 1e-6f) << i;
        ASSERT_EQ(silent[i], 0.0f) << i;
        // The last stretch starts at frame 7200, thus at sample 2 * 7200. Matching the reference
        // there shows that the muted voices kept moving.
        ASSERT_NEAR(after[i], expected[2 * 7200 + i], 1e-6f) << i;
    }
    EXPECT_TRUE(mixer.IsLooping(hold)) << "muting does not stop the hold sound";
}

TEST(MixerHold, LoopsWithoutAGapAndFollowsPitchAndStop) {
    // 48 whole periods of 480 Hz: played back to back, one long unbroken sine.
    const ClipPtr hum = test::SineClip("hum", 4800, 480.0, 0.5f);
    Mixer mixer;
    const SourceId hold = mixer.CreateSource();
    mixer.StartLoop(hold);
    EXPECT_FALSE(mixer.IsLooping(hold)) << "nothing to loop yet";
    mixer.SetLoopClip(hold, hum);
    mixer.StartLoop(hold);
    ASSERT_TRUE(mixer.IsLooping(hold));

    // Three and a half passes in blocks of 333 frames, which doesn't divide 4800, so the seam
    // falls inside blocks as well as between them.
    const std::vector<float> out = Channel(Render(mixer, 4800 * 7 / 2, 333), 0);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], test::SineAt(480.0, static_cast<double>(i), 0.5f), 1e-6f) << i;

    // At pitch 1.1 the loop reads between frames, across its seam too: a 528 Hz sine, off by
    // no more than linear interpolation of a 100-frame period allows.
    mixer.StopLoop(hold);
    mixer.SetPitch(hold, 1.1f);
    mixer.StartLoop(hold);
    const std::vector<float> fast = Channel(Render(mixer, 4800 * 3, 777), 0);
    // For a 100-frame period at amplitude 0.5, linear interpolation is off by at most about 0.5 *
    // (2 * pi / 100)^2 / 8, or 0.00025, which leaves room under the 1e-3 allowed.
    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_NEAR(fast[i], test::SineAt(480.0 * double{1.1f}, static_cast<double>(i), 0.5f),
                    1e-3f)
            << i;

    // A new clip while looping plays from its own first frame.
    const ClipPtr ramp = test::MakeClip("ramp", 100, [](size_t i) { return i / 1000.0f; });
    mixer.SetPitch(hold, 1.0f);
    // Set while the loop is running and with no new StartLoop: the swap takes effect at the next
    // rendered frame. The 250 frames then cover two and a half passes of the ramp.
    mixer.SetLoopClip(hold, ramp);
    const std::vector<float> swapped = Channel(Render(mixer, 250), 0);
    for (size_t i = 0; i < swapped.size(); ++i)
        ASSERT_FLOAT_EQ(swapped[i], ramp->Samples()[i % 100]) << i;

    mixer.StopLoop(hold);
    EXPECT_FALSE(mixer.IsLooping(hold));
    EXPECT_EQ(test::Rms(Render(mixer, 1000)), 0.0);
}

TEST(MixerLimit, ABarrageDropsItsOldestVoices) {
    // Sets only the overall limit, to four voices.
    Mixer mixer(Mixer::Settings{4});
    const SourceId source = mixer.CreateSource();
    // Levels that tell the voices apart in the sum: voice k plays 2^k / 1000.
    for (int k = 0; k < 6; ++k)
        mixer.PlayOneShot(source, test::ConstantClip("shot" + std::to_string(k), 1000,
                                                     static_cast<float>(1 << k) / 1000.0f));
    EXPECT_EQ(mixer.ActiveVoices(), 4u);
    // Powers of two make each set of voices sum differently, so 0.060 can only be voices 2 to 5,
    // with 0 and 1 dropped.
    const float newestFour = (4 + 8 + 16 + 32) / 1000.0f;
    EXPECT_NEAR(Render(mixer, 1)[0], newestFour, 1e-6f);

    const MixReport report = mixer.Report();
    // Dropped voices still count as started: six starts, of which two were cut short.
    EXPECT_EQ(report.oneShotsStarted, 6u);
    EXPECT_EQ(report.voicesDropped, 2u);
}

TEST(MixerReport, CountsWhatWasPlayedByClipName) {
    const ClipPtr boom = test::ConstantClip("boom", 10, 0.1f);
    const ClipPtr crack = test::ConstantClip("crack", 10, 0.1f);
    const ClipPtr hum = test::ConstantClip("hum", 10, 0.1f);
    Mixer mixer;
    const SourceId shots = mixer.CreateSource();
    const SourceId hold = mixer.CreateSource();
    for (int i = 0; i < 3; ++i)
        mixer.PlayOneShot(shots, boom);
    mixer.PlayOneShot(shots, crack);
    mixer.SetLoopClip(hold, hum);
    mixer.StartLoop(hold);
    mixer.StartLoop(hold); // already looping: not a second start
    Render(mixer, 240);
    // Changing the clip of a running loop counts as another start, under the new clip's name. That
    // makes loopsStarted 2 with hum and buzz at one each.
    mixer.SetLoopClip(hold, test::ConstantClip("buzz", 10, 0.2f)); // a beam changing its sound
    Render(mixer, 240);

    const MixReport report = mixer.Report();
    EXPECT_EQ(report.oneShotsStarted, 4u);
    EXPECT_EQ(report.loopsStarted, 2u);
    const std::map<std::string, uint64_t> expected{
        {"boom", 3}, {"crack", 1}, {"hum", 1}, {"buzz", 1}};
    EXPECT_EQ(report.startedByClip, expected);
    EXPECT_EQ(report.framesMixed, 480u);
}

TEST(MixerSources, ADestroyedSourceFallsSilentAndItsIdStaysDead) {
    Mixer mixer;
    const SourceId first = mixer.CreateSource();
    mixer.PlayOneShot(first, test::ConstantClip("shot", 1000, 0.2f));
    mixer.SetLoopClip(first, test::ConstantClip("hum", 100, 0.1f));
    mixer.StartLoop(first);
    mixer.DestroySource(first);
    // Destroying the source ends its one-shot and its loop at once, without waiting for a render.
    EXPECT_FALSE(mixer.IsAlive(first));
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    EXPECT_EQ(test::Rms(Render(mixer, 100)), 0.0);

    // The slot is reused, but the old id does not reach the new source.
    const SourceId second = mixer.CreateSource();
    // Both ids share an index yet compare unequal, so an id carries more than its slot. Calls
    // through the old one have no effect: the start is refused and muting leaves the new source
    // alone.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(mixer.PlayOneShot(first, test::ConstantClip("shot", 10, 0.2f)));
    mixer.SetMuted(first, true);
    EXPECT_FALSE(mixer.IsMuted(second));
    // A null clip is refused with false, and so is a start on a default-made id, which names no
    // source.
    EXPECT_FALSE(mixer.PlayOneShot(second, nullptr));
    EXPECT_FALSE(mixer.PlayOneShot(SourceId{}, test::ConstantClip("shot", 10, 0.2f)));
}

TEST(MixerSources, BadNumbersNeverReachTheOutput) {
    Mixer mixer;
    const SourceId source = mixer.CreateSource();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Bad values go in at each level in turn: source volume, voice pitch, source pitch, master
    // volume and voice volume. The first render expects silence; the second only that samples are
    // finite and within 1, whatever the values are taken as.
    mixer.SetVolume(source, nan);
    mixer.PlayOneShot(source, test::ConstantClip("a", 100, 0.5f), 1.0f, -3.0f);
    EXPECT_EQ(test::Rms(Render(mixer, 10)), 0.0) << "a volume that is not a number is silence";
    mixer.SetVolume(source, inf);
    mixer.SetPitch(source, inf);
    mixer.SetMasterVolume(inf);
    mixer.PlayOneShot(source, test::ConstantClip("b", 100, 0.5f), inf, nan);
    for (float x : Render(mixer, 200))
        ASSERT_TRUE(std::isfinite(x) && std::abs(x) <= 1.0f) << x;
}

} // namespace
} // namespace sm
