#include "RenderOptions.h"

#include "processor/ParameterTable.h"

#include <cmath>

namespace
{
    // Accepts a plain decimal number only: "50", "12.5"; not "50%", "1e2x" or "".
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto t = text.trim();

        if (t.isEmpty() || ! t.containsOnly ("0123456789.-+") || t.indexOfAnyOf ("0123456789") < 0)
            return std::nullopt;

        const auto body = t.trimCharactersAtStart ("+-");
        if (body.containsAnyOf ("+-") || body.indexOfChar ('.') != body.lastIndexOfChar ('.'))
            return std::nullopt;

        return t.getDoubleValue();
    }

    juce::String parsePercent (const juce::String& option, const juce::String& text, float& destination)
    {
        const auto value = parseNumber (text);

        if (! value.has_value() || *value < 0.0 || *value > 100.0)
            return option + ": expected a percentage from 0 to 100, got '" + text + "'";

        destination = (float) *value;
        return {};
    }
}

juce::String renderUsage()
{
    return "Usage: velmor-render IN OUT [options]\n"
           "\n"
           "Runs an audio file through the Velmor tape chain, exactly as the application does.\n"
           "IN: WAV, AIFF or FLAC, mono or stereo. OUT: WAV at the input's sample rate.\n"
           "\n"
           "Options (percentages 0 to 100):\n"
           "  --wobble P          wow and flutter (default 25)\n"
           "  --wear P            tape wear (default 30)\n"
           "  --mix P             dry/wet mix (default 100)\n"
           "  --drive P           drive into the saturator (default 0)\n"
           "  --tape TYPE         ferric, chrome or metal (default ferric)\n"
           "  --block N           processing block size in samples, 1 to 65536 (default 512)\n"
           "  --bits B            write integer PCM of 16, 24 or 32 bits (default: 32-bit float)\n"
           "  -h, --help          show this help\n";
}

ParseResult parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;

    auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            return { options, {} };
        }

        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }

        if (i + 1 >= args.size())
            return fail (arg + ": missing value");

        const auto value = args[++i];
        juce::String error;

        if (arg == "--wobble")     error = parsePercent (arg, value, options.wobble);
        else if (arg == "--wear")  error = parsePercent (arg, value, options.wear);
        else if (arg == "--mix")   error = parsePercent (arg, value, options.mix);
        else if (arg == "--drive") error = parsePercent (arg, value, options.drive);
        else if (arg == "--tape")
        {
            options.tapeType = -1;
            for (int t = 0; t < numTapeTypes; ++t)
                if (value.trim().equalsIgnoreCase (tapeTypeNames[(size_t) t]))
                    options.tapeType = t;

            if (options.tapeType < 0)
                error = "--tape: unknown tape type '" + value + "' (use ferric, chrome or metal)";
        }
        else if (arg == "--block")
        {
            const auto n = parseNumber (value);
            if (! n.has_value() || *n != std::floor (*n) || *n < 1.0 || *n > 65536.0)
                error = "--block: expected a whole number of samples from 1 to 65536, got '" + value + "'";
            else
                options.blockSize = (int) *n;
        }
        else if (arg == "--bits")
        {
            if (value != "16" && value != "24" && value != "32")
                error = "--bits: expected 16, 24 or 32, got '" + value + "'";
            else
                options.bits = value.getIntValue();
        }
        else
        {
            error = "unknown option '" + arg + "'";
        }

        if (error.isNotEmpty())
            return fail (error);
    }

    if (positional.size() != 2)
        return fail ("expected an input and an output file, got " + juce::String (positional.size()) + " file name(s)");

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return { options, {} };
}
