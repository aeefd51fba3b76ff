/*
 * Turns the command line into a RenderOptions, and prints the help and the preset list from the
 * same data. One table drives the options that take a value: the parser calls a row's apply
 * function, and the help prints its texts. Parsing first walks all arguments, then fills in preset
 * values for parameters not given explicitly, and last sorts the file names into inputs and
 * output. Errors travel back as text, where an empty string means success.
 */
#include "RenderOptions.h"

#include "OutputFormat.h"

#include "processor/UserPresets.h"
#include "tools/common/CommandLineValues.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace
{
    // An option that takes a value. apply() stores it, or returns why it cannot.
    struct ValueOption
    {
        const char* name;
        const char* valueName;
        const char* help;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // need comes in as arguments.
        juce::String (*apply) (RenderOptions&, const juce::String& option, const juce::String& value);
        const char* parameter = nullptr; // the parameter it sets, whose default the help shows
    };

    // " (default 25)", " (default ferric)": what a parameter option starts from.
    juce::String defaultNote (const char* parameter)
    {
        // The result is dereferenced at once, so the id must be one the parameter table holds.
        const auto& info = *findParameterInfo (parameter);
        const auto value = info.defaultValue;
        // A choice parameter stores its default as an index, shown here as the choice's name.
        // Other values lose a needless fraction: 25.0 is shown as "25", 12.5 stays "12.5".
        const auto text = info.isChoice()
                              ? juce::String (info.choices[(int) value]).toLowerCase()
                              : (std::floor (value) == value ? juce::String ((int) value) : juce::String (value));
        return " (default " + text + ")";
    }

    // The member is a template argument, so each percentage option gets its own function with the
    // signature apply expects. A value that does not parse leaves the member as it was and returns
    // the parser's message.
    template <float RenderOptions::*member>
    juce::String setPercent (RenderOptions& options, const juce::String& option, const juce::String& value)
    {
        juce::String error;
        if (const auto v = CommandLineValues::parsePercent (option, value, error))
            options.*member = *v;

        return error;
    }

    // The help lists the options in this order. Rows that name a parameter also get its default
    // appended to their help text, and giving such an option protects that value from a preset.
    const ValueOption valueOptions[] {
        { "--wobble", "P", "wow and flutter", setPercent<&RenderOptions::wobble>, VelmorParameterIds::wobble },
        { "--wear", "P", "tape wear", setPercent<&RenderOptions::wear>, VelmorParameterIds::wear },
        { "--mix", "P", "dry/wet mix", setPercent<&RenderOptions::mix>, VelmorParameterIds::mix },
        { "--drive", "P", "drive into the saturator", setPercent<&RenderOptions::drive>, VelmorParameterIds::drive },
        { "--tape", "TYPE", "in any case",
          [] (RenderOptions& options, const juce::String& option, const juce::String& value)
          {
              juce::String error;
              if (const auto t = CommandLineValues::parseTapeType (option, value, error))
                  options.tapeType = *t;

              return error;
          },
          VelmorParameterIds::tape },
        { "--block", "N", "processing block size in samples, 1 to 65536 (default 512)",
          [] (RenderOptions& options, const juce::String& option, const juce::String& value)
          {
              juce::String error;
              if (const auto n = CommandLineValues::parseBlockSize (option, value, error))
                  options.blockSize = *n;

              return error;
          } },
        { "--type", "EXT", "with -o: the outputs' type, wav, aiff, flac or ogg (default wav)",
          [] (RenderOptions& options, const juce::String& option, const juce::String& value)
          {
              juce::String error;
              // "FLAC", "flac" and ".flac" all become ".flac".
              const auto extension = "." + value.trim().trimCharactersAtStart (".").toLowerCase();

              // Asks the output table about a made-up file name, so the accepted types are those
              // that can be written. The depth is passed as 0 because --bits may still follow; the
              // combination is checked when the jobs are planned. An empty value leaves a lone
              // dot, which is refused too.
              if (! outputFormatFor (juce::File ("/x" + extension), 0, error).has_value() || extension == ".")
                  return option + ": unknown output type '" + value + "' (use wav, aiff, flac or ogg)";

              options.folderType = extension;
              return juce::String();
          } },
        { "--bits", "B", "integer PCM of 16, 24 or 32 bits (default: 32-bit float; FLAC 24-bit)",
          [] (RenderOptions& options, const juce::String& option, const juce::String& value)
          {
              // Compares the text itself, so "16.0" or "024" is refused and the conversion below
              // sees nothing but these three numbers.
              if (value != "16" && value != "24" && value != "32")
                  return option + ": expected 16, 24 or 32, got '" + value + "'";

              options.bits = value.getIntValue();
              return juce::String();
          } },
        { "--engine", "E", "fast (default) or clear: the reference the fast engine is tested against",
          [] (RenderOptions& options, const juce::String& option, const juce::String& value)
          {
              if (value != "fast" && value != "clear")
                  return option + ": expected fast or clear, got '" + value + "'";

              options.clearEngine = value == "clear";
              return juce::String();
          } },
    };
}

namespace
{
    // The factory preset of that name, else the user preset; in any case when nothing matches exactly.
    std::optional<PresetValues> findPreset (const juce::String& name, juce::String& error)
    {
        // Both passes over the factory presets come before any user preset is considered. A
        // factory preset "Warm" therefore answers to "warm" even if a user preset is spelled
        // exactly that way.
        for (const bool exact : { true, false })
            for (const auto& preset : factoryPresets)
                if (exact ? name == preset.name : name.equalsIgnoreCase (preset.name))
                    return factoryPresetValues (preset);

        // The user's folder is scanned only after no factory preset has matched.
        const auto scan = scanUserPresets (userPresetFolder());

        for (const bool exact : { true, false })
            for (const auto& preset : scan.presets)
                if (exact ? name == preset.name : name.equalsIgnoreCase (preset.name))
                    return preset.values;

        error = "--preset: no preset named '" + name + "' (--list-presets lists them)";
        return std::nullopt;
    }

    // Builds one line of the listing, with the settings spelled as options that could be typed
    // back in.
    juce::String presetLine (const juce::String& name, const PresetValues& values, bool user)
    {
        juce::String line = name.paddedRight (' ', 20);

        for (size_t i = 0; i < values.size(); ++i)
        {
            // Preset values are stored in the order of parameterTable, so one index finds both the
            // value and its description.
            const auto& info = parameterTable[i];
            // Limited to the parameter's range before use, which also keeps a choice index inside
            // the list of choices.
            const auto value = juce::jlimit (info.minimum, info.maximum, values[i]);
            // Whole numbers are printed without decimals and others with one: 40 gives "40", 12.5
            // gives "12.5".
            line << "  --" << info.id << " "
                 << (info.isChoice() ? juce::String (info.choices[(int) value]).toLowerCase()
                                     : juce::String (value, std::floor (value) == value ? 0 : 1));
        }

        return line + (user ? "  (user)\n" : "\n");
    }
}

juce::String presetListing()
{
    juce::String listing;

    for (const auto& preset : factoryPresets)
        listing << presetLine (preset.name, factoryPresetValues (preset), false);

    const auto scan = scanUserPresets (userPresetFolder());

    for (const auto& preset : scan.presets)
        listing << presetLine (preset.name, preset.values, true);

    // Problems go to stderr, so they do not mix with the listing, which is returned for the caller
    // to print.
    for (const auto& problem : scan.problems)
        std::fprintf (stderr, "velmor-render: preset %s\n", problem.toRawUTF8());

    return listing;
}

juce::String renderUsage()
{
    juce::String usage;
    usage << "Usage: velmor-render IN OUT [options]\n"
             "       velmor-render -o FOLDER IN... [options]\n"
             "\n"
             "Runs audio files through the Velmor tape chain, exactly as the application does.\n"
             "IN: any mono or stereo file libsndfile reads (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3...).\n"
             "OUT: at the input's sample rate, of the type its extension names (" +
                 knownOutputExtensions() +
                 ";\n"
                 "WAV without one); a device or FIFO is written into. With -o, each input becomes a file\n"
                 "of the same name in FOLDER, several at a time on all cores; the exit status is 0 only\n"
                 "when every file was rendered.\n"
                 "\n"
                 "Options (percentages 0 to 100):\n";

    // Rows come straight from the option table; the options that parseRenderOptions handles by
    // itself are added by hand below.
    for (const auto& option : valueOptions)
    {
        juce::String help (option.help);

        // Compares addresses, not text, which works because the table row holds this same
        // constant. The tape types are put in front of the row's own help, giving "types, in any
        // case".
        if (option.parameter == VelmorParameterIds::tape)
            help = CommandLineValues::tapeTypeChoices() + ", " + help;

        if (option.parameter != nullptr)
            help << defaultNote (option.parameter);

        usage << "  " << (juce::String (option.name) + " " + option.valueName).paddedRight (' ', 20) << help << "\n";
    }

    usage << "  " << juce::String ("--preset NAME").paddedRight (' ', 20)
          << "start from a factory or user preset; the options above change it\n";
    usage << "  " << juce::String ("--list-presets").paddedRight (' ', 20) << "list the presets and their settings\n";
    usage << "  " << juce::String ("-o FOLDER").paddedRight (' ', 20) << "render every IN into FOLDER\n";
    usage << "  " << juce::String ("--version").paddedRight (' ', 20) << "print the version\n";
    usage << "  " << juce::String ("-h, --help").paddedRight (' ', 20) << "show this help\n";
    return usage;
}

// Reads the arguments from left to right. An option given twice keeps its last value, and the
// first error ends the parsing. Preset values are applied after the loop, so it makes no
// difference whether --preset stands before or after the options that override it.
ParseResult parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;
    // Holds parameter ids, because the values alone cannot tell an option given with its default
    // from one not given at all.
    juce::StringArray givenParameters; // set by their own options, which win over a preset

    auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-h" || arg == "--help")
        {
            // Returns at once, so the arguments after it are not checked and no file names are
            // required. The same goes for --version and --list-presets.
            options.showHelp = true;
            return { options, {} };
        }

        if (arg == "--version")
        {
            options.showVersion = true;
            return { options, {} };
        }

        if (arg == "--list-presets")
        {
            options.listPresets = true;
            return { options, {} };
        }

        if (arg == "--preset")
        {
            if (i + 1 >= args.size())
                return fail ("--preset: missing name");

            // The increment consumes the name, so that the loop does not take it for a file.
            // Whether the preset exists is checked after the loop.
            options.preset = args[++i];
            continue;
        }

        if (arg == "-o")
        {
            if (i + 1 >= args.size())
                return fail ("-o: missing folder");

            // A relative folder is resolved against the working directory; getChildFile returns an
            // absolute path unchanged.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            options.outputIsFolder = true;
            continue;
        }

        // Anything without two leading dashes counts as a file name, including a single-dash word
        // other than -h and -o, which were handled above.
        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }

        const auto* option = std::find_if (std::begin (valueOptions), std::end (valueOptions),
                                           [&] (const ValueOption& o) { return arg == o.name; });

        if (option == std::end (valueOptions))
            return fail ("unknown option '" + arg + "'");

        if (i + 1 >= args.size())
            return fail (arg + ": missing value");

        // The next argument is taken as the value whatever it looks like, even if it starts with
        // dashes; apply decides whether it is acceptable.
        const auto error = option->apply (options, arg, args[++i]);

        if (error.isNotEmpty())
            return fail (error);

        if (option->parameter != nullptr)
            givenParameters.add (option->parameter);
    }

    // An empty name counts as no preset, which leaves the defaults in place.
    if (options.preset.isNotEmpty())
    {
        juce::String error;
        const auto values = findPreset (options.preset, error);

        if (! values.has_value())
            return fail (error);

        // Copies one preset value into its option unless the command line has set it. With a
        // preset wear of 60 and "--wear 10", wear stays 10 while the other values come from the
        // preset.
        auto take = [&] (const char* id, auto& member)
        {
            const auto& info = *findParameterInfo (id);
            // The distance from the table's start is the parameter's index, so findParameterInfo
            // must return a pointer into parameterTable itself.
            const auto value = juce::jlimit (info.minimum, info.maximum, (*values)[(size_t) (&info - parameterTable)]);

            if (givenParameters.contains (id))
                return;

            // The tape type is an int holding a choice index, so the preset's float is rounded;
            // the percentages are floats and are copied as they are.
            if constexpr (std::is_integral_v<std::remove_reference_t<decltype (member)>>)
                member = (int) std::lround (value);
            else
                member = value;
        };

        take (VelmorParameterIds::wobble, options.wobble);
        take (VelmorParameterIds::wear, options.wear);
        take (VelmorParameterIds::mix, options.mix);
        take (VelmorParameterIds::drive, options.drive);
        take (VelmorParameterIds::tape, options.tapeType);
    }

    const auto here = juce::File::getCurrentWorkingDirectory();

    if (options.outputIsFolder)
    {
        if (positional.isEmpty())
            return fail ("-o: expected one or more input files");

        // With -o, all names are inputs; the output names are derived later from these and the
        // folder type.
        for (const auto& name : positional)
            options.inputs.add (here.getChildFile (name));

        return { options, {} };
    }

    // Without -o exactly two names fit, so a third one is an error instead of being ignored.
    if (positional.size() != 2)
        return fail ("expected an input and an output file (or -o FOLDER and input files), got " +
                     juce::String (positional.size()) + " file name(s)");

    options.inputs.add (here.getChildFile (positional[0]));
    options.output = here.getChildFile (positional[1]);
    return { options, {} };
}
