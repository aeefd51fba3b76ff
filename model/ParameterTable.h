#pragma once

// The processor's parameters as plain data, in the order hosts see them. The parameter layout,
// the tools, the tests and build-time generators all read this table, so a new parameter is
// one more row. Plain C++ on purpose: programs without JUCE include it too.

#include <array>
#include <cstddef>
#include <iterator>

// Parameter IDs: the editor and the tools address parameters only by these.
namespace VelmorParameterIds
{
    inline constexpr const char* wobble = "wobble";
    inline constexpr const char* wear = "wear";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* tape = "tape";
    inline constexpr const char* drive = "drive";

    // Switches (see switchTable) and the bypass.
    inline constexpr const char* latencyCompensation = "latencyCompensation";
    inline constexpr const char* repeatablePlayback = "repeatablePlayback";
    inline constexpr const char* bypass = "bypass";
}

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

inline constexpr int numParameters = (int) std::size (parameterTable);

// Switches: how an instance runs rather than how it sounds, so presets leave them alone. Every
// format offers each one: a parameter after the sound's in the plug-ins and the application
// (a new row goes at the end, so stored sessions keep their meaning), a control port in the
// LV2 plug-in. A switch is 0 (off) or 1 (on).
constexpr ParameterInfo switchParameter (const char* id, const char* name, bool defaultOn)
{
    return { id, name, 0.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, "", nullptr, 0 };
}

inline constexpr ParameterInfo switchTable[] = {
    // Delays the dry signal to meet the tape and tells the host the tape's latency.
    switchParameter (VelmorParameterIds::latencyCompensation, "Latency Compensation", false),
    // Restarts the tape's modulation when the host's transport starts or jumps, so that every
    // playback and export of a session sounds the same.
    switchParameter (VelmorParameterIds::repeatablePlayback, "Repeatable Playback", true),
};

inline constexpr int numSwitches = (int) std::size (switchTable);

// The bypass comes after the switches: in the plug-ins it is the host's bypass, in the
// application the one in the window. Like the switches, it is saved with the state and not
// with presets.
inline constexpr const char* bypassName = "Bypass";

// Every parameter the plug-ins and the application show: the sound's, the switches, the bypass.
inline constexpr int numHostParameters = numParameters + numSwitches + 1;

constexpr bool sameParameterId (const char* a, const char* b)
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }

    return *a == *b;
}

// The row with this ID, or null.
constexpr const ParameterInfo* findParameterInfo (const char* id)
{
    for (const auto& info : parameterTable)
        if (sameParameterId (info.id, id))
            return &info;

    return nullptr;
}

// The row of switchTable with this ID, or -1.
constexpr int switchIndex (const char* id)
{
    for (int i = 0; i < numSwitches; ++i)
        if (sameParameterId (switchTable[i].id, id))
            return i;

    return -1;
}

// A parameter's default as a plain value (a choice's index).
constexpr float parameterDefault (const char* id)
{
    return findParameterInfo (id)->defaultValue;
}
