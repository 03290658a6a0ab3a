#pragma once
// How loud a mix sounds, measured as broadcasters do (ITU-R BS.1770): the stereo signal is
// K-weighted (a shelf that lifts what ears hear most, a high pass that drops the rumble
// they hardly hear), cut into 400 ms blocks that overlap by three quarters, and the blocks'
// mean power is taken over those louder than -70 LUFS and no more than 10 LU below the mean
// of those. A full-scale 1 kHz sine in one channel reads -3.01 LUFS.

#include <optional>
#include <span>

namespace sm {

/// Integrated loudness in LUFS of interleaved stereo at kMixRate; none when the whole
/// signal is shorter than a block or quieter than the absolute gate.
std::optional<double> IntegratedLoudness(std::span<const float> stereo);

} // namespace sm
