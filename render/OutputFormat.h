#pragma once

#include <optional>
#include <string>

// The file type an output file asks for by its extension: .wav (also for a name without one,
// such as /dev/null), .aiff or .aif, .flac and .ogg, in any case. bits is --bits: 0 for the
// format's default (32-bit float for WAV and AIFF, 24-bit for FLAC), or 16, 24 or 32 for
// integer PCM. Returns libsndfile's format, or empty with the reason in error.
std::optional<int> outputFormatFor (const std::string& path, int bits, std::string& error);

// The extensions outputFormatFor knows, for messages and help: ".wav, .aiff, .aif, .flac or .ogg".
std::string knownOutputExtensions();

// The extension of the path's last component, dot included, as it stands; empty without one.
std::string extensionOf (const std::string& path);

// Why a file of libsndfile's format cannot hold this sample rate, or nothing: the format's
// own limit, named with its figure.
std::string sampleRateRefusal (int format, int sampleRate);
