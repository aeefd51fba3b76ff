#pragma once

// The factory presets as plain data, in the order hosts and the preset bar list them. The
// LV2 Turtle generator, the plug-ins' programs, the faceplate's preset bar and the renderer
// all read this table. Plain C++ on purpose: programs without JUCE include it too.

#include "model/ParameterTable.h"

#include <cstddef>

struct FactoryPreset
{
    const char* name;
    float wobble, wear, mix, drive; // percent
    int tape;                       // index into tapeTypeNames
};

// A preset names every parameter: a new row in the parameter table needs its column here
// (and in presetValue below) before this compiles again.
static_assert (std::size (parameterTable) == 5, "every parameter has its column in the factory presets");

inline constexpr FactoryPreset factoryPresets[] = {
    // The parameters' defaults, as a new instance starts.
    { "Default", 25.0f, 30.0f, 100.0f, 0.0f, 0 },
    // A good deck on fresh tape: barely moving, bright, the level untouched.
    { "Clean Deck", 6.0f, 5.0f, 100.0f, 0.0f, 2 },
    // Bus or mix glue: a touch of compression and roundness, blended in.
    { "Subtle Glue", 4.0f, 20.0f, 55.0f, 25.0f, 1 },
    // A warm master: chrome tape driven a little, no audible wobble.
    { "Warm Master", 3.0f, 15.0f, 100.0f, 35.0f, 1 },
    // The battery-powered portable: audible wow, dull top, hiss.
    { "Worn Portable", 65.0f, 70.0f, 100.0f, 30.0f, 0 },
    // Hazy, dark and hissy, for beats and pads.
    { "Lo-Fi Haze", 50.0f, 85.0f, 100.0f, 45.0f, 0 },
    // Pushed hard into the saturator, the metal tape keeps it bright.
    { "Hot Metal", 12.0f, 25.0f, 100.0f, 85.0f, 2 },
    // Chrome pushed until it crunches.
    { "Saturated Chrome", 15.0f, 40.0f, 100.0f, 70.0f, 1 },
    // The whole transport swaying: for pads and sound design.
    { "Seasick", 100.0f, 40.0f, 100.0f, 10.0f, 0 },
    // Heavy tape blended under the dry track, so the attack stays in front.
    { "Parallel Grit", 20.0f, 60.0f, 40.0f, 100.0f, 0 },
    // Everything worn out: a message tape played once too often.
    { "Answering Machine", 45.0f, 100.0f, 100.0f, 70.0f, 0 },
};

inline constexpr int numFactoryPresets = (int) std::size (factoryPresets);

// A preset's value for a parameter as a plain value (a choice's index), by parameter ID; the
// parameter's default for an ID the table does not know.
constexpr float presetValue (const FactoryPreset& preset, const char* id)
{
    const auto* info = findParameterInfo (id);

    if (info == nullptr)
        return 0.0f;

    if (info == findParameterInfo (VelmorParameterIds::wobble))
        return preset.wobble;
    if (info == findParameterInfo (VelmorParameterIds::wear))
        return preset.wear;
    if (info == findParameterInfo (VelmorParameterIds::mix))
        return preset.mix;
    if (info == findParameterInfo (VelmorParameterIds::drive))
        return preset.drive;
    if (info == findParameterInfo (VelmorParameterIds::tape))
        return (float) preset.tape;

    return info->defaultValue;
}

// The factory preset of this name (exact, as listed), or null.
constexpr const FactoryPreset* findFactoryPreset (const char* name)
{
    for (const auto& preset : factoryPresets)
    {
        auto a = preset.name;
        auto b = name;

        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        if (*a == *b)
            return &preset;
    }

    return nullptr;
}

// The first entry is what a new instance starts with.
static_assert (factoryPresets[0].wobble == parameterDefault (VelmorParameterIds::wobble) &&
                   factoryPresets[0].wear == parameterDefault (VelmorParameterIds::wear) &&
                   factoryPresets[0].mix == parameterDefault (VelmorParameterIds::mix) &&
                   factoryPresets[0].drive == parameterDefault (VelmorParameterIds::drive) &&
                   (float) factoryPresets[0].tape == parameterDefault (VelmorParameterIds::tape),
               "the first factory preset is the parameters' defaults");
