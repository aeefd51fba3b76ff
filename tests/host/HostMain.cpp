// velmor-host: loads the built Velmor LV2 or VST3 plug-in with JUCE's plug-in hosting, lists
// its parameters, renders files through it and runs validator-style checks against it.

#include "tests/host/HostBench.h"
#include "tests/host/HostChecks.h"
#include "tests/host/HostedPlugin.h"
#include "render/audio/AudioInput.h"
#include "render/audio/AudioOutput.h"
#include "render/audio/CommandLineValues.h"
#include "tests/support/SampleComparison.h"

#include <sndfile.h>

#include <iostream>
#include <optional>

namespace
{
    // Goes to stderr with exit status 2 when the command line has the wrong shape. The defaults it
    // quotes for bench (block sizes, peer, folder) are set separately inside bench(), so a change
    // there needs the same change here.
    const char* const usage =
        "Usage:\n"
        "  velmor-host list FORMAT BUNDLE\n"
        "  velmor-host render FORMAT BUNDLE IN OUT [--block N] [NAME=VALUE ...]\n"
        "  velmor-host check FORMAT BUNDLE\n"
        "  velmor-host compare A.wav B.wav [--skip-first N]\n"
        "  velmor-host bench FORMAT BUNDLE [--repetitions N] [--blocks N,N...] [--peer URI] [--peer-path DIR]\n"
        "\n"
        "FORMAT is lv2 or vst3; BUNDLE the built .lv2 or .vst3 folder. Parameters are named by\n"
        "name or first word (wobble, wear, mix, tape, drive) and set from text as a host's\n"
        "text entry does (\"37.5\", \"metal\"), checked as velmor-render checks its options.\n"
        "render reads and writes files as velmor-render does and writes 32-bit float WAV;\n"
        "compare exits 0 only when both files hold the same samples bit for bit (A without its first\n"
        "N frames, with --skip-first: a render lined up with a host's latency-compensated export).\n"
        "bench times the plug-in against a peer LV2 plug-in (by default the Calf Tape Simulator\n"
        "from /usr/lib/lv2) in this process, in blocks of 16, 64, 512 and 4096 frames unless\n"
        "--blocks names others.\n";

    // Serves both as the default peer and as the key by which bench() picks a readable label. An
    // LV2 URI is only an identifier matched against installed bundles; nothing is fetched from it.
    const char* const calfTapeSimulator = "http://calf.sourceforge.net/plugins/TapeSimulator";

    // Default settings, then the most expensive ones.
    int bench (std::unique_ptr<juce::AudioPluginInstance> plugin, const juce::String& format,
               const juce::StringArray& options)
    {
        int repetitions = 7;
        std::vector<int> blockSizes { 16, 64, 512, 4096 };
        juce::String peerUri = calfTapeSimulator;
        juce::String peerPath = "/usr/lib/lv2";

        // Options come as name and value pairs, hence the step of two: "--repetitions 9 --blocks
        // 64,512" is read at i = 0 and i = 2. The i + 1 bound keeps the value lookup inside the
        // array.
        for (int i = 0; i + 1 < options.size(); i += 2)
        {
            // getIntValue gives 0 for text that is not a number, so the lower limit turns such
            // input into one repetition; 5000 becomes 1000.
            if (options[i] == "--repetitions")
                repetitions = juce::jlimit (1, 1000, options[i + 1].getIntValue());
            else if (options[i] == "--blocks")
            {
                // The list replaces the defaults instead of adding to them: "32,128" leaves
                // exactly those two sizes. Each size is clamped to at least 1 frame.
                blockSizes.clear();

                for (const auto& size : juce::StringArray::fromTokens (options[i + 1], ",", ""))
                    blockSizes.push_back (juce::jlimit (1, 65536, size.getIntValue()));
            }
            else if (options[i] == "--peer")
                peerUri = options[i + 1];
            else if (options[i] == "--peer-path")
                peerPath = options[i + 1];
        }

        BenchSubject ours { "Velmor (" + format.toUpperCase() + ")", std::move (plugin) };
        juce::String error;
        // Loaded at the same rate and block size that main() uses for our own plug-in. The default
        // peer gets a readable label, any other is shown by its URI.
        BenchSubject peer { peerUri == calfTapeSimulator ? "Calf Tape Simulator (LV2)" : peerUri,
                            loadLv2ByUri (peerUri, juce::FileSearchPath (peerPath), 48000.0, 512, error) };

        // A peer that cannot be loaded does not stop the benchmark; runPeerBench then gets a null
        // peer and our plug-in is still timed.
        if (peer.plugin == nullptr)
            std::cout << "peer skipped: " << error
                      << " (the Calf Tape Simulator comes with the calf-plugins package)\n";

        return runPeerBench (ours, peer.plugin != nullptr ? &peer : nullptr,
                             { { "default", { "wobble=25", "wear=30", "mix=100", "drive=0", "tape=Ferric" }, false },
                               { "worst", { "wobble=100", "wear=100", "mix=100", "drive=100", "tape=Ferric" }, true } },
                             blockSizes, repetitions);
    }

    constexpr int exitUsage = 2;

    // Returns the code it is given, so a caller can report and leave in one statement: return fail
    // (...).
    int fail (const juce::String& message, int code = 1)
    {
        std::cerr << "velmor-host: " << message << "\n";
        return code;
    }

    // Prints a heading, then one tab-separated row per parameter: index, name cut to 64
    // characters, current value as text, and ID.
    int list (juce::AudioPluginInstance& plugin)
    {
        const auto description = plugin.getPluginDescription();
        std::cout << plugin.getName() << (description.version.isEmpty() ? "" : " " + description.version) << " ("
                  << description.pluginFormatName << ")\n";

        for (auto* parameter : plugin.getParameters())
        {
            juce::String id;

            // Only parameters of the hosted kind carry an ID. For others the cast gives null and
            // the last column stays empty.
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                id = hosted->getParameterID();

            std::cout << parameter->getParameterIndex() << "\t" << parameter->getName (64) << "\t"
                      << parameter->getCurrentValueAsText() << "\t" << id << "\n";
        }

        return 0;
    }

    // Processes the file the way velmor-render does: same reading and writing, same block
    // size, the last block short.
    int render (juce::AudioPluginInstance& plugin, const juce::File& in, const juce::File& out, int blockSize,
                const juce::StringArray& assignments)
    {
        std::string reason;
        auto input = AudioInput::openFile (in.getFullPathName().toStdString(), reason);

        // Whether the file exists is looked up only after opening has failed, to choose the
        // plainer message.
        if (input == nullptr)
            return fail ("cannot read input '" + in.getFullPathName() +
                         "': " + (in.existsAsFile() ? juce::String (reason) : juce::String ("no such file")));

        // Input and output get the same channel set, since one buffer is processed in place. The
        // layout is settled before prepareToPlay, where a plug-in may size its memory from it.
        const int channels = input->getNumChannels();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        if (! plugin.setBusesLayout (layout))
            return fail ("the plug-in does not take " + juce::String (channels) + " channels");

        // main() loaded the plug-in at 48000 Hz and 512 frames; this prepares it again for the
        // file's own rate and the requested block size, which no later block exceeds.
        plugin.prepareToPlay (input->getSampleRate(), blockSize);

        // After preparing, as a host sets a running plug-in: JUCE's LV2 hosting makes a new
        // instance for the rate in prepareToPlay, and values set before it do not reach it.
        juce::String error;

        if (! applyAssignments (plugin, assignments, error))
            return fail (error, exitUsage);

        // Created only after the assignments have been accepted, so a mistyped parameter ends the
        // run before any output is opened.
        auto output = AudioOutput::create (out.getFullPathName().toStdString(), SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                           channels, input->getSampleRate(), reason);

        if (output == nullptr)
            return fail ("cannot write output '" + out.getFullPathName() + "': " + juce::String (reason));

        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        for (;;)
        {
            // Returns the frames read, 0 at the end and a negative number on error. With 1300
            // frames and blocks of 512 the loop handles 512, 512 and 276.
            const int n = input->read (buffer.getArrayOfWritePointers(), blockSize);

            if (n < 0)
                return fail ("cannot read input '" + in.getFullPathName() + "': " + juce::String (input->getError()));

            if (n == 0)
                break;

            // A view onto the same memory, not a copy, that is n frames long. The plug-in takes
            // the block length from it, so stale frames left beyond a short last block are not
            // processed, and write() below sees the processed samples.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
            // A plug-in may leave MIDI output in this buffer; without clearing, it would come back
            // as input with the next block.
            midi.clear();
            plugin.processBlock (block, midi);

            if (! output->write (block.getArrayOfReadPointers(), n))
                return fail ("cannot write output '" + out.getFullPathName() +
                             "': " + juce::String (output->getError()));
        }

        plugin.releaseResources();

        // Last step of a successful render, and checked like every write. The error returns above
        // leave without reaching it.
        if (! output->commit())
            return fail ("cannot write output '" + out.getFullPathName() + "': " + juce::String (output->getError()));

        return 0;
    }

    // skipFirst: frames of A left out before comparing, to line up a render with what a host
    // made of the same audio while compensating a latency of that many frames.
    int compare (const juce::File& a, const juce::File& b, int skipFirst)
    {
        SampleComparison::Samples first, second;

        // The pairs hold pointers, so reading fills first and second themselves.
        for (const auto& [file, samples] : { std::pair (a, &first), std::pair (b, &second) })
        {
            std::string reason;

            if (! SampleComparison::read (file.getFullPathName().toStdString(), *samples, reason))
            {
                std::cerr << "velmor-host: cannot read " << file.getFullPathName() << ": " << reason << "\n";
                return 1;
            }
        }

        // The limit keeps the erase inside the channel: skipping 30 of 100 frames leaves 70, a
        // negative count removes nothing, and one beyond the length empties the channel. B is left
        // whole.
        for (auto& channel : first.channels)
            channel.erase (channel.begin(), channel.begin() + juce::jlimit (0, (int) channel.size(), skipFirst));

        // An empty text means the samples match; otherwise it describes the difference and goes to
        // stdout, while read errors go to stderr. Both give exit status 1.
        const auto difference = SampleComparison::difference (first, second);

        if (! difference.empty())
        {
            std::cout << difference << "\n";
            return 1;
        }

        std::cout << "identical (" << first.channels.size() << " x " << first.frames() << ")\n";
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE has to stay initialised for as long as any
    // plug-in instance in main() lives.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // StringArray returns an empty string for an index out of range, so a call without arguments
    // ends at the usage text.
    const auto command = args[0];

    // Handled before the rest because it needs no plug-in. Any other argument count falls through
    // to the usage text, as compare is not among the commands accepted below. getChildFile
    // resolves relative paths against the working directory and takes absolute ones as they are.
    if (command == "compare" && (args.size() == 3 || (args.size() == 5 && args[3] == "--skip-first")))
        return compare (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                        juce::File::getCurrentWorkingDirectory().getChildFile (args[2]),
                        args.size() == 5 ? args[4].getIntValue() : 0);

    if (! (command == "list" || command == "render" || command == "check" || command == "bench") || args.size() < 3)
    {
        std::cerr << usage;
        return 2;
    }

    const auto format = args[1];
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);

    // Reports a failed load itself, so callers in main() only test for null. It also serves as the
    // PluginFactory for the checks, which is why rate and block size are parameters.
    auto load = [&] (double sampleRate, int blockSize)
    {
        juce::String error;
        auto plugin = loadPlugin (format, bundle, sampleRate, blockSize, error);

        if (plugin == nullptr)
            std::cerr << "velmor-host: " << error << "\n";

        return plugin;
    };

    // Comes before the single load below because the checks make their own instances. The failure
    // count is reduced to 0 or 1, since an exit status commonly keeps only eight bits and 256
    // failures would read as success.
    if (command == "check")
        return runHostChecks (format, load) == 0 ? 0 : 1;

    auto plugin = load (48000.0, 512);

    if (plugin == nullptr)
        return 1;

    if (command == "list")
        return list (*plugin);

    // Ownership passes to bench(). Its options start after the command, format and bundle, at
    // index 3.
    if (command == "bench")
        return bench (std::move (plugin), format, juce::StringArray (args.begin() + 3, args.size() - 3));

    if (args.size() < 5)
    {
        std::cerr << usage;
        return 2;
    }

    int blockSize = 512;
    juce::StringArray assignments;

    // Options and assignments may be mixed in any order after the two file names.
    for (int i = 5; i < args.size(); ++i)
    {
        if (args[i] == "--block")
        {
            std::string error;
            // The ++i consumes the value so the loop does not take it for an assignment. When
            // "--block" is the last argument, empty text is passed instead of reading past the
            // end.
            const auto n = CommandLineValues::parseBlockSize (
                "--block", i + 1 < args.size() ? args[++i].toStdString() : std::string(), error);

            if (! n.has_value())
                return fail (juce::String::fromUTF8 (error.c_str()), exitUsage);

            blockSize = *n;
        }
        else if (args[i].startsWith ("--"))
        {
            return fail ("unknown option '" + args[i] + "'", exitUsage);
        }
        else
        {
            // Kept as text here; render() applies it once the plug-in has been prepared, and an
            // error there also exits with 2.
            assignments.add (args[i]);
        }
    }

    return render (*plugin, juce::File::getCurrentWorkingDirectory().getChildFile (args[3]),
                   juce::File::getCurrentWorkingDirectory().getChildFile (args[4]), blockSize, assignments);
}
