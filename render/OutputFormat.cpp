/*
 * Ties file name extensions to libsndfile formats through one table. outputFormatFor() goes from a
 * path and a bit depth to a format number, and sampleRateRefusal() goes from such a number back to
 * its row to check the rate. The messages and the list of extensions are built from the same rows,
 * so a new type needs just a new row.
 */
#include "render/OutputFormat.h"

#include "render/audio/CommandLineValues.h"
#include "state/PresetNames.h"

#include <sndfile.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
    // One row per extension. The first row also serves names without an extension, and rows may
    // share a format, as .aiff and .aif do.
    struct Type
    {
        const char* extension;
        const char* name;
        int major;
        int defaultEncoding;
        bool integerPcm[3]; // 16, 24, 32 bits
        int maximumRate;    // the highest sample rate the format (as its encoder is built) holds
        int stepsAbove;     // above this rate, only whole multiples of 10 Hz; 0 for none
    };

    // The encoders' own limits: libvorbis takes up to 200 kHz; FLAC up to 655350 Hz, and above
    // 65535 Hz only rates its frame headers can name in tens of Hz.
    const Type types[] {
        { ".wav", "WAV", SF_FORMAT_WAV, SF_FORMAT_FLOAT, { true, true, true }, 768000, 0 },
        { ".aiff", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true }, 768000, 0 },
        { ".aif", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true }, 768000, 0 },
        { ".flac", "FLAC", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, { true, true, false }, 655350, 65535 },
        { ".ogg", "Ogg Vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS, { false, false, false }, 200000, 0 },
    };

    // The mask drops the encoding bits, so WAV is found whether it holds floats or 16-bit samples.
    // A shared format gives its first row.
    const Type* typeOf (int format)
    {
        for (const auto& type : types)
            if (type.major == (format & SF_FORMAT_TYPEMASK))
                return &type;

        return nullptr;
    }
}

std::string sampleRateRefusal (int format, int sampleRate)
{
    // For FLAC, 44100 passes as it is below 65535 and 96000 as a multiple of 10, but 96001 is
    // refused.
    auto holds = [sampleRate] (const Type& type)
    {
        return sampleRate <= type.maximumRate &&
               (type.stepsAbove == 0 || sampleRate <= type.stepsAbove || sampleRate % 10 == 0);
    };

    const auto* type = typeOf (format);

    // A format the table does not know is not refused here.
    if (type == nullptr || holds (*type))
        return {};

    // The types that would hold this rate, each name once although AIFF has two rows. For FLAC at
    // 96001 Hz the message ends in "WAV, AIFF or Ogg Vorbis".
    std::vector<std::string> others;
    for (const auto& other : types)
        if (holds (other) && other.major != type->major &&
            std::find (others.begin(), others.end(), other.name) == others.end())
            others.emplace_back (other.name);

    std::string choice;
    for (std::size_t i = 0; i < others.size(); ++i)
        choice += (i == 0 ? "" : i + 1 == others.size() ? " or " : ", ") + others[i];

    // The maximum is named first, even when the rate also misses the 10 Hz steps.
    const auto limit = sampleRate > type->maximumRate
                           ? "up to " + std::to_string (type->maximumRate) + " Hz"
                           : "above " + std::to_string (type->stepsAbove) + " Hz only in steps of 10 Hz";

    return std::string (type->name) + " holds sample rates " + limit + ", and the input runs at " +
           std::to_string (sampleRate) + " Hz (write " + choice + ")";
}

std::string extensionOf (const std::string& path)
{
    // The folders are cut off first, or the dot in "/a.b/take" would count. "take.tar.gz" gives
    // ".gz", "take." gives "." and ".wav" gives itself.
    const auto slash = path.find_last_of ('/');
    const auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    const auto dot = name.find_last_of ('.');
    return dot == std::string::npos ? std::string() : name.substr (dot);
}

std::string knownOutputExtensions()
{
    std::string names;
    const auto count = std::size (types);

    for (std::size_t i = 0; i < count; ++i)
        names += std::string (i == 0 ? "" : i + 1 == count ? " or " : ", ") + types[i].extension;

    return names;
}

std::optional<int> outputFormatFor (const std::string& path, int bits, std::string& error)
{
    const auto extension = CommandLineValues::lowerCase (extensionOf (path));
    // Only a name without any extension falls back to the first row; a lone "." matches no row and
    // is refused.
    const Type* type = extension.empty() ? &types[0] : nullptr;

    for (const auto& candidate : types)
        if (extension == candidate.extension)
            type = &candidate;

    if (type == nullptr)
    {
        error =
            "unknown output type '" + printableName (extensionOf (path)) + "' (use " + knownOutputExtensions() + ")";
        return std::nullopt;
    }

    if (bits == 0)
        return type->major | type->defaultEncoding;

    // Any depth other than 0, 16 or 24 counts as 32, so callers must pass just the values the
    // header names.
    const int index = bits == 16 ? 0 : bits == 24 ? 1 : 2;

    if (! type->integerPcm[index])
    {
        error = "--bits " + std::to_string (bits) + ": " + type->name +
                (type->integerPcm[0] ? " holds 16 or 24 bits" : " has no bit depth to choose");
        return std::nullopt;
    }

    // In the order of integerPcm, as one index serves both.
    const int encodings[] { SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32 };
    return type->major | encodings[index];
}
