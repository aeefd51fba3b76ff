#include "render/OutputFormat.h"

#include "render/audio/CommandLineValues.h"
#include "render/audio/PrintableText.h"

#include <sndfile.h>

#include <iterator>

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

    const Type types[] {
        { ".wav", "WAV", SF_FORMAT_WAV, SF_FORMAT_FLOAT, { true, true, true } },
        { ".aiff", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true } },
        { ".aif", "AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, { true, true, true } },
        { ".flac", "FLAC", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, { true, true, false } },
        { ".ogg", "Ogg Vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS, { false, false, false } },
    };
}

std::string extensionOf (const std::string& path)
{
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
    const Type* type = extension.empty() ? &types[0] : nullptr;

    for (const auto& candidate : types)
        if (extension == candidate.extension)
            type = &candidate;

    if (type == nullptr)
    {
        error = "unknown output type '" + printable (extensionOf (path)) + "' (use " + knownOutputExtensions() + ")";
        return std::nullopt;
    }

    if (bits == 0)
        return type->major | type->defaultEncoding;

    const int index = bits == 16 ? 0 : bits == 24 ? 1 : 2;

    if (! type->integerPcm[index])
    {
        error = "--bits " + std::to_string (bits) + ": " + type->name +
                (type->integerPcm[0] ? " holds 16 or 24 bits" : " has no bit depth to choose");
        return std::nullopt;
    }

    const int encodings[] { SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32 };
    return type->major | encodings[index];
}
