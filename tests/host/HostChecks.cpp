#include "tests/host/HostChecks.h"

#include "tests/host/HostedPlugin.h"
#include "model/ParameterTable.h"
#include "model/PresetTable.h"
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using Set = juce::AudioChannelSet;

    struct Report
    {
        int failures = 0;

        // A fault of the format's wrapper code in the framework, not of the product: shown,
        // explained, and not counted.
        void known (const juce::String& name, const juce::String& detail)
        {
            std::cout << "KNOWN " << name << ": " << detail << "\n";
            std::cout.flush();
        }

        void check (const juce::String& name, bool passed, const juce::String& detail = {})
        {
            if (passed)
                std::cout << "PASS " << name << "\n";
            else
                std::cout << "FAIL " << name << ": " << detail << "\n";

            std::cout.flush();
            failures += passed ? 0 : 1;
        }
    };

    // Counts samples that are NaN, infinite or subnormal.
    int countBadSamples (const juce::AudioBuffer<float>& buffer)
    {
        int bad = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto kind = std::fpclassify (buffer.getSample (ch, i));
                bad += (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) ? 1 : 0;
            }

        return bad;
    }

    void fillNoise (juce::AudioBuffer<float>& buffer, std::minstd_rand& random)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise (random));
    }

    // The product's parameters, found by ID; the formats add others (bypass).
    juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioProcessor& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        for (const auto& info : parameterTable)
            if (auto* parameter = findParameter (plugin, info.id))
                result.add (parameter);

        return result;
    }

    struct RunResult
    {
        int badSamples = 0;
        std::size_t allocations = 0;
        int blocks = 0;
        double sumOfSquares = 0.0;
        double samples = 0.0;

        double rms() const { return samples > 0.0 ? std::sqrt (sumOfSquares / samples) : 0.0; }
    };

    // Runs `seconds` of audio in blocks of `blockSize`, moving every parameter to a random
    // value every 32 samples (every block for longer blocks), as host automation would.
    RunResult run (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, bool noise, double seconds,
                   unsigned seed)
    {
        std::minstd_rand random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto parameters = productParameters (plugin);
        juce::AudioBuffer<float> buffer (
            juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        RunResult result;
        int sinceAutomation = 32;

        for (int done = 0; done < (int) (sampleRate * seconds); done += blockSize)
        {
            if (sinceAutomation >= 32)
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (unit (random));

                sinceAutomation = 0;
            }

            if (noise)
                fillNoise (buffer, random);
            else
                buffer.clear();

            midi.clear();
            {
                // The global operator new is replaced, so this also sees the loaded
                // plug-in's allocations. The first block may set things up inside the
                // format's wrapper; after that nothing may allocate.
                AllocationCounter allocations;
                plugin.processBlock (buffer, midi);

                if (result.blocks > 0)
                    result.allocations += allocations.count();
            }

            result.badSamples += countBadSamples (buffer);
            ++result.blocks;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    result.sumOfSquares += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);

            result.samples += buffer.getNumChannels() * buffer.getNumSamples();
            sinceAutomation += blockSize;
        }

        return result;
    }

    void processSilence (juce::AudioPluginInstance& plugin, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }

    bool isVst3 (juce::AudioPluginInstance& plugin)
    {
        return plugin.getPluginDescription().pluginFormatName.equalsIgnoreCase ("VST3");
    }

    // JUCE 7.0.5's VST3 wrapper copies a channel mapping, std::vector and all, by value on
    // every process call (juce_VST3Common.h, ClientBufferMapperData::setUpInputChannels): one
    // small allocation per block that no code of ours makes. Exactly that pattern is shown as
    // known; anything else counts.
    void reportRun (Report& report, juce::AudioPluginInstance& plugin, const juce::String& name,
                    const RunResult& result, bool levelOk, bool showLevel)
    {
        const auto detail = juce::String (result.badSamples) + " bad samples, " +
                            juce::String ((int) result.allocations) + " allocations in " +
                            juce::String (result.blocks - 1) + " blocks" +
                            (showLevel ? ", output RMS " + juce::String (result.rms(), 4) : juce::String());

        const auto wrapperPattern =
            isVst3 (plugin) && result.blocks > 1 && result.allocations == (std::size_t) (result.blocks - 1);

        if (wrapperPattern && result.badSamples == 0 && levelOk)
            report.known (name, detail + " (one per block, inside the framework's VST3 wrapper)");
        else
            report.check (name, result.badSamples == 0 && result.allocations == 0 && levelOk, detail);
    }

    void checkIdentity (Report& report, juce::AudioPluginInstance& plugin)
    {
        report.check ("name", plugin.getName() == "Velmor", "got '" + plugin.getName() + "'");
        // LV2 has no way to report a tail; the other formats pass it on.
        if (! plugin.getPluginDescription().pluginFormatName.equalsIgnoreCase ("LV2"))
            report.check ("tail 0.05 s", std::abs (plugin.getTailLengthSeconds() - 0.05) < 1.0e-3,
                          "got " + juce::String (plugin.getTailLengthSeconds()));
        report.check ("no MIDI", ! plugin.acceptsMidi() && ! plugin.producesMidi());
        // The category says what it is: a distortion (VST3) or a simulator (LV2).
        const auto category = plugin.getPluginDescription().category;
        report.check ("category names the kind of effect",
                      category.containsIgnoreCase ("Distortion") || category.containsIgnoreCase ("Simulator"),
                      "category '" + category + "'");

        // The programs are the factory presets (LV2: the presets in the Turtle, in the host's order).
        juce::StringArray programs, bank;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            programs.add (plugin.getProgramName (i));
        for (const auto& preset : factoryPresets)
            bank.add (preset.name);
        auto sortedPrograms = programs;
        sortedPrograms.sort (false);
        bank.sort (false);
        report.check ("the programs are the factory presets", sortedPrograms == bank,
                      juce::String (programs.size()) + " programs: " + programs.joinIntoString (", "));
        const auto defaultProgram = juce::jmax (0, programs.indexOf ("Default"));
        plugin.setCurrentProgram (defaultProgram);
        report.check ("current program Default", plugin.getCurrentProgram() == defaultProgram,
                      juce::String (plugin.getCurrentProgram()));
    }

    void checkParameters (Report& report, juce::AudioPluginInstance& plugin)
    {
        // Every range starts at 0, so a plain value is the normalised one times the maximum.
        for (const auto& info : parameterTable)
        {
            auto* parameter = findParameter (plugin, info.id);
            const juce::String name = juce::String ("parameter ") + info.name;

            if (parameter == nullptr)
            {
                report.check (name, false, "missing");
                continue;
            }

            const auto defaultPlain = parameter->getDefaultValue() * info.maximum;
            report.check (name + " default", std::abs (defaultPlain - info.defaultValue) < 0.01f,
                          "default " + juce::String (defaultPlain));
            report.check (name + " named as in the table", parameter->getName (100) == info.name,
                          "'" + parameter->getName (100) + "'");
        }

        // Hosts list the parameters in the table's order (a format may add its own after them).
        juce::StringArray order;
        for (auto* parameter : plugin.getParameters())
            for (const auto& info : parameterTable)
                if (parameter == findParameter (plugin, info.id))
                    order.add (info.id);

        juce::StringArray tableOrder;
        for (const auto& info : parameterTable)
            tableOrder.add (info.id);

        report.check ("parameters in the table's order", order == tableOrder, order.joinIntoString (", "));

        // Tape Type is a list of its three names, not a number.
        if (auto* tape = findParameter (plugin, "tape"))
        {
            // The name the host shows at each of its steps.
            juce::StringArray names;
            for (int step = 0; step < tape->getNumSteps() && tape->getNumSteps() < 100; ++step)
                names.add (tape->getText ((float) step / (float) juce::jmax (1, tape->getNumSteps() - 1), 64));

            report.check ("Tape Type lists Ferric, Chrome, Metal",
                          tape->isDiscrete() && tape->getNumSteps() == numTapeTypes &&
                              names == juce::StringArray (tapeTypeNames.data(), numTapeTypes),
                          juce::String (tape->getNumSteps()) + " steps, names '" + names.joinIntoString ("', '") + "'");
        }

        // Values set through the parameters' own text parsing, read back as plain values.
        struct TextCase
        {
            const char* key;
            const char* text;
            float plain;
        };
        const TextCase cases[] = {
            { "wobble", "37.5", 37.5f }, { "wear", "0", 0.0f },      { "mix", "80", 80.0f },
            { "tape", "Metal", 2.0f },   { "tape", "Chrome", 1.0f }, { "drive", "100", 100.0f },
        };

        for (const auto& c : cases)
            if (auto* parameter = findParameter (plugin, c.key))
            {
                parameter->setValueNotifyingHost (parameter->getValueForText (c.text));
                const auto plain = parameter->getValue() * findParameterInfo (c.key)->maximum;
                report.check (juce::String ("text '") + c.text + "' sets " + c.key, std::abs (plain - c.plain) < 0.01f,
                              "got " + juce::String (plain) + " (" + parameter->getCurrentValueAsText() + ")");
            }
    }

    void checkLayouts (Report& report, const juce::String& format, juce::AudioPluginInstance& plugin)
    {
        struct LayoutCase
        {
            Set in, out;
            bool accepted;
        };

        // An LV2 plug-in has a fixed set of ports: the stereo pair it was built with.
        const bool fixedPorts = format.equalsIgnoreCase ("lv2");
        const LayoutCase cases[] = {
            { Set::stereo(), Set::stereo(), true },        { Set::mono(), Set::mono(), ! fixedPorts },
            { Set::mono(), Set::stereo(), false },         { Set::stereo(), Set::mono(), false },
            { Set::createLCR(), Set::createLCR(), false }, { Set::quadraphonic(), Set::quadraphonic(), false },
        };

        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (c.in);
            layout.outputBuses.add (c.out);
            const auto accepted = plugin.checkBusesLayoutSupported (layout);
            report.check ("layout " + c.in.getDescription() + " -> " + c.out.getDescription() +
                              (c.accepted ? " accepted" : " rejected"),
                          accepted == c.accepted, accepted ? "accepted" : "rejected");
        }
    }

    void checkAudio (Report& report, const PluginFactory& makePlugin)
    {
        const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
        const int blockSizes[] = { 1, 7, 64, 512, 4096 };

        for (auto rate : rates)
        {
            auto plugin = makePlugin (rate, 4096);

            for (auto blockSize : blockSizes)
                for (bool noise : { true, false })
                {
                    const auto name = "audio " + juce::String (rate / 1000.0) + " kHz, block " +
                                      juce::String (blockSize) + (noise ? ", noise" : ", silence");

                    if (plugin == nullptr || ! prepareStereo (*plugin, rate, blockSize))
                    {
                        report.check (name, false, "could not prepare");
                        continue;
                    }

                    // Noise must come through (the mix is never fully dry for long); silence
                    // gives at most the hiss.
                    const auto result = run (*plugin, rate, blockSize, noise, 0.1, (unsigned) (rate + blockSize));
                    const auto levelOk = noise ? result.rms() > 0.05 : result.rms() < 0.05;
                    reportRun (report, *plugin, name, result, levelOk, true);
                }
        }
    }

    void checkLifecycle (Report& report, juce::AudioPluginInstance& plugin)
    {
        prepareStereo (plugin, 44100.0, 512);
        run (plugin, 44100.0, 512, true, 0.1, 1);

        // A new rate without releaseResources in between.
        prepareStereo (plugin, 96000.0, 256);
        const auto changed = run (plugin, 96000.0, 256, true, 0.1, 2);
        reportRun (report, plugin, "sample-rate change without releaseResources", changed, true, false);

        // VST3 makes the announced maximum binding on the host, and the framework's VST3
        // hosting overruns its buffers past it; only the other formats can be asked.
        if (isVst3 (plugin))
        {
            report.known ("blocks larger than announced", "not allowed in VST3 (maxSamplesPerBlock is a hard limit)");
            return;
        }

        plugin.releaseResources();
        prepareStereo (plugin, 48000.0, 64);
        const auto larger = run (plugin, 48000.0, 1024, true, 0.1, 3);
        reportRun (report, plugin, "blocks larger than announced", larger, true, false);
    }

    // Hosts release and prepare a plug-in again to flush it before an export: it must then
    // give what a new instance gives, noise and modulation included, so that two exports of a
    // session null against each other and against the renderer.
    void checkRestart (Report& report, const PluginFactory& makePlugin)
    {
        const juce::String name = "prepared again, the output is a new instance's";
        auto used = makePlugin (48000.0, 512), fresh = makePlugin (48000.0, 512);

        if (used == nullptr || fresh == nullptr || ! prepareStereo (*used, 48000.0, 512))
        {
            report.check (name, false, "could not load or prepare");
            return;
        }

        run (*used, 48000.0, 512, true, 2.0, 5);
        used->releaseResources();
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        juce::MidiBuffer midi;
        int firstDifference = -1;

        // Prepared first, then set, as a host's automation at the start of an export.
        for (auto* plugin : { used.get(), fresh.get() })
        {
            prepareStereo (*plugin, 48000.0, 512);
            float value = 0.7f;

            for (auto* parameter : productParameters (*plugin))
            {
                parameter->setValueNotifyingHost (value);
                value -= 0.15f;
            }
        }

        std::minstd_rand random (11);

        for (int block = 0; block < 40 && firstDifference < 0; ++block)
        {
            fillNoise (a, random);
            b.makeCopyOf (a);
            used->processBlock (a, midi);
            fresh->processBlock (b, midi);

            for (int ch = 0; ch < 2; ++ch)
                if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 512 * sizeof (float)) != 0)
                    firstDifference = block;
        }

        report.check (name, firstDifference < 0, "differs from block " + juce::String (firstDifference));
    }

    // The host's bypass switched on and off during a tone: the largest step between
    // neighbouring samples around each switch may not exceed the signal's own.
    void checkBypass (Report& report, juce::AudioPluginInstance& plugin)
    {
        auto* bypass = plugin.getBypassParameter();

        if (bypass == nullptr)
        {
            report.check ("host bypass", false, "no bypass parameter");
            return;
        }

        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        const int onBlock = 60, offBlock = 120, blocks = 180;
        prepareStereo (plugin, rate, blockSize);

        auto tone = [] (int index)
        { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * index / rate); };
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out, in;

        for (int b = 0; b < blocks; ++b)
        {
            if (b == onBlock || b == offBlock)
                bypass->setValueNotifyingHost (b == onBlock ? 1.0f : 0.0f);

            for (int i = 0; i < blockSize; ++i)
            {
                in.push_back (tone (b * blockSize + i));
                buffer.setSample (0, i, in.back());
                buffer.setSample (1, i, in.back());
            }

            midi.clear();
            plugin.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        auto largestStep = [] (const std::vector<float>& x, size_t from, size_t to)
        {
            float largest = 0.0f;
            for (size_t i = from + 1; i < to; ++i)
                largest = juce::jmax (largest, std::abs (x[i] - x[i - 1]));
            return largest;
        };

        const size_t on = (size_t) onBlock * (size_t) blockSize, off = (size_t) offBlock * (size_t) blockSize,
                     margin = 2400;
        const float own = juce::jmax (largestStep (out, 4800, on - margin), largestStep (in, 0, in.size()));
        const float around =
            juce::jmax (largestStep (out, on - margin, on + margin), largestStep (out, off - margin, off + margin));
        const bool inputWhileBypassed = out[off - 100] == in[off - 100];

        report.check ("host bypass switches without a click", around <= own * 1.1f && inputWhileBypassed,
                      "largest step around the switches " + juce::String (around, 4) + ", the signal's own " +
                          juce::String (own, 4) + (inputWhileBypassed ? "" : ", bypassed output is not the input"));
        bypass->setValueNotifyingHost (0.0f);
    }

    // Every switch is an on/off parameter in each format; latency compensation switched on by
    // the host reaches the latency the host reads (the VST3 tells it through its component
    // handler, the LV2 through its latency port).
    void checkSwitches (Report& report, juce::AudioPluginInstance& plugin)
    {
        // By name: a VST3 parameter's ID is a number.
        for (const auto& info : switchTable)
        {
            auto* parameter = findParameter (plugin, info.name);
            report.check (juce::String ("switch ") + info.name + " is an on/off parameter",
                          parameter != nullptr && parameter->getNumSteps() == 2 && parameter->isDiscrete() &&
                              parameter->getDefaultValue() == info.defaultValue,
                          parameter == nullptr ? juce::String ("missing")
                                               : juce::String (parameter->getNumSteps()) + " steps, default " +
                                                     juce::String (parameter->getDefaultValue()));
        }

        auto* latency = findParameter (plugin, switchTable[switchIndex (VelmorParameterIds::latencyCompensation)].name);

        if (latency == nullptr)
            return;

        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::String seen;
        bool reported = true;

        for (const auto& [value, expected] : { std::pair { 1.0f, 399 }, std::pair { 0.0f, 0 } })
        {
            latency->setValueNotifyingHost (value);

            for (int turn = 0; turn < 4; ++turn)
            {
                buffer.clear();
                plugin.processBlock (buffer, midi);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
            }

            seen << (seen.isEmpty() ? "" : ", then ") << plugin.getLatencySamples();
            reported = reported && plugin.getLatencySamples() == expected;
        }

        plugin.releaseResources();
        report.check ("latency compensation reports 399 samples at 48 kHz, then 0", reported, seen);
    }

    void checkState (Report& report, juce::AudioPluginInstance& plugin)
    {
        // Parameter changes reach some formats only with the next block, as in a running host.
        prepareStereo (plugin, 48000.0, 64);
        juce::String error;
        applyAssignments (plugin, { "wobble=37.5", "wear=0", "mix=80", "tape=Metal", "drive=100" }, error);
        processSilence (plugin, 64);
        const auto saved = stateOf (plugin);
        if (juce::SystemStats::getEnvironmentVariable ("VELMOR_HOST_DUMP_STATE", {}).isNotEmpty())
            std::cout << saved.toString() << "\n";
        const auto valuesSaved = productParameters (plugin);
        juce::Array<float> expected;

        for (auto* p : valuesSaved)
            expected.add (p->getValue());

        applyAssignments (plugin, { "wobble=5", "wear=90", "mix=10", "tape=Ferric", "drive=50" }, error);
        processSilence (plugin, 64);
        plugin.setStateInformation (saved.getData(), (int) saved.getSize());

        // Some formats report restored values back to the host only from the next block.
        processSilence (plugin, 64);
        juce::Array<float> restored;
        for (auto* p : valuesSaved)
            restored.add (p->getValue());

        juce::String values;
        for (int i = 0; i < restored.size(); ++i)
            values << valuesSaved[i]->getName (16) << " " << expected[i] << " -> " << restored[i] << "; ";

        report.check ("state restores every value", restored == expected, values);

        const auto again = stateOf (plugin);
        if (juce::SystemStats::getEnvironmentVariable ("VELMOR_HOST_DUMP_STATE", {}).isNotEmpty())
            std::cout << again.toString() << "\n";
        plugin.setStateInformation (again.getData(), (int) again.getSize());
        processSilence (plugin, 64);
        report.check ("state saved, restored and saved again is identical", stateOf (plugin) == again && again == saved,
                      juce::String ((int) saved.getSize()) + " vs " + juce::String ((int) again.getSize()) + " bytes");

        // Restores on this (the message) thread while another thread runs audio.
        prepareStereo (plugin, 48000.0, 256);
        applyAssignments (plugin, { "wobble=90", "tape=Chrome" }, error);
        const auto other = stateOf (plugin);

        std::atomic<bool> stop { false };
        std::atomic<int> bad { 0 }, blocks { 0 };

        std::thread audio (
            [&]
            {
                std::minstd_rand random (9);
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;

                while (! stop.load())
                {
                    fillNoise (buffer, random);
                    midi.clear();
                    plugin.processBlock (buffer, midi);
                    bad += countBadSamples (buffer);
                    ++blocks;
                }
            });

        for (int i = 0; i < 200; ++i)
        {
            const auto& block = (i % 2 == 0) ? saved : other;
            plugin.setStateInformation (block.getData(), (int) block.getSize());
        }

        while (blocks.load() < 50)
            std::this_thread::yield();

        stop = true;
        audio.join();

        report.check ("state restored while audio runs", bad.load() == 0 && stateOf (plugin) == other,
                      juce::String (bad.load()) + " bad samples");
    }
}

int runHostChecks (const juce::String& format, const PluginFactory& makePlugin)
{
    Report report;
    auto plugin = makePlugin (48000.0, 512);

    if (plugin == nullptr)
    {
        report.check ("load", false, "the plug-in did not load");
        return report.failures;
    }

    report.check ("load", true);
    checkIdentity (report, *plugin);
    checkParameters (report, *plugin);
    checkLayouts (report, format, *plugin);
    checkLifecycle (report, *plugin);
    checkBypass (report, *plugin);
    checkSwitches (report, *plugin);
    checkState (report, *plugin);
    plugin = nullptr;

    checkAudio (report, makePlugin);
    checkRestart (report, makePlugin);

    std::cout << report.failures << " checks failed\n";
    return report.failures;
}
