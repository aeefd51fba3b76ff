/*
 * Turns the command line into RenderOptions, or into the reason why it cannot be used. Two tables,
 * for options with a value and for flags, drive both the parser and the help, so a new option is
 * one new row; -o and -- are handled by the parser itself. Options are applied as they are read,
 * but a preset is looked up after the last word, so its place on the command line does not matter.
 * The preset listing and the preset lookup read the same factory table and user folder.
 */
#include "render/RenderOptions.h"

#include "render/OutputFormat.h"

#include "model/PresetTable.h"
#include "render/audio/CommandLineValues.h"
#include "state/PresetNames.h"
#include "state/UserPresetFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

namespace
{
    // An option that takes a value. apply() stores it, or returns why it cannot.
    struct ValueOption
    {
        const char* name;
        const char* valueName;
        const char* help;
        // Gets the option's name to open its messages with. An empty string means the value was
        // taken.
        std::string (*apply) (RenderOptions&, const std::string& option, const std::string& value);
        // Stays null for options that set no parameter. The parser also uses it to mark the
        // parameter as given, which protects it from a preset.
        const char* parameter = nullptr; // the parameter it sets, whose default the help shows
    };

    // An option on its own. apply() returns why it cannot be taken, or nothing.
    struct FlagOption
    {
        // Split at the commas by findFlag() and printed as it stands in the help, so the format
        // matters.
        const char* names; // "-h, --help"
        const char* help;
        std::string (*apply) (RenderOptions&);
    };

    // " (default 25)", " (default ferric)": what a parameter option starts from.
    std::string defaultNote (const char* parameter)
    {
        // Dereferenced without a check: the ID must be one from the parameter table.
        const auto& info = *findParameterInfo (parameter);
        const auto value = info.defaultValue;
        std::ostringstream text;

        // A choice's default is an index into its names, so the name is shown, in the lower case
        // the options are listed in.
        if (info.isChoice())
            text << CommandLineValues::lowerCase (info.choices[(int) value]);
        else
            text << value;

        return " (default " + text.str() + ")";
    }

    // The ID is a template argument so that each parameter gets a plain function that fits the
    // table's function pointer, which could not hold a capturing lambda. It is passed as the
    // address of the ID constant, since a string literal cannot be a template argument.
    template <const char* const* id>
    std::string setPercent (RenderOptions& options, const std::string& option, const std::string& value)
    {
        std::string error;
        // On a bad value the parser returns nothing and fills error, and the parameter keeps what
        // it had.
        if (const auto v = CommandLineValues::parsePercent (option, value, error))
            options.parameter (*id) = *v;

        return error;
    }

    // The help prints the rows in this order, and the text of --preset speaks of "the options
    // above", so parameter options belong before it.
    const ValueOption valueOptions[] {
        { "--wobble", "P", "wow and flutter", setPercent<&VelmorParameterIds::wobble>, VelmorParameterIds::wobble },
        { "--wear", "P", "tape wear", setPercent<&VelmorParameterIds::wear>, VelmorParameterIds::wear },
        { "--mix", "P", "dry/wet mix", setPercent<&VelmorParameterIds::mix>, VelmorParameterIds::mix },
        { "--drive", "P", "drive into the saturator", setPercent<&VelmorParameterIds::drive>,
          VelmorParameterIds::drive },
        { "--tape", "TYPE", "in any case",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              std::string error;
              // The tape type is kept as its index in a float, like the other parameters.
              if (const auto t = CommandLineValues::parseTapeType (option, value, error))
                  options.parameter (VelmorParameterIds::tape) = (float) *t;

              return error;
          },
          VelmorParameterIds::tape },
        { "--block", "N", "processing block size in samples, 1 to 65536 (default 512)",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              std::string error;
              if (const auto n = CommandLineValues::parseBlockSize (option, value, error))
                  options.blockSize = *n;

              return error;
          } },
        { "--type", "EXT", "the type of -o's outputs and of standard output: wav, aiff, flac or ogg (default wav)",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              std::string error;
              auto extension = CommandLineValues::lowerCase (CommandLineValues::trimmed (value));
              // Leading dots are dropped and one is put back: "FLAC", ".flac" and "..flac" all
              // become ".flac". When there is nothing but dots, the search returns npos; the min()
              // turns that into the length, as substr() throws on a start past the end. What is
              // left is "." alone, refused below.
              extension = "." + extension.substr (std::min (extension.find_first_not_of ('.'), extension.size()));

              // Asks outputFormatFor() with a made-up path, so the accepted types come from its
              // table. The depth is 0 because --bits may still follow, and a clash between the two
              // is not this option's error.
              if (extension == "." || ! outputFormatFor ("/x" + extension, 0, error).has_value())
                  return option + ": unknown output type '" + printableName (value) + "' (use wav, aiff, flac or ogg)";

              options.folderType = extension;
              return std::string();
          } },
        { "--bits", "B", "integer PCM of 16, 24 or 32 bits (default: 32-bit float; FLAC 24-bit)",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              // Compared as text, so "016" and "24.0" are refused and stoi() below cannot throw.
              // Whether the output type holds this depth is not checked here, since the type may
              // not be known yet.
              if (value != "16" && value != "24" && value != "32")
                  return option + ": expected 16, 24 or 32, got '" + printableName (value) + "'";

              options.bits = std::stoi (value);
              return std::string();
          } },
        { "--engine", "E", "fast (default) or reference: the engine the fast one is tested against",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              // "clear" is the reference engine's earlier name, kept for scripts.
              if (value != "fast" && value != "reference" && value != "clear")
                  return option + ": expected fast or reference, got '" + printableName (value) + "'";

              // Set either way, not just switched on, so a later "--engine fast" takes back an
              // earlier "--engine reference".
              options.referenceEngine = value != "fast";
              return std::string();
          } },
        { "--preset", "NAME", "start from a factory or user preset; the options above change it",
          [] (RenderOptions& options, const std::string& option, const std::string& value)
          {
              // An empty preset is how the parser tells that none was asked for, so an empty name
              // would be passed over in silence.
              if (value.empty())
                  return option + ": expected a preset's name, got an empty one";

              // Only the name is kept; parseRenderOptions() looks it up at the end.
              options.preset = value;
              return std::string();
          } },
    };

    // Each of these flags makes the parser return at once, through the check that follows apply().
    // A flag that should let parsing go on must not set one of those three fields.
    const FlagOption flagOptions[] {
        { "-v, --version", "print the version",
          [] (RenderOptions& options)
          {
              options.showVersion = true;
              return std::string();
          } },
        { "--list-presets", "list the presets and their settings",
          [] (RenderOptions& options)
          {
              options.listPresets = true;
              return std::string();
          } },
        { "-h, --help", "show this help",
          [] (RenderOptions& options)
          {
              options.showHelp = true;
              return std::string();
          } },
    };

    const FlagOption* findFlag (const std::string& arg)
    {
        for (const auto& flag : flagOptions)
        {
            std::istringstream names (flag.names);
            // Splits "-h, --help" into "-h" and "--help"; std::ws skips the blank after the comma.
            // Whole names are compared, so an abbreviation such as "--hel" is not found.
            for (std::string name; std::getline (names >> std::ws, name, ',');)
                if (name == arg)
                    return &flag;
        }

        return nullptr;
    }

    std::string padded (std::string text, std::size_t width)
    {
        // Never cuts: "--wear P" gets 12 blanks to reach 20, while a text longer than the width
        // stays whole. Without the max(), resize() would shorten it.
        text.resize (std::max (width, text.size()), ' ');
        return text;
    }
}

namespace
{
    using PresetValues = std::array<float, numParameters>;

    PresetValues factoryValues (const FactoryPreset& preset)
    {
        PresetValues values {};

        // The preset's values must be in parameter table order, as they are carried over by
        // position.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = preset.params[i];

        return values;
    }

    // The factory or user preset of that name, by the one rule every product follows: the
    // exact name, else the one name equal to it ignoring case; twins and misspellings are
    // refused with what was meant.
    std::optional<PresetValues> findPreset (const std::string& name, std::string& error)
    {
        const auto user = listUserPresets (userPresetFolderPath());
        // Factory names first, then user names: the index that comes back is decoded by this
        // order, so the two loops must not be swapped.
        std::vector<std::string> names;

        for (const auto& preset : factoryPresets)
            names.emplace_back (preset.name);

        for (const auto& preset : user.presets)
            names.push_back (preset.name);

        const auto match = findPresetName (names, name);

        // A negative index means no single match; problem then says why.
        if (match.index < 0)
        {
            error = "--preset: " + printableName (match.problem) + " (--list-presets lists them)";
            return std::nullopt;
        }

        if (match.index < numFactoryPresets)
            return factoryValues (factoryPresets[match.index]);

        // User presets follow the factory ones in names. With 5 factory presets, index 5 would be
        // user.presets[0]. The values are returned by value, since user ends with this function.
        return user.presets[(std::size_t) (match.index - numFactoryPresets)].values.plain;
    }

    // One row of the listing, with the settings written as the options that would produce them.
    std::string presetLine (const std::string& name, const PresetValues& values, bool user)
    {
        std::string line = padded (printableName (name), 20);

        for (std::size_t i = 0; i < values.size(); ++i)
        {
            const auto& info = parameterTable[i];
            // A value outside the range is shown as the limit, which is also what the parser would
            // use. For a choice the clamp keeps the index within its names.
            const auto value = std::clamp (values[i], info.minimum, info.maximum);
            char number[32];
            // Whole numbers go without decimals, others are rounded to one: 25 prints as "25" and
            // 12.34 as "12.3".
            std::snprintf (number, sizeof (number), std::floor (value) == value ? "%.0f" : "%.1f", (double) value);
            line += std::string ("  --") + info.id + " " +
                    (info.isChoice() ? CommandLineValues::lowerCase (info.choices[(int) value]) : std::string (number));
        }

        return line + (user ? "  (user)\n" : "\n");
    }
}

std::string presetListing()
{
    std::string listing;

    for (const auto& preset : factoryPresets)
        listing += presetLine (preset.name, factoryValues (preset), false);

    // The folder is read anew for each listing.
    const auto user = listUserPresets (userPresetFolderPath());

    for (const auto& preset : user.presets)
        listing += presetLine (preset.name, preset.values.plain, true);

    // Goes to the standard error, apart from the returned text, so output piped elsewhere holds
    // presets alone. A preset with a problem does not stop the listing of the others.
    for (const auto& problem : user.problems)
        std::fprintf (stderr, "velmor-render: preset %s\n", problem.c_str()); // shown safely already

    return listing;
}

// The option lines come from the two tables, so their names, defaults and order follow the
// parser's.
std::string renderUsage()
{
    std::string usage = "Usage: velmor-render IN OUT [options]\n"
                        "       velmor-render -o FOLDER IN... [options]\n"
                        "\n"
                        "Runs audio files through the Velmor tape chain, exactly as the application does.\n"
                        "IN: any mono or stereo file libsndfile reads (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3...);\n"
                        "- is the standard input, and a pipe or FIFO is read once, as it comes.\n"
                        "OUT: at the input's sample rate, of the type its extension names (" +
                        knownOutputExtensions() +
                        ";\n"
                        "WAV without one); - is the standard output, and a pipe, FIFO or device is written into\n"
                        "(a WAV as it renders, its length unknown). With -o, each input becomes a file of the same\n"
                        "name in FOLDER, one at a time on each processor; the exit status is 0 only when every\n"
                        "file was rendered. An output that is one of the inputs is refused.\n"
                        "\n"
                        "Options (percentages 0 to 100):\n";

    for (const auto& option : valueOptions)
    {
        std::string help (option.help);

        // Compares addresses, not text, which works because the row stores this very constant. The
        // tape types go in front, giving the choices, then "in any case", then the default.
        if (option.parameter == VelmorParameterIds::tape)
            help.insert (0, CommandLineValues::tapeTypeChoices().append (", "));

        if (option.parameter != nullptr)
            help += defaultNote (option.parameter);

        usage += "  " + padded (std::string (option.name) + " " + option.valueName, 20) + help + "\n";
    }

    // Written by hand, like -- below, because the parser handles both outside the tables.
    usage += "  " + padded ("-o FOLDER", 20) + "render every IN into FOLDER\n";

    for (const auto& flag : flagOptions)
        usage += "  " + padded (flag.names, 20) + flag.help + "\n";

    usage += "  " + padded ("--", 20) +
             "every argument after it is a file name\n"
             "Each --option VALUE may also be written --option=VALUE.\n";
    return usage;
}

// One pass sorts the words into file names and options; then the preset is merged in and the names
// are counted. A result holds either options or a message. The first error ends the pass, so
// mistakes later on the line go unreported.
ParseResult parseRenderOptions (const std::vector<std::string>& args)
{
    RenderOptions options;
    std::vector<std::string> positional;
    bool onlyNames = false;
    std::array<bool, RenderOptions::parameterCount> given {}; // set by their own options, which win over a preset

    auto fail = [] (const std::string& message) { return ParseResult { std::nullopt, message }; };

    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const auto& word = args[i];

        // The order of the tests matters: after -- all words are names, a lone "-" is a stream,
        // and the test for an empty word keeps word[0] from being asked of one.
        if (onlyNames || word == "-" || word.empty() || word[0] != '-')
        {
            positional.push_back (word);
            continue;
        }

        if (word == "--")
        {
            onlyNames = true;
            continue;
        }

        // "--name=value" is "--name value".
        const auto equals = word.rfind ("--", 0) == 0 ? word.find ('=') : std::string::npos;
        // Split at the first "=", so "--preset=a=b" has the value "a=b". Without one, equals is
        // npos and substr() returns the whole word. Words with a single dash are not split.
        const auto arg = word.substr (0, equals);
        // An optional, so that "--preset=" with an empty value differs from "--preset", whose
        // value is the next word.
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional<std::string> (word.substr (equals + 1));

        if (const auto* flag = findFlag (arg))
        {
            if (attached.has_value())
                return fail (arg + ": takes no value, got '" + printableName (word) + "'");

            if (const auto error = flag->apply (options); ! error.empty())
                return fail (error);

            // Help, version and the preset list answer at once, whatever else was asked.
            if (options.showHelp || options.showVersion || options.listPresets)
                return { options, {} };

            continue;
        }

        if (arg == "-o")
        {
            if (i + 1 >= args.size())
                return fail ("-o: missing folder");

            // The next word is the folder whatever it looks like, even if it starts with a dash.
            // Given twice, the last one counts.
            options.output = args[++i];
            options.outputIsFolder = true;
            continue;
        }

        const auto* option = std::find_if (std::begin (valueOptions), std::end (valueOptions),
                                           [&] (const ValueOption& o) { return arg == o.name; });

        // Never a file name: a file that starts with '-' is given as ./-name or after --.
        if (option == std::end (valueOptions))
            return fail ("unknown option '" + printableName (arg) + "' (a file of that name: ./" +
                         printableName (word) + " or after --)");

        // Must come before the apply() below, where ++i would step past the last argument.
        if (! attached.has_value() && i + 1 >= args.size())
            return fail (arg + ": missing value");

        // The index moves on only when the value is a word of its own; an attached value leaves
        // the next word to the loop.
        const auto error = option->apply (options, arg, attached.has_value() ? *attached : args[++i]);

        if (! error.empty())
            return fail (error);

        // The distance from the start of parameterTable is the parameter's index, the same one
        // options.parameters uses. It is marked after apply() has accepted the value.
        if (option->parameter != nullptr)
            given[(std::size_t) (findParameterInfo (option->parameter) - parameterTable)] = true;
    }

    // Done after all the words: both "--drive 40 --preset X" and "--preset X --drive 40" keep a
    // drive of 40 and take the other parameters from X.
    if (! options.preset.empty())
    {
        std::string error;
        const auto values = findPreset (options.preset, error);

        if (! values.has_value())
            return fail (error);

        // Clamped because a user preset's values may lie outside the table's ranges, while the
        // render takes options.parameters as they are.
        for (std::size_t i = 0; i < RenderOptions::parameterCount; ++i)
            if (! given[i])
                options.parameters[i] = std::clamp ((*values)[i], parameterTable[i].minimum, parameterTable[i].maximum);
    }

    // With a folder, all the names are inputs, even if there is just one.
    if (options.outputIsFolder)
    {
        if (positional.empty())
            return fail ("-o: expected one or more input files");

        options.inputs = positional;
        return { options, {} };
    }

    // Without -o the last name is the output, so several inputs are an error here: "a.wav b.wav
    // c.wav" reports 3 file names instead of writing over c.wav.
    if (positional.size() != 2)
        return fail ("expected an input and an output file (or -o FOLDER and input files), got " +
                     std::to_string (positional.size()) + " file name(s)");

    // The position alone decides: the first name is read, the second is written.
    options.inputs.push_back (positional[0]);
    options.output = positional[1];
    return { options, {} };
}
