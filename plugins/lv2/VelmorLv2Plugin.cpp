// The LV2 plug-in: the audio core behind plain LV2 ports, with no framework in it. Every parameter is a
// control input port (its symbol is the parameter's ID), so the host's saved port values
// are the whole state.

#include "core/VelmorCore.h"
#include "plugins/lv2/VelmorLv2Ports.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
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
    // The host's largest block, when it tells us through the options feature.
    int hostMaximumBlockLength (const LV2_Feature* const* features)
    {
        const LV2_URID_Map* map = nullptr;
        const LV2_Options_Option* options = nullptr;

        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        {
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*> ((*f)->data);
            else if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
                options = static_cast<const LV2_Options_Option*> ((*f)->data);
        }

        if (map == nullptr || options == nullptr)
            return 0;

        const auto maxLength = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
        const auto intType = map->map (map->handle, "http://lv2plug.in/ns/ext/atom#Int");

        for (auto* o = options; o->key != 0; ++o)
            if (o->key == maxLength && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
                return *static_cast<const int32_t*> (o->value);

        return 0;
    }

    class VelmorLv2Plugin
    {
    public:
        VelmorLv2Plugin (double rate, int hostMaximum)
            : sampleRate (rate),
              // The buffers are sized for the host's largest block; a host that names none
              // gets room for generous blocks.
              maximumBlock (hostMaximum > 0 ? std::min (hostMaximum, 1 << 16) : VelmorLv2Ports::generousBlockSize)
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
        }

        // Every activation starts from scratch, as a new instance would: a host that
        // deactivates and activates before an export gets the same export every time. Out
        // of memory, the plug-in stays silent until an activation succeeds: LV2 has no way
        // to report it, and no exception may reach the host's C code.
        void activate()
        {
            prepared = false;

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
            // back to the default as well (see legalValue).
            for (int i = 0; i < numParameters; ++i)
                core.setParameter (i, controls[(size_t) i] != nullptr ? *controls[(size_t) i]
                                                                      : parameterTable[i].defaultValue);

            // An unconnected enable port (it is optional) or a value that is no number
            // leaves the effect on.
            const bool bypassed = enabled != nullptr && std::isfinite (*enabled) && *enabled <= 0.5f;

            // Hosts read the latency port after every run.
            core.setLatencyCompensation (switchOn (switchIndex (VelmorParameterIds::latencyCompensation)));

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

            core.process (inputs.data(), outputs.data(), 2, (int) std::min<uint32_t> (numSamples, INT32_MAX), bypassed);

            if (meterIn != nullptr)
                *meterIn = core.getMeterIn();

            if (meterOut != nullptr)
                *meterOut = core.getMeterOut();
        }

    private:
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
        std::array<const float*, 2> inputs {};
        std::array<float*, 2> outputs {};
        const float* enabled = nullptr;
        float* meterIn = nullptr;
        float* meterOut = nullptr;
        std::array<const float*, numSwitches> switches {};
        float* latency = nullptr;
        bool prepared = false;
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
    {
        if (! (rate >= 8000.0 && rate <= 768000.0))
            return nullptr;

        try
        {
            return new VelmorLv2Plugin (rate, hostMaximumBlockLength (features));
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
