// The LV2 plug-in binary loaded as a host loads it (dlopen, lv2_descriptor, ports as plain
// memory): what it does with odd control values, the enable port, long blocks and in-place
// buffers, and that run() allocates nothing.

#include "model/ParameterTable.h"
#include "plugins/lv2/VelmorLv2Ports.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <dlfcn.h>
#include <limits>
#include <malloc.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    // A parameter's control port, counted from the first, by its row in the table.
    using Parameter = int;
    constexpr Parameter rowOf (const char* id)
    {
        return (int) (findParameterInfo (id) - parameterTable);
    }
    constexpr Parameter wobble = rowOf (VelmorParameterIds::wobble), wear = rowOf (VelmorParameterIds::wear),
                        mix = rowOf (VelmorParameterIds::mix), tape = rowOf (VelmorParameterIds::tape),
                        drive = rowOf (VelmorParameterIds::drive);

    constexpr std::array<float, numParameters> defaults = []
    {
        std::array<float, numParameters> values {};
        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = parameterTable[i].defaultValue;
        return values;
    }();

    constexpr float lowest (Parameter p)
    {
        return parameterTable[p].minimum;
    }
    constexpr float highest (Parameter p)
    {
        return parameterTable[p].maximum;
    }

    // How a host connects the audio ports: its own buffers for each, the outputs onto the
    // inputs, or the outputs onto the other channel's input (which LV2 allows).
    enum class Wiring
    {
        separate,
        inPlace,
        crosswise
    };

    const LV2_Descriptor* descriptor()
    {
        static const LV2_Descriptor* loaded = []
        {
            void* library = dlopen (VELMOR_LV2_BUNDLE_DIR "/Velmor.so", RTLD_NOW | RTLD_LOCAL);
            auto entry = library != nullptr
                             ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"))
                             : nullptr;
            return entry != nullptr ? entry (0) : nullptr;
        }();
        return loaded;
    }

    // The URID map and options features of a host that declares its largest block.
    struct BlockLengthFeatures
    {
        std::vector<std::string> uris;
        LV2_URID_Map map { this,
                           [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                           {
                               auto& known = static_cast<BlockLengthFeatures*> (handle)->uris;
                               for (size_t i = 0; i < known.size(); ++i)
                                   if (known[i] == uri)
                                       return (LV2_URID) i + 1;
                               known.emplace_back (uri);
                               return (LV2_URID) known.size();
                           } };
        int32_t maxBlockLength;
        LV2_Options_Option options[2] {};
        LV2_Feature mapFeature { LV2_URID__map, &map };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        const LV2_Feature* features[3] { &mapFeature, &optionsFeature, nullptr };

        explicit BlockLengthFeatures (int32_t length)
            : maxBlockLength (length)
        {
            options[0] = { LV2_OPTIONS_INSTANCE,
                           0,
                           map.map (this, LV2_BUF_SIZE__maxBlockLength),
                           sizeof (maxBlockLength),
                           map.map (this, LV2_ATOM__Int),
                           &maxBlockLength };
        }
    };

    // One plug-in instance with its ports in memory of ours, as a host holds them; maxBlockLength
    // above 0 is declared through the options feature.
    struct Instance
    {
        LV2_Handle handle = nullptr;
        std::array<float, numParameters> controls = defaults;
        float enabled = 1.0f, meterIn = -1.0f, meterOut = -1.0f, compensate = 0.0f, latency = -1.0f;
        std::vector<float> inLeft, inRight, outLeft, outRight;

        explicit Instance (bool connectEnabled = true, bool activateNow = true, int32_t maxBlockLength = 0)
        {
            const LV2_Feature* none[] = { nullptr };
            BlockLengthFeatures declared (maxBlockLength);
            handle = descriptor()->instantiate (descriptor(), rate, VELMOR_LV2_BUNDLE_DIR "/",
                                                maxBlockLength > 0 ? declared.features : none);

            for (int i = 0; i < numParameters; ++i)
                descriptor()->connect_port (handle, VelmorLv2Ports::parameter (i), &controls[(size_t) i]);

            descriptor()->connect_port (handle, VelmorLv2Ports::enabled (numParameters),
                                        connectEnabled ? &enabled : nullptr);
            descriptor()->connect_port (handle, VelmorLv2Ports::meterIn (numParameters), &meterIn);
            descriptor()->connect_port (handle, VelmorLv2Ports::meterOut (numParameters), &meterOut);
            descriptor()->connect_port (handle, VelmorLv2Ports::latencyCompensation (numParameters), &compensate);
            descriptor()->connect_port (handle, VelmorLv2Ports::latency (numParameters), &latency);

            if (activateNow)
                descriptor()->activate (handle);
        }

        ~Instance()
        {
            descriptor()->deactivate (handle);
            descriptor()->cleanup (handle);
        }

        // Runs `frames` frames of a tone starting at `start`, wired as asked.
        void run (int start, int frames, Wiring wiring = Wiring::separate)
        {
            inLeft.resize ((size_t) frames);
            inRight.resize ((size_t) frames);
            outLeft.assign ((size_t) frames, 0.0f);
            outRight.assign ((size_t) frames, 0.0f);

            for (int i = 0; i < frames; ++i)
            {
                inLeft[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (start + i) / rate);
                inRight[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 331.0 * (start + i) / rate);
            }

            if (wiring != Wiring::separate)
            {
                outLeft = inLeft;
                outRight = inRight;
            }

            // Crosswise, the left input and the right output share outLeft's buffer.
            const bool cross = wiring == Wiring::crosswise;
            float* outputs[2] { cross ? outRight.data() : outLeft.data(), cross ? outLeft.data() : outRight.data() };
            descriptor()->connect_port (handle, VelmorLv2Ports::inLeft,
                                        wiring == Wiring::separate ? inLeft.data() : outLeft.data());
            descriptor()->connect_port (handle, VelmorLv2Ports::inRight,
                                        wiring == Wiring::separate ? inRight.data() : outRight.data());
            descriptor()->connect_port (handle, VelmorLv2Ports::outLeft, outputs[0]);
            descriptor()->connect_port (handle, VelmorLv2Ports::outRight, outputs[1]);
            descriptor()->run (handle, (uint32_t) frames);

            if (cross)
                std::swap (outLeft, outRight);
        }

        void reactivate()
        {
            descriptor()->deactivate (handle);
            descriptor()->activate (handle);
        }
    };

    // The left and right output of `blocks` blocks of blockSize, with controls set first.
    std::vector<float> render (std::array<float, numParameters> controls, int blockSize, int blocks,
                               Wiring wiring = Wiring::separate, int32_t maxBlockLength = 0)
    {
        Instance instance (true, true, maxBlockLength);
        instance.controls = controls;
        std::vector<float> out;

        for (int b = 0; b < blocks; ++b)
        {
            instance.run (b * blockSize, blockSize, wiring);
            out.insert (out.end(), instance.outLeft.begin(), instance.outLeft.end());
            out.insert (out.end(), instance.outRight.begin(), instance.outRight.end());
        }

        return out;
    }
}

TEST (Lv2Plugin, LoadsWithoutAnyHostFeature)
{
    ASSERT_NE (descriptor(), nullptr);
    EXPECT_STREQ (descriptor()->URI, VELMOR_LV2_URI);
    EXPECT_EQ (descriptor()->extension_data ("http://lv2plug.in/ns/ext/state#interface"), nullptr)
        << "the state is the ports";
}

// What a host reads from the Turtle: each parameter's port at the index the plug-in reads it
// from, under its ID, with the table's name, range, steps and default, the tape types as
// labelled integer steps.
TEST (Lv2Plugin, TheTurtleDescribesEveryParameterAsTheTableDoes)
{
    ASSERT_NE (descriptor(), nullptr);
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, VELMOR_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, descriptor()->URI);
    LilvNode* integer = lilv_new_uri (world, LV2_CORE__integer);
    LilvNode* enumeration = lilv_new_uri (world, LV2_CORE__enumeration);
    LilvNode* rangeSteps = lilv_new_uri (world, LV2_PORT_PROPS__rangeSteps);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr);

    for (int row = 0; row < numParameters; ++row)
    {
        const auto& info = parameterTable[row];
        SCOPED_TRACE (info.id);
        LilvNode* symbol = lilv_new_string (world, info.id);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr);

        EXPECT_EQ (lilv_port_get_index (plugin, port), VelmorLv2Ports::parameter (row));
        LilvNode* name = lilv_port_get_name (plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), info.name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
        ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr);
        EXPECT_EQ (lilv_node_as_float (defaultValue), info.defaultValue);
        EXPECT_EQ (lilv_node_as_float (minimum), info.minimum);
        EXPECT_EQ (lilv_node_as_float (maximum), info.maximum);
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        EXPECT_EQ (lilv_port_has_property (plugin, port, integer), info.isChoice());
        EXPECT_EQ (lilv_port_has_property (plugin, port, enumeration), info.isChoice());

        if (info.isChoice())
        {
            LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
            ASSERT_NE (points, nullptr);
            EXPECT_EQ ((int) lilv_scale_points_size (points), info.numChoices);

            LILV_FOREACH (scale_points, i, points)
            {
                const LilvScalePoint* point = lilv_scale_points_get (points, i);
                const int index = (int) lilv_node_as_float (lilv_scale_point_get_value (point));
                ASSERT_TRUE (index >= 0 && index < info.numChoices) << index;
                EXPECT_STREQ (lilv_node_as_string (lilv_scale_point_get_label (point)), info.choices[index]);
            }

            lilv_scale_points_free (points);
        }
        else
        {
            // The host's steps are the table's: one more than the intervals of a step.
            LilvNodes* steps = lilv_port_get_value (plugin, port, rangeSteps);
            ASSERT_EQ (lilv_nodes_size (steps), 1u);
            EXPECT_EQ (lilv_node_as_int (lilv_nodes_get_first (steps)),
                       (int) std::lround ((info.maximum - info.minimum) / info.step) + 1);
            lilv_nodes_free (steps);
        }
    }

    for (auto* node : { bundle, uri, integer, enumeration, rangeSteps })
        lilv_node_free (node);
    lilv_world_free (world);
}

struct OddValue
{
    const char* name;
    Parameter parameter;
    float value;
    float meaning; // the value the plug-in must act on
};

// GoogleTest prints a parameter that has no printer as its raw bytes.
void PrintTo (const OddValue& odd, std::ostream* out)
{
    *out << odd.name;
}

class Lv2OddControlValues : public ::testing::TestWithParam<OddValue>
{
};

TEST_P (Lv2OddControlValues, ActAsTheirSaneCounterpart)
{
    ASSERT_NE (descriptor(), nullptr);
    const auto odd = GetParam();
    auto given = defaults, meant = defaults;
    given[(size_t) odd.parameter] = odd.value;
    meant[(size_t) odd.parameter] = odd.meaning;

    const auto out = render (given, 512, 20);
    EXPECT_EQ (out, render (meant, 512, 20));

    for (float sample : out)
        ASSERT_TRUE (std::isfinite (sample));
}

INSTANTIATE_TEST_SUITE_P (
    Values, Lv2OddControlValues,
    // A value that is no number falls back to the default, as the other formats do.
    ::testing::Values (OddValue { "WobbleNaN", wobble, std::numeric_limits<float>::quiet_NaN(), defaults[wobble] },
                       OddValue { "DriveInfinite", drive, std::numeric_limits<float>::infinity(), defaults[drive] },
                       OddValue { "MixMinusInfinite", mix, -std::numeric_limits<float>::infinity(), defaults[mix] },
                       OddValue { "TapeNaN", tape, std::numeric_limits<float>::quiet_NaN(), defaults[tape] },
                       OddValue { "TapeHuge", tape, 1.0e30f, highest (tape) },
                       OddValue { "TapeNegative", tape, -7.0f, lowest (tape) },
                       OddValue { "WearAboveRange", wear, 250.0f, highest (wear) },
                       OddValue { "WobbleBelowRange", wobble, -3.0f, lowest (wobble) }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (Lv2Plugin, AControlReturningToAnEarlierValueIsHeard)
{
    // The plug-in passes a control on only when its port's bits change. The reference run
    // returns with other bits of the same legal value (steps of 0.1), which is always passed
    // on: both must sound the same, and the move away must be heard.
    ASSERT_NE (descriptor(), nullptr);
    const float returned = std::nextafter (20.0f, 100.0f);

    for (const float away : { 90.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (away);
        const auto schedule = [&] (float back)
        {
            Instance instance;
            std::vector<float> out;

            for (const float value : { 20.0f, away, back })
                for (int b = 0; b < 8; ++b)
                {
                    instance.controls[(size_t) wear] = value;
                    instance.run (0, 512);
                    out.insert (out.end(), instance.outLeft.begin(), instance.outLeft.end());
                }

            return out;
        };

        const auto heard = schedule (20.0f), reference = schedule (returned);
        EXPECT_EQ (heard, reference);

        auto steady = defaults;
        steady[(size_t) wear] = 20.0f;
        Instance still;
        still.controls = steady;
        std::vector<float> unmoved;

        for (int b = 0; b < 16; ++b)
        {
            still.run (0, 512);
            unmoved.insert (unmoved.end(), still.outLeft.begin(), still.outLeft.end());
        }

        // The middle third, moved away, against the same blocks unmoved.
        constexpr std::ptrdiff_t third = 8L * 512;
        EXPECT_NE (std::vector<float> (heard.begin() + third, heard.begin() + 2 * third),
                   std::vector<float> (unmoved.begin() + third, unmoved.end()));
    }
}

TEST (Lv2Plugin, LongBlocksAndSharedBuffersGiveTheSameOutput)
{
    ASSERT_NE (descriptor(), nullptr);
    const std::array<float, numParameters> settings { 60.0f, 55.0f, 80.0f, 2.0f, 20.0f };

    // Up to the generous maximum a block is processed whole, as the host handed it.
    const auto separate = render (settings, 4096, 3);
    EXPECT_EQ (separate, render (settings, 4096, 3, Wiring::inPlace));
    EXPECT_EQ (separate, render (settings, 4096, 3, Wiring::crosswise));

    // Beyond it the block is processed in pieces; still finite, still the tape.
    const auto longBlock = render (settings, 3 * VelmorLv2Ports::generousBlockSize + 17, 1);
    double sum = 0.0;
    for (float sample : longBlock)
    {
        ASSERT_TRUE (std::isfinite (sample));
        sum += (double) sample * sample;
    }
    EXPECT_GT (sum / (double) longBlock.size(), 0.01);
}

// A host that declares its largest block gets the same output in blocks up to it, from an
// instance whose buffers hold that block and no more.
TEST (Lv2Plugin, BuffersFollowTheHostsMaximumBlockLength)
{
    ASSERT_NE (descriptor(), nullptr);
    const std::array<float, numParameters> settings { 60.0f, 55.0f, 80.0f, 2.0f, 20.0f };
    const auto undeclared = render (settings, 1024, 4);

    for (const int32_t declared : { 1024, 4096 })
        EXPECT_EQ (render (settings, 1024, 4, Wiring::separate, declared), undeclared) << declared;

    // A block longer than the declared one (a host breaking its word) is run in pieces.
    const auto longer = render (settings, 1500, 2, Wiring::separate, 1024);
    EXPECT_TRUE (std::all_of (longer.begin(), longer.end(), [] (float x) { return std::isfinite (x); }));

    auto heapOf = [] (int32_t maxBlockLength)
    {
        const auto before = mallinfo2().uordblks;
        Instance instance (true, true, maxBlockLength);
        return mallinfo2().uordblks - before;
    };

    // The input copies of two channels, 4 bytes a frame each; and, for blocks longer than the
    // delay line's length less the longest delay (at 48 kHz 5245 frames), the 515 newest places
    // of each channel's line, which a restart's cross-over keeps while the engine writes them.
    const auto difference = (double) heapOf (0) - (double) heapOf (1024);
    EXPECT_NEAR (difference, 2.0 * 4.0 * (VelmorLv2Ports::generousBlockSize - 1024) + 2.0 * 4.0 * 515, 1024.0);
}

TEST (Lv2Plugin, RunAllocatesNothing)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance instance;
    instance.run (0, 256);

    // Buffers are prepared outside the counted calls.
    std::vector<float> left (20000, 0.1f), right (20000, -0.1f);
    descriptor()->connect_port (instance.handle, VelmorLv2Ports::inLeft, left.data());
    descriptor()->connect_port (instance.handle, VelmorLv2Ports::inRight, right.data());
    descriptor()->connect_port (instance.handle, VelmorLv2Ports::outLeft, left.data());
    descriptor()->connect_port (instance.handle, VelmorLv2Ports::outRight, right.data());

    for (uint32_t frames : { 1u, 64u, 512u, 8192u, 20000u })
        for (int pass = 0; pass < 4; ++pass)
        {
            instance.controls[wobble] = (float) pass * 20.0f;
            instance.controls[tape] = (float) (pass % 3);
            instance.enabled = pass % 2 == 0 ? 1.0f : 0.0f;
            AllocationCounter allocations;
            descriptor()->run (instance.handle, frames);
            ASSERT_EQ (allocations.count(), 0u) << frames << " frames, pass " << pass;
        }
}

TEST (Lv2Plugin, EnablePortBypassesWithAFadeAndMetersReportLevels)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance instance;
    instance.run (0, 4800);
    EXPECT_GT (instance.meterIn, 0.3f);
    EXPECT_GT (instance.meterOut, 0.1f);

    instance.enabled = 0.0f;
    instance.run (4800, 4800);
    // After the 10 ms fade the output is the input.
    for (size_t i = 960; i < instance.outLeft.size(); ++i)
        ASSERT_EQ (instance.outLeft[i], instance.inLeft[i]) << i;

    // A value that is no number counts as enabled.
    instance.enabled = std::numeric_limits<float>::quiet_NaN();
    instance.run (9600, 4800);
    EXPECT_NE (instance.outLeft.back(), instance.inLeft.back());
}

TEST (Lv2Plugin, UnconnectedEnablePortMeansEnabled)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance instance (false);
    instance.run (0, 4800);
    EXPECT_NE (instance.outLeft, instance.inLeft);
}

TEST (Lv2Plugin, UnconnectedControlPortsReadTheirDefaults)
{
    // A host may leave control ports unconnected: each then has the default the Turtle gives
    // it (Mix 100 %, Wear 30 %...), not 0, so the output is the one at the default settings.
    ASSERT_NE (descriptor(), nullptr);
    Instance connected, unconnected;

    for (int i = 0; i < numParameters; ++i)
        descriptor()->connect_port (unconnected.handle, VelmorLv2Ports::parameter (i), nullptr);

    connected.run (0, 4800);
    unconnected.run (0, 4800);
    EXPECT_EQ (unconnected.outLeft, connected.outLeft);
    EXPECT_EQ (unconnected.outRight, connected.outRight);
}

TEST (Lv2Plugin, RunningOutOfMemoryStaysInsideThePlugin)
{
    // No exception may cross the C interface into the host: an instance that cannot be made
    // is null, and an activation that cannot size the buffers leaves the plug-in silent until
    // an activation succeeds.
    ASSERT_NE (descriptor(), nullptr);
    const LV2_Feature* none[] = { nullptr };
    LV2_Handle handle = nullptr;
    bool escaped = false;

    {
        AllocationRefusal refusal;

        try
        {
            handle = descriptor()->instantiate (descriptor(), rate, VELMOR_LV2_BUNDLE_DIR "/", none);
        }
        catch (...)
        {
            escaped = true;
        }
    }

    EXPECT_FALSE (escaped) << "instantiate";
    EXPECT_EQ (handle, nullptr);

    Instance healthy;
    healthy.run (0, 4800);

    Instance instance (true, false);

    {
        AllocationRefusal refusal;

        try
        {
            descriptor()->activate (instance.handle);
        }
        catch (...)
        {
            escaped = true;
        }
    }

    EXPECT_FALSE (escaped) << "activate";
    instance.run (0, 4800);
    EXPECT_EQ (instance.outLeft, std::vector<float> (4800, 0.0f));
    EXPECT_EQ (instance.meterOut, 0.0f);

    instance.reactivate();
    instance.run (0, 4800);
    EXPECT_EQ (instance.outLeft, healthy.outLeft);
}

TEST (Lv2Plugin, EveryActivationStartsFromScratch)
{
    // Hosts deactivate and activate a plug-in to flush it before an export: the export must
    // then be the one a new instance gives, noise and modulation included.
    ASSERT_NE (descriptor(), nullptr);
    const std::array<float, numParameters> settings { 70.0f, 60.0f, 100.0f, 1.0f, 30.0f };
    Instance used, fresh;
    used.controls = fresh.controls = settings;

    for (int b = 0; b < 200; ++b)
        used.run (b * 480, 480);

    used.enabled = 0.0f;
    used.run (0, 480);
    used.enabled = 1.0f;
    used.reactivate();

    for (int b = 0; b < 20; ++b)
    {
        used.run (b * 512, 512);
        fresh.run (b * 512, 512);
        ASSERT_EQ (used.outLeft, fresh.outLeft) << "block " << b;
        ASSERT_EQ (used.outRight, fresh.outRight) << "block " << b;
    }
}

TEST (Lv2Plugin, LatencyCompensationReportsTheTapeDelayAndDelaysTheDryPath)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance instance;
    instance.run (0, 64);
    EXPECT_EQ (instance.latency, 0.0f) << "off by default";

    // Mix 0 with compensation: the tone comes out exactly 399 samples late at 48 kHz.
    instance.controls[mix] = 0.0f;
    instance.compensate = 1.0f;
    instance.reactivate();
    instance.run (0, 4096);
    ASSERT_EQ (instance.latency, 399.0f);

    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ (instance.outLeft[i], i < 399 ? 0.0f : instance.inLeft[i - 399]) << i;
}

// The host's transport arrives as time:Position events on the control port: the run is split
// at an event's frame and, after silence, the tape starts there as a new instance would.
// Events of other kinds are passed over.
TEST (Lv2Plugin, ATransportStartRestartsTheTapeAtItsEventsFrame)
{
    ASSERT_NE (descriptor(), nullptr);
    BlockLengthFeatures host (0);
    const auto id = [&host] (const char* uri) { return host.map.map (&host, uri); };
    std::array<float, numParameters> controls { 60.0f, 55.0f, 80.0f, 1.0f, 20.0f };

    const auto tone = [] (int i) { return 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * i / rate); };
    const auto run = [&] (LV2_Handle handle, std::vector<float> in, const LV2_Atom_Sequence* events)
    {
        std::vector<float> out (in.size()), right (in.size());
        auto inRight = in;
        for (int i = 0; i < numParameters; ++i)
            descriptor()->connect_port (handle, VelmorLv2Ports::parameter (i), &controls[(size_t) i]);
        descriptor()->connect_port (handle, VelmorLv2Ports::inLeft, in.data());
        descriptor()->connect_port (handle, VelmorLv2Ports::inRight, inRight.data());
        descriptor()->connect_port (handle, VelmorLv2Ports::outLeft, out.data());
        descriptor()->connect_port (handle, VelmorLv2Ports::outRight, right.data());
        descriptor()->connect_port (handle, VelmorLv2Ports::transport (numParameters),
                                    const_cast<LV2_Atom_Sequence*> (events));
        descriptor()->run (handle, (uint32_t) in.size());
        return out;
    };

    // Sequences as a host forges them: a position at a frame, after an event of another kind.
    struct Forged
    {
        alignas (8) std::array<uint8_t, 512> bytes {};
        const LV2_Atom_Sequence* sequence() const { return reinterpret_cast<const LV2_Atom_Sequence*> (bytes.data()); }
    };
    const auto forge = [&] (int64_t at, bool rolling)
    {
        Forged forged;
        LV2_Atom_Forge f;
        lv2_atom_forge_init (&f, &host.map);
        lv2_atom_forge_set_buffer (&f, forged.bytes.data(), forged.bytes.size());
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&f, &sequence, 0);
        lv2_atom_forge_frame_time (&f, at / 2);
        lv2_atom_forge_int (&f, 7);
        lv2_atom_forge_frame_time (&f, at);
        lv2_atom_forge_object (&f, &object, 0, id (LV2_TIME__Position));
        lv2_atom_forge_key (&f, id (LV2_TIME__frame));
        lv2_atom_forge_long (&f, 0);
        lv2_atom_forge_key (&f, id (LV2_TIME__speed));
        lv2_atom_forge_float (&f, rolling ? 1.0f : 0.0f);
        lv2_atom_forge_pop (&f, &object);
        lv2_atom_forge_pop (&f, &sequence);
        return forged;
    };

    // Standing at 0 through 0.1 s of silence, then a run whose audio starts with the roll at 300.
    auto* rolled = descriptor()->instantiate (descriptor(), rate, VELMOR_LV2_BUNDLE_DIR "/", host.features);
    descriptor()->activate (rolled);
    const auto standing = forge (0, false);
    run (rolled, std::vector<float> (4800, 0.0f), standing.sequence());

    std::vector<float> start (2048, 0.0f), fresh (2048 - 300);
    for (int i = 300; i < 2048; ++i)
        start[(size_t) i] = fresh[(size_t) i - 300] = tone (i - 300);

    const auto roll = forge (300, true);
    const auto afterRoll = run (rolled, start, roll.sequence());

    const LV2_Feature* none[] = { nullptr };
    auto* newInstance = descriptor()->instantiate (descriptor(), rate, VELMOR_LV2_BUNDLE_DIR "/", none);
    descriptor()->activate (newInstance);
    const auto expected = run (newInstance, fresh, nullptr);

    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), afterRoll.begin() + 300));

    for (auto* handle : { rolled, newInstance })
    {
        descriptor()->deactivate (handle);
        descriptor()->cleanup (handle);
    }
}
