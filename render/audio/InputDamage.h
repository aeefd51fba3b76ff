#pragma once

#include "render/audio/InputBytes.h"

#include <cstdint>
#include <optional>
#include <string>

// When an input is damaged rather than merely unusual. libsndfile trims a data chunk that runs
// past the end of the file and reads an Ogg stream up to where its pages stop, so the
// container's own figures and marks tell a file cut short (or a damaged length) from a
// complete one; at the end of the data, libsndfile's error code says whether the decoder met
// damage on the way. Reasons are text without the file's name.
namespace InputDamage
{
    // What libsndfile found when it opened the input.
    struct Opened
    {
        struct sf_private_tag* file = nullptr;
        int format = 0;
        int channels = 0;
        std::optional<std::int64_t> declaredFrames; // empty when the input does not say
    };

    struct HeaderVerdict
    {
        std::string damage;        // why the input is refused, or empty
        bool lengthIsExact = true; // false when the declared length is only an estimate (MP3)
    };

    // The header against the data, before anything is decoded.
    HeaderVerdict checkHeader (const Opened& input, const InputBytes& bytes);

    // At the end of the data, after framesRead frames: everything the header declared arrived
    // and the decoder reported no damage. Returns the reason, or empty.
    std::string checkEnd (const Opened& input, bool lengthIsExact, std::int64_t framesRead);

    // libsndfile's messages as the end of a sentence: "Error : Format not recognised." becomes
    // "format not recognised".
    std::string plainReason (const char* message);
}
