// The LV2 plug-in: the product's processor behind plain LV2 ports. Every parameter is a
// control input port (its symbol is the parameter's ID), so the host's saved port values
// are the whole state.

#include "processor/VelmorProcessor.h"
#include "processor/lv2/VelmorLv2Ports.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // The host's largest block, when it tells us through the options feature.
    int hostMaximumBlockLength (const LV2_Feature* const* features)
    {
        // The host may list the two features in either order, so both are collected before use:
        // option keys are URIDs and mean nothing until the map has translated the URIs to compare
        // them with.
        const LV2_URID_Map* map = nullptr;
        const LV2_Options_Option* options = nullptr;

        // The list ends with a null pointer; a null list counts as an empty one.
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

        // The array ends with a zero key. Type and size must match as well as the key, because the
        // value is read through an int32_t pointer.
        for (auto* o = options; o->key != 0; ++o)
            if (o->key == maxLength && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
                return *static_cast<const int32_t*> (o->value);

        // Zero stands for "not told"; the constructor's clamp raises it to the generous block
        // size.
        return 0;
    }

    // One instance behind an LV2_Handle. The constructor fixes the block size and the list of
    // controls, connect() stores the host's port pointers, activate() prepares the processor, and
    // run() moves the port values into the parameters before it processes audio in slices the
    // processor was prepared for.
    class VelmorLv2Plugin
    {
    public:
        // The host's figure is clamped between generousBlockSize and 65536: an unknown 0 becomes
        // generousBlockSize, 100000 becomes 65536. A longer run is sliced, so the upper limit
        // bounds what is prepared without refusing such a host.
        VelmorLv2Plugin (double rate, int hostMaximum)
            : sampleRate (rate),
              maximumBlock (juce::jlimit (VelmorLv2Ports::generousBlockSize, 1 << 16, hostMaximum))
        {
            // The position in controls is the port number less firstParameter, so the processor's
            // parameter order is part of the port layout: reordering parameters moves their ports.
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                {
                    Control control;
                    control.parameter = ranged;
                    control.raw = processor.parameters.getRawParameterValue (ranged->getParameterID());
                    // getDefaultValue() is normalised to 0..1, while the ports carry plain units,
                    // so the default is converted once here.
                    control.defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
                    control.minimum = ranged->getNormalisableRange().start;
                    control.maximum = ranged->getNormalisableRange().end;
                    controls.push_back (control);
                }

            processor.setRateAndBufferSizeDetails (sampleRate, maximumBlock);
        }

        // Stores pointers and reads nothing through them, since the host may fill the buffers
        // later. The enable and meter ports come after the parameters, so their numbers depend on
        // the parameter count. Numbers outside the layout are ignored, and a null pointer
        // disconnects a port.
        void connect (uint32_t port, void* data)
        {
            const int numParameters = (int) controls.size();

            if (port == VelmorLv2Ports::inLeft || port == VelmorLv2Ports::inRight)
                inputs[port - VelmorLv2Ports::inLeft] = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::outLeft || port == VelmorLv2Ports::outRight)
                outputs[port - VelmorLv2Ports::outLeft] = static_cast<float*> (data);
            else if (port >= VelmorLv2Ports::firstParameter && port < VelmorLv2Ports::enabled (numParameters))
                controls[port - VelmorLv2Ports::firstParameter].port = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::enabled (numParameters))
                enabled = static_cast<const float*> (data);
            else if (port == VelmorLv2Ports::meterIn (numParameters))
                meterIn = static_cast<float*> (data);
            else if (port == VelmorLv2Ports::meterOut (numParameters))
                meterOut = static_cast<float*> (data);
        }

        void activate()
        {
            processor.prepareToPlay (sampleRate, maximumBlock);

            // NaN compares unequal to any value, so the next run() writes all the controls, even
            // those whose ports did not move.
            for (auto& control : controls)
                control.applied = std::nanf ("");
        }

        void run (uint32_t numSamples)
        {
            // Comes before the check for audio buffers, so parameters follow their ports even in a
            // run that returns early.
            applyControls();

            // An unconnected enable port (it is optional) or a value that is no number
            // leaves the effect on.
            const bool bypassed = enabled != nullptr && std::isfinite (*enabled) && *enabled <= 0.5f;

            if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
                return;

            // A run longer than maximumBlock is cut up: with a maximum of 65536, 70000 samples
            // become slices of 65536 and 4464. With zero samples the loop is skipped, but controls
            // and meters are still updated.
            for (uint32_t done = 0; done < numSamples;)
            {
                const int count = (int) std::min<uint32_t> ((uint32_t) maximumBlock, numSamples - done);
                float* channels[2];

                for (int c = 0; c < 2; ++c)
                {
                    // Hosts may hand the same buffer for input and output.
                    if (outputs[c] != inputs[c])
                        std::memmove (outputs[c] + done, inputs[c] + done, sizeof (float) * (size_t) count);

                    channels[c] = outputs[c] + done;
                }

                // The buffer only points at the output ports' memory, so the processor works in
                // place on the input copied there and no copy back is needed.
                buffer.setDataToReferTo (channels, 2, count);

                if (bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                done += (uint32_t) count;
            }

            // Written once per run, after the last slice, so the port shows what the processor
            // holds at the end of the run.
            if (meterIn != nullptr)
                *meterIn = processor.meterIn.load();

            if (meterOut != nullptr)
                *meterOut = processor.meterOut.load();
        }

    private:
        struct Control
        {
            juce::RangedAudioParameter* parameter = nullptr;
            std::atomic<float>* raw = nullptr;
            // Null until the host connects the port; applyControls() then uses defaultValue.
            const float* port = nullptr;
            float defaultValue = 0.0f, minimum = 0.0f, maximum = 1.0f;
            // The clamped port value last written, not the parameter's own value. A parameter that
            // snaps to steps may hold something else, and comparing with that would rewrite it in
            // each run.
            float applied = 0.0f;
        };

        // Moves each changed port value into its parameter without notifying anyone: the
        // parameter container's listeners take locks, and nobody in this plug-in listens.
        // The value goes through the same conversions as a host or the renderer setting it.
        void applyControls()
        {
            for (auto& control : controls)
            {
                float value = control.port != nullptr ? *control.port : control.defaultValue;

                // Has to come before the clamp: NaN fails both of its comparisons and would pass
                // through it unchanged. An infinity also becomes the default rather than an end of
                // the range.
                if (! std::isfinite (value))
                    value = control.defaultValue;

                value = juce::jlimit (control.minimum, control.maximum, value);

                if (value == control.applied)
                    continue;

                control.applied = value;
                control.parameter->setValue (control.parameter->convertTo0to1 (value));
                // setValue() does not tell the parameter container, whose raw value would stay as
                // it was, so it is stored by hand. It is read back from the parameter to include
                // any rounding done there.
                control.raw->store (control.parameter->convertFrom0to1 (control.parameter->getValue()));
            }
        }

        // Declared before controls, which hold pointers into it, so it is destroyed after them.
        VelmorProcessor processor;
        const double sampleRate;
        const int maximumBlock;
        std::vector<Control> controls;
        std::array<const float*, 2> inputs {};
        std::array<float*, 2> outputs {};
        const float* enabled = nullptr;
        float* meterIn = nullptr;
        float* meterOut = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
    {
        // Written as a negated range so that a NaN rate is refused too. Null tells the host that
        // the plug-in could not be created.
        if (! (rate >= 8000.0 && rate <= 768000.0))
            return nullptr;

        // The host holds the instance as an opaque handle until cleanup() deletes it.
        return new VelmorLv2Plugin (rate, hostMaximumBlockLength (features));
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
    // Nothing to undo: the next activate() prepares the processor again.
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

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so index 1 ends the listing after this
    // one plug-in.
    return index == 0 ? &descriptor : nullptr;
}
