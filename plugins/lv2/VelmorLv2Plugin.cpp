// The LV2 plug-in: the audio core behind plain LV2 ports, with no framework in it. Every parameter is a
// control input port (its symbol is the parameter's ID), so the host's saved port values
// are the whole state.

#include "core/VelmorCore.h"
#include "plugins/lv2/VelmorLv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
    const LV2_URID_Map* findUridMap (const LV2_Feature* const* features)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                return static_cast<const LV2_URID_Map*> ((*f)->data);

        return nullptr;
    }

    // The host's largest block, when it tells us through the options feature.
    int hostMaximumBlockLength (const LV2_Feature* const* features)
    {
        const LV2_URID_Map* map = findUridMap (features);
        const LV2_Options_Option* options = nullptr;

        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
                options = static_cast<const LV2_Options_Option*> ((*f)->data);

        if (map == nullptr || options == nullptr)
            return 0;

        const auto maxLength = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
        const auto intType = map->map (map->handle, "http://lv2plug.in/ns/ext/atom#Int");

        for (auto* o = options; o->key != 0; ++o)
            if (o->key == maxLength && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
                return *static_cast<const int32_t*> (o->value);

        return 0;
    }

    // The URIDs a time:Position object is read with; all 0 without the host's urid:map.
    struct TransportUrids
    {
        LV2_URID object = 0, blank = 0, position = 0, frame = 0, speed = 0, atomLong = 0, atomFloat = 0, atomDouble = 0,
                 atomInt = 0;

        explicit TransportUrids (const LV2_URID_Map* map)
        {
            if (map == nullptr)
                return;

            const auto id = [map] (const char* uri) { return map->map (map->handle, uri); };
            object = id (LV2_ATOM__Object);
            blank = id (LV2_ATOM__Blank);
            position = id (LV2_TIME__Position);
            frame = id (LV2_TIME__frame);
            speed = id (LV2_TIME__speed);
            atomLong = id (LV2_ATOM__Long);
            atomFloat = id (LV2_ATOM__Float);
            atomDouble = id (LV2_ATOM__Double);
            atomInt = id (LV2_ATOM__Int);
        }

        bool known() const { return position != 0; }

        // A number atom of any of the numeric types hosts use, or nothing.
        bool read (const LV2_Atom* atom, double& value) const
        {
            if (atom == nullptr)
                return false;

            if (atom->type == atomLong && atom->size >= sizeof (int64_t))
                value = (double) reinterpret_cast<const LV2_Atom_Long*> (atom)->body;
            else if (atom->type == atomFloat && atom->size >= sizeof (float))
                value = (double) reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
            else if (atom->type == atomDouble && atom->size >= sizeof (double))
                value = reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
            else if (atom->type == atomInt && atom->size >= sizeof (int32_t))
                value = (double) reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
            else
                return false;

            return std::isfinite (value);
        }
    };

    class VelmorLv2Plugin
    {
    public:
        VelmorLv2Plugin (double rate, int hostMaximum, const LV2_URID_Map* map)
            : sampleRate (rate),
              // The buffers are sized for the host's largest block; a host that names none
              // gets room for generous blocks.
              maximumBlock (hostMaximum > 0 ? std::min (hostMaximum, 1 << 16) : VelmorLv2Ports::generousBlockSize),
              urids (map)
        {
        }

        void connect (uint32_t port, void* data)
        {
            if (port == VelmorLv2Ports::inLeft || port == VelmorLv2Ports::inRight)
                inputs[port - VelmorLv2Ports::inLeft] = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::outLeft || port == VelmorLv2Ports::outRight)
                outputs[port - VelmorLv2Ports::outLeft] = static_cast<float*> (data);
            else if (port >= VelmorLv2Ports::firstParameter && port < VelmorLv2Ports::enabled (numParameters))
                controls[port - VelmorLv2Ports::firstParameter] = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::enabled (numParameters))
                enabled = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::meterIn (numParameters))
                meterIn = static_cast<float*> (data);
            else if (port == VelmorLv2Ports::meterOut (numParameters))
                meterOut = static_cast<float*> (data);
            else if (port == VelmorLv2Ports::latency (numParameters))
                latency = static_cast<float*> (data);
            else if (const auto row = VelmorLv2Ports::switchIndex (numParameters, numSwitches, port); row >= 0)
                switches[(size_t) row] = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::transport (numParameters))
                events = static_cast<const LV2_Atom_Sequence*> (data);
        }

        // Every activation starts from scratch, as a new instance would: a host that
        // deactivates and activates before an export gets the same export every time. Out
        // of memory, the plug-in stays silent until an activation succeeds: LV2 has no way
        // to report it, and no exception may reach the host's C code.
        void activate()
        {
            prepared = false;
            transportRolling = false;

            try
            {
                core.prepare (sampleRate, maximumBlock);
                prepared = true;
            }
            catch (const std::bad_alloc&)
            {
            }
        }

        void run (uint32_t numSamples)
        {
            // An unconnected control port has its default; values that are no number fall
            // back to the default as well (see legalValue). A port holding the bits it held
            // at the last run gives the value the core has already.
            for (int i = 0; i < numParameters; ++i)
            {
                const float value =
                    controls[(size_t) i] != nullptr ? *controls[(size_t) i] : parameterTable[i].defaultValue;
                std::uint32_t bits = 0;
                std::memcpy (&bits, &value, sizeof bits);

                if (! portHeard[(size_t) i] || bits != portBits[(size_t) i])
                {
                    core.setParameter (i, value);
                    portBits[(size_t) i] = bits;
                    portHeard[(size_t) i] = true;
                }
            }

            // An unconnected enable port (it is optional) or a value that is no number
            // leaves the effect on.
            const bool bypassed = enabled != nullptr && std::isfinite (*enabled) && *enabled <= 0.5f;

            // Hosts read the latency port after every run. The rows are found while compiling:
            // a lookup by ID compares strings.
            constexpr int compensationRow = switchIndex (VelmorParameterIds::latencyCompensation);
            constexpr int repeatableRow = switchIndex (VelmorParameterIds::repeatablePlayback);
            core.setLatencyCompensation (switchOn (compensationRow));
            core.setRepeatablePlayback (switchOn (repeatableRow));

            if (latency != nullptr)
                *latency = (float) core.getLatencySamples();

            if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
                return;

            if (! prepared)
            {
                for (auto* output : outputs)
                    std::fill (output, output + numSamples, 0.0f);

                for (auto* meter : { meterIn, meterOut })
                    if (meter != nullptr)
                        *meter = 0.0f;

                return;
            }

            const int length = (int) std::min<uint32_t> (numSamples, INT32_MAX);
            int done = 0;

            // The run is split where the host's transport changes, so a restart lands on its frame.
            if (events != nullptr && urids.known())
            {
                LV2_ATOM_SEQUENCE_FOREACH (events, event)
                {
                    const int at = (int) std::clamp<int64_t> (event->time.frames, done, length);

                    if (! readTransport (event->body))
                        continue;

                    processFrames (done, at - done, bypassed);
                    done = at;
                    core.setTransport (transportRolling, transportFrame);
                }
            }

            processFrames (done, length - done, bypassed);

            if (meterIn != nullptr)
                *meterIn = core.getMeterIn();

            if (meterOut != nullptr)
                *meterOut = core.getMeterOut();
        }

    private:
        // Reads a time:Position object into the transport fields; false for any other event.
        bool readTransport (const LV2_Atom& body)
        {
            if ((body.type != urids.object && body.type != urids.blank) ||
                reinterpret_cast<const LV2_Atom_Object&> (body).body.otype != urids.position)
                return false;

            const LV2_Atom* frame = nullptr;
            const LV2_Atom* speed = nullptr;
            lv2_atom_object_get (reinterpret_cast<const LV2_Atom_Object*> (&body), urids.frame, &frame, urids.speed,
                                 &speed, 0);
            double value = 0.0;

            if (! urids.read (frame, value))
                return false;

            transportFrame = (int64_t) value;

            if (urids.read (speed, value))
                transportRolling = value != 0.0;

            return true;
        }

        void processFrames (int offset, int numFrames, bool bypassed)
        {
            if (numFrames <= 0)
                return;

            const float* in[2] { inputs[0] + offset, inputs[1] + offset };
            float* out[2] { outputs[0] + offset, outputs[1] + offset };
            core.process (in, out, 2, numFrames, bypassed);
        }

        // An unconnected switch, or one whose value is no number, keeps its default.
        bool switchOn (int row) const
        {
            const auto* value = switches[(size_t) row];
            return value != nullptr && std::isfinite (*value) ? *value > 0.5f : switchTable[row].defaultValue > 0.5f;
        }

        VelmorCore core;
        const double sampleRate;
        const int maximumBlock;
        std::array<const float*, numParameters> controls {};
        std::array<std::uint32_t, numParameters> portBits {};
        std::array<bool, numParameters> portHeard {};
        std::array<const float*, 2> inputs {};
        std::array<float*, 2> outputs {};
        const float* enabled = nullptr;
        float* meterIn = nullptr;
        float* meterOut = nullptr;
        std::array<const float*, numSwitches> switches {};
        const LV2_Atom_Sequence* events = nullptr;
        const TransportUrids urids;
        bool transportRolling = false;
        int64_t transportFrame = 0;
        float* latency = nullptr;
        bool prepared = false;
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
    {
        if (! (rate >= 8000.0 && rate <= 768000.0))
            return nullptr;

        try
        {
            return new VelmorLv2Plugin (rate, hostMaximumBlockLength (features), findUridMap (features));
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        static_cast<VelmorLv2Plugin*> (handle)->connect (port, data);
    }

    void activate (LV2_Handle handle)
    {
        static_cast<VelmorLv2Plugin*> (handle)->activate();
    }
    void run (LV2_Handle handle, uint32_t numSamples)
    {
        static_cast<VelmorLv2Plugin*> (handle)->run (numSamples);
    }
    void deactivate (LV2_Handle) {}
    void cleanup (LV2_Handle handle)
    {
        delete static_cast<VelmorLv2Plugin*> (handle);
    }
    const void* extensionData (const char*)
    {
        return nullptr;
    }

    const LV2_Descriptor descriptor { VELMOR_LV2_URI, instantiate, connectPort,  activate, run,
                                      deactivate,     cleanup,     extensionData };
}

// LV2_SYMBOL_EXPORT carries the C linkage.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
