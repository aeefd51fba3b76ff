/*
 * Looks up an output name's lower-cased extension in one table and combines that row's container
 * code with an encoding code into a libsndfile format. The table also supplies the extension list
 * for messages and help, so a new row shows up in both.
 */
#include "OutputFormat.h"

#include <sndfile.h>

namespace
{
    struct Type
    {
        const char* extension;
        const char* name;
        int major;
        int defaultEncoding;
        bool integerPcm[3]; // 16, 24, 32 bits
    };

    // Row order matters: the first row serves names without an extension, and the extension list
    // is printed in this order.
    const Type types[] {
        { ".wav", "WAV", SF_FORMAT_WAV, SF_FORMAT_FLOAT, { true, true, true } },
        { ".aiff", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true } },
        { ".aif", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true } },
        { ".flac", "FLAC", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, { true, true, false } },
        { ".ogg", "Ogg Vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS, { false, false, false } },
    };
}

juce::String knownOutputExtensions()
{
    juce::StringArray names;
    for (const auto& type : types)
        names.add (type.extension);

    // The third argument is a count, so the join stops before the last name, which then follows
    // the "or".
    return names.joinIntoString (", ", 0, names.size() - 1) + " or " + names[names.size() - 1];
}

std::optional<int> outputFormatFor (const juce::File& file, int bits, juce::String& error)
{
    const auto extension = file.getFileExtension().toLowerCase();
    const Type* type = extension.isEmpty() ? &types[0] : nullptr;

    for (const auto& candidate : types)
        if (extension == candidate.extension)
            type = &candidate;

    if (type == nullptr)
    {
        error = "unknown output type '" + extension + "' (use " + knownOutputExtensions() + ")";
        return std::nullopt;
    }

    if (bits == 0)
        return type->major | type->defaultEncoding;

    const int index = bits == 16 ? 0 : bits == 24 ? 1 : 2;

    if (! type->integerPcm[index])
    {
        error = juce::String ("--bits ") + juce::String (bits) + ": " + type->name +
                (type->integerPcm[0] ? " holds 16 or 24 bits" : " has no bit depth to choose");
        return std::nullopt;
    }

    // Same order as integerPcm, so one index serves both: 24 bits gives index 1, which FLAC
    // accepts, while 32 gives index 2, which it refuses above.
    const int encodings[] { SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32 };
    return type->major | encodings[index];
}
