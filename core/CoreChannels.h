#pragma once

// The most channels the audio core runs (stereo): the core's buffers and the dry signal's
// delay lines are sized by it.
inline constexpr int maximumCoreChannels = 2;
