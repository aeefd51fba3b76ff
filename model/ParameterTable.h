#pragma once

// The processor's parameters as plain data, in the order hosts see them. The parameter layout,
// the tools, the tests and build-time generators all read this table, so a new parameter is
// one more row. Plain C++ on purpose: programs without JUCE include it too.

#include <array>
#include <cstddef>

// Parameter IDs: the editor and the tools address parameters only by these.
namespace VelmorParameterIds
{
    inline constexpr const char* wobble = "wobble";
    inline constexpr const char* wear = "wear";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* tape = "tape";
    inline constexpr const char* drive = "drive";

    // A switch of the plug-ins, after the sound's parameters: how playback starts, not how it
    // sounds, so presets leave it alone.
    inline constexpr const char* repeatablePlayback = "repeatablePlayback";
}

inline constexpr const char* repeatablePlaybackName = "Repeatable Playback";

// The one list of tape types; index 0, 1, 2 everywhere (parameter choices, engine tables,
// tape buttons).
inline constexpr std::array<const char*, 3> tapeTypeNames { "Ferric", "Chrome", "Metal" };
inline constexpr int numTapeTypes = (int) tapeTypeNames.size();

struct ParameterInfo
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float step;
    float defaultValue;         // plain value; a choice's index
    const char* unit;           // "%", or empty for a choice
    const char* const* choices; // a choice's names, index 0 first; null for a number
    int numChoices;

    constexpr bool isChoice() const { return choices != nullptr; }
};

// 0 to 100 % in steps of 0.1, linear.
constexpr ParameterInfo percentParameter (const char* id, const char* name, float defaultValue)
{
    return { id, name, 0.0f, 100.0f, 0.1f, defaultValue, "%", nullptr, 0 };
}

template <std::size_t numNames>
constexpr ParameterInfo choiceParameter (const char* id, const char* name,
                                         const std::array<const char*, numNames>& names, int defaultIndex)
{
    return { id, name, 0.0f, (float) (numNames - 1), 1.0f, (float) defaultIndex, "", names.data(), (int) numNames };
}

inline constexpr ParameterInfo parameterTable[] = {
    percentParameter (VelmorParameterIds::wobble, "Wobble", 25.0f),
    percentParameter (VelmorParameterIds::wear, "Wear", 30.0f),
    percentParameter (VelmorParameterIds::mix, "Mix", 100.0f),
    choiceParameter (VelmorParameterIds::tape, "Tape Type", tapeTypeNames, 0),
    percentParameter (VelmorParameterIds::drive, "Drive", 0.0f),
};

// The row with this ID, or null.
constexpr const ParameterInfo* findParameterInfo (const char* id)
{
    for (const auto& info : parameterTable)
    {
        auto a = info.id;
        auto b = id;

        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        if (*a == *b)
            return &info;
    }

    return nullptr;
}

// A parameter's default as a plain value (a choice's index).
constexpr float parameterDefault (const char* id)
{
    return findParameterInfo (id)->defaultValue;
}
