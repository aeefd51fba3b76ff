// Writes the LV2 bundle's Turtle (manifest.ttl and the plug-in's description) from the
// parameter table, so the ports always match the parameters.
//
// usage: velmor-lv2-turtle OUTDIR URI NAME DSP-BINARY UI-BINARY MAINTAINER HOMEPAGE E-MAIL

#include "model/ParameterTable.h"
#include "model/PresetTable.h"
#include "plugins/lv2/VelmorLv2Ports.h"
#include "velmor/Version.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // One parameter as the description needs it. controlPorts() fills it by position, so the order
    // of these fields matters: id, name and unit, then minimum, maximum, step and default, and the
    // choices last.
    struct ControlPort
    {
        std::string symbol, name, unit;
        float minimum, maximum, step, defaultValue;
        // Labels of the allowed values, counted up from minimum in whole steps. Empty for a
        // continuous parameter, and writeControlPort() tells the two kinds apart by that alone.
        std::vector<std::string> choices;
    };

    // The position in the returned vector becomes the port index, and the plug-in looks
    // parameterTable up by that same position. So the table's order is kept and no row is skipped
    // or sorted.
    std::vector<ControlPort> controlPorts()
    {
        std::vector<ControlPort> ports;

        for (const auto& info : parameterTable)
        {
            ControlPort port { info.id,      info.name, info.unit,         info.minimum,
                               info.maximum, info.step, info.defaultValue, {} };

            for (int i = 0; i < info.numChoices; ++i)
                port.choices.push_back (info.choices[i]);

            ports.push_back (port);
        }

        return ports;
    }

    // A Turtle decimal: always with a point, never in exponent form.
    std::string number (double value)
    {
        // Even the largest float fits: 39 digits, a sign, the point and six decimals make 47
        // characters. The point comes from the "C" locale a program starts in; a locale with a
        // decimal comma would break the Turtle.
        char text[64];
        std::snprintf (text, sizeof (text), "%.6f", value);
        std::string s (text);

        // Drops trailing zeros but keeps one digit after the point: 0.5 goes from "0.500000" to
        // "0.5", and 2 from "2.000000" to "2.0". Anything beyond six decimals is rounded away.
        while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
            s.pop_back();

        return s;
    }

    // A Turtle string literal: quotes and backslashes get a backslash in front, other characters
    // pass unchanged. A literal in single quote marks cannot span lines, so the text must not
    // contain a line break.
    std::string quoted (const std::string& text)
    {
        std::string out = "\"";

        for (char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';

            out += c;
        }

        return out + "\"";
    }

    // Both files begin with this one list, since Turtle accepts a prefix that is never used. One
    // that is used without being declared makes the file unparsable, so a new vocabulary has to be
    // added here first.
    const char* prefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                           "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                           "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // The command line's values, filled by position in main(). An empty uiBinary means a bundle
    // without a UI. The derived URIs live here because several writers must spell them identically
    // for the statements to refer to each other.
    struct Bundle
    {
        std::string uri, name, dspBinary, uiBinary, maintainer, homepage, email;

        std::string uiUri() const { return uri + "#ui"; }
        std::string inputGroupUri() const { return uri + "#in"; }
        std::string outputGroupUri() const { return uri + "#out"; }
        // The manifest's rdfs:seeAlso links and the file main() writes both take the name from
        // here. It stands unescaped between angle brackets, so the plug-in's name must be valid in
        // a URI as well as in a file name.
        std::string descriptionFile() const { return name + ".ttl"; }
    };

    // "Worn Portable" gives "worn-portable": the preset's part of its URI. The first preset,
    // the defaults, keeps the URI it always had ("#preset-default").
    std::string presetUri (const Bundle& b, const FactoryPreset& preset)
    {
        // Letters and digits are lowered, and each run of other characters becomes one hyphen:
        // "Lo-Fi (70s)" gives "lo-fi-70s". Names that differ only in case or punctuation would
        // share a URI, and renaming a preset changes its URI.
        std::string slug;

        for (const char* c = preset.name; *c != 0; ++c)
        {
            // The cast matters where char is signed: bytes of UTF-8 text are negative there, and
            // std::isalnum and std::tolower are undefined for negative values other than EOF.
            if (std::isalnum ((unsigned char) *c))
                slug += (char) std::tolower ((unsigned char) *c);
            else if (! slug.empty() && slug.back() != '-')
                slug += '-';
        }

        // Only the end needs trimming, as the check for an empty slug above already keeps a hyphen
        // from coming first.
        while (! slug.empty() && slug.back() == '-')
            slug.pop_back();

        return b.uri + "#preset-" + slug;
    }

    // The factory bank, each preset with a value for every control port.
    void writePresets (std::ostream& out, const Bundle& b)
    {
        // Only parameters get a value. The enable port and the rows of switchTable are left out,
        // so a preset says nothing about them.
        for (const auto& preset : factoryPresets)
        {
            out << "\n<" << presetUri (b, preset) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << b.uri << "> ;\n"
                << "    rdfs:label " << quoted (preset.name) << " ;\n"
                << "    lv2:port ";

            // The comma goes before each entry except the first, because Turtle allows none after
            // the last. Values are looked up by parameter ID, the same string that is the port's
            // symbol.
            for (size_t i = 0; i < std::size (parameterTable); ++i)
                out << (i > 0 ? " , " : "") << "[\n        lv2:symbol " << quoted (parameterTable[i].id)
                    << " ;\n        pset:value " << number (presetValue (preset, parameterTable[i].id)) << "\n    ]";

            out << " .\n";
        }
    }

    // Hosts read the manifest of every bundle to find out what is there, so it holds just the
    // types, the binaries and links to the description, which is loaded when needed.
    std::string manifest (const Bundle& b)
    {
        std::ostringstream out;
        out << prefixes << "<" << b.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << b.dspBinary << "> ;\n"
            << "    rdfs:seeAlso <" << b.descriptionFile() << "> .\n\n";

        // The same condition guards the ui:ui link and the UI's own block in description(). The
        // three belong together: a link without its block would point at nothing.
        if (! b.uiBinary.empty())
            out << "<" << b.uiUri() << ">\n    a ui:X11UI ;\n    ui:binary <" << b.uiBinary << "> ;\n"
                << "    rdfs:seeAlso <" << b.descriptionFile() << "> .\n\n";

        // Presets are announced here with their type and plug-in, so a host can list them without
        // loading the description. The URIs must equal those in writePresets(), hence the shared
        // presetUri().
        for (const auto& preset : factoryPresets)
            out << "<" << presetUri (b, preset) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << b.uri << "> ;\n"
                << "    rdfs:seeAlso <" << b.descriptionFile() << "> .\n\n";

        return out.str();
    }

    // Audio ports belong to the stereo input or output group, as its left or right channel.
    void writeAudioPort (std::ostream& out, const Bundle& b, std::uint32_t index, bool input, bool left)
    {
        // One word serves the symbol and the channel designation: the left input becomes in_left
        // with pg:left.
        const std::string side = left ? "left" : "right";
        out << "        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
            << "        lv2:index " << index << " ;\n"
            << "        lv2:symbol \"" << (input ? "in_" : "out_") << side << "\" ;\n"
            << "        lv2:name \"" << (left ? "Left " : "Right ") << (input ? "In" : "Out") << "\" ;\n"
            << "        pg:group <" << (input ? b.inputGroupUri() : b.outputGroupUri()) << "> ;\n"
            << "        lv2:designation pg:" << side << "\n";
    }

    // Writes only the inside of a port node; description() opens and closes the brackets around
    // it. The maximum is left without a semicolon, so each optional part below brings its own in
    // front.
    void writeControlPort (std::ostream& out, std::uint32_t index, const ControlPort& port)
    {
        out << "        a lv2:ControlPort , lv2:InputPort ;\n"
            << "        lv2:index " << index << " ;\n"
            << "        lv2:symbol " << quoted (port.symbol) << " ;\n"
            << "        lv2:name " << quoted (port.name) << " ;\n"
            << "        lv2:default " << number (port.defaultValue) << " ;\n"
            << "        lv2:minimum " << number (port.minimum) << " ;\n"
            << "        lv2:maximum " << number (port.maximum);

        if (! port.choices.empty())
        {
            out << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration ;\n        lv2:scalePoint ";

            // Choice i has the value minimum + i, so three choices from 0 are 0.0, 1.0 and 2.0.
            // The maximum comes from the table and has to match the last of them.
            for (size_t i = 0; i < port.choices.size(); ++i)
                out << (i > 0 ? " , " : "") << "[\n            rdfs:label " << quoted (port.choices[i])
                    << " ;\n            rdf:value " << number (port.minimum + (double) i) << "\n        ]";
        }
        else
        {
            // rangeSteps counts positions, both ends included: 0 to 1 in steps of 0.01 gives 100
            // intervals and so 101. Rounding absorbs a float quotient just under the whole number,
            // and a step of 0 writes nothing and avoids the division.
            if (port.step > 0.0f)
                out << " ;\n        pprops:rangeSteps "
                    << (long) std::lround ((port.maximum - port.minimum) / port.step) + 1;

            // Percent is the one unit passed on; a parameter with another unit is described
            // without it.
            if (port.unit == "%")
                out << " ;\n        units:unit units:pc";
        }

        out << "\n";
    }

    // Everything up to the closing "] ." is a single Turtle statement about the plug-in; the
    // groups, presets and UI follow as statements of their own.
    std::string description (const Bundle& b, const std::vector<ControlPort>& ports)
    {
        // Every index after the parameters is computed from this count, and the plug-in computes
        // the same ones from numParameters. The vector must therefore hold exactly one entry per
        // parameter.
        const int n = (int) ports.size();
        std::ostringstream out;
        out << prefixes << "<" << b.uri << ">\n"
            << "    a lv2:Plugin , lv2:SimulatorPlugin , doap:Project ;\n"
            << "    doap:name " << quoted (b.name) << " ;\n"
            << "    doap:maintainer [\n"
            << "        foaf:name " << quoted (b.maintainer) << " ;\n"
            << "        foaf:homepage <" << b.homepage << "> ;\n"
            << "        foaf:mbox <mailto:" << b.email << ">\n    ] ;\n"
            << "    lv2:minorVersion " << VelmorProduct::versionMinor << " ;\n"
            << "    lv2:microVersion " << VelmorProduct::versionPatch << " ;\n"
            << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , urid:map ;\n";

        if (! b.uiBinary.empty())
            out << "    ui:ui <" << b.uiUri() << "> ;\n";

        out << "    pg:mainInput <" << b.inputGroupUri() << "> ;\n"
            << "    pg:mainOutput <" << b.outputGroupUri() << "> ;\n"
            << "    lv2:port [\n";
        writeAudioPort (out, b, VelmorLv2Ports::inLeft, true, true);
        out << "    ] , [\n";
        writeAudioPort (out, b, VelmorLv2Ports::inRight, true, false);
        out << "    ] , [\n";
        writeAudioPort (out, b, VelmorLv2Ports::outLeft, false, true);
        out << "    ] , [\n";
        writeAudioPort (out, b, VelmorLv2Ports::outRight, false, false);

        // Each further port first closes the node before it and then opens its own, so the last
        // one stays open until after the switches.
        for (int i = 0; i < n; ++i)
        {
            out << "    ] , [\n";
            writeControlPort (out, VelmorLv2Ports::parameter (i), ports[(size_t) i]);
        }

        // An on/off input the host may leave unconnected.
        const auto writeToggle = [&out] (std::uint32_t index, const std::string& symbol, const std::string& name,
                                         bool defaultOn, const char* designation)
        {
            out << "    ] , [\n"
                << "        a lv2:ControlPort , lv2:InputPort ;\n"
                << "        lv2:index " << index << " ;\n"
                << "        lv2:symbol " << quoted (symbol) << " ;\n"
                << "        lv2:name " << quoted (name) << " ;\n";

            // Only the enable port has a designation, which lets a host tie it to its own bypass
            // control.
            if (designation != nullptr)
                out << "        lv2:designation " << designation << " ;\n";

            out << "        lv2:portProperty lv2:toggled , lv2:integer , lv2:connectionOptional ;\n"
                << "        lv2:default " << (defaultOn ? 1 : 0) << " ;\n"
                << "        lv2:minimum 0 ;\n"
                << "        lv2:maximum 1\n";
        };

        // On by default, as run() also treats the port when it is unconnected.
        writeToggle (VelmorLv2Ports::enabled (n), VelmorLv2Ports::enabledSymbol, "Enabled", true, "lv2:enabled");

        const std::pair<std::uint32_t, const char*> meters[] = {
            { VelmorLv2Ports::meterIn (n), VelmorLv2Ports::meterInSymbol },
            { VelmorLv2Ports::meterOut (n), VelmorLv2Ports::meterOutSymbol },
        };

        for (const auto& [index, symbol] : meters)
            out << "    ] , [\n"
                << "        a lv2:ControlPort , lv2:OutputPort ;\n"
                << "        lv2:index " << index << " ;\n"
                << "        lv2:symbol \"" << symbol << "\" ;\n"
                << "        lv2:name \"" << (index == VelmorLv2Ports::meterIn (n) ? "Input Level" : "Output Level")
                << "\" ;\n"
                << "        lv2:minimum 0.0 ;\n"
                << "        lv2:maximum 1.0 ;\n"
                << "        units:unit units:coef\n";

        // Both ports are connectionOptional, which run() honours by checking their pointers for
        // null before use.
        out << "    ] , [\n"
            << "        a lv2:ControlPort , lv2:OutputPort ;\n"
            << "        lv2:index " << VelmorLv2Ports::latency (n) << " ;\n"
            << "        lv2:symbol \"" << VelmorLv2Ports::latencySymbol << "\" ;\n"
            << "        lv2:name \"Latency\" ;\n"
            << "        lv2:designation lv2:latency ;\n"
            << "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional ;\n"
            << "        lv2:minimum 0 ;\n"
            << "        lv2:maximum 8192 ;\n"
            << "        units:unit units:frame\n"
            << "    ] , [\n"
            << "        a atom:AtomPort , lv2:InputPort ;\n"
            << "        lv2:index " << VelmorLv2Ports::transport (n) << " ;\n"
            << "        lv2:symbol \"" << VelmorLv2Ports::transportSymbol << "\" ;\n"
            << "        lv2:name \"Transport\" ;\n"
            << "        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports time:Position ;\n"
            << "        lv2:designation lv2:control ;\n"
            << "        lv2:portProperty lv2:connectionOptional\n";

        // The switches lie around the latency and transport ports. With 10 parameters, enabled is
        // 14, the meters 15 and 16, the first switch 17, latency 18, the second switch 19,
        // transport 20 and a third switch 21. The order in the text does not matter, but LV2 wants
        // indices without gaps, so 19 needs a second row in the table.
        for (int i = 0; i < numSwitches; ++i)
            writeToggle (VelmorLv2Ports::switchPort (n, i), switchTable[i].id, switchTable[i].name,
                         switchTable[i].defaultValue > 0.5f, nullptr);

        // Ends the last port and the statement about the plug-in; whatever is written after this
        // needs a subject of its own.
        out << "    ] .\n\n";

        out << "<" << b.inputGroupUri() << ">\n"
            << "    a pg:InputGroup , pg:StereoGroup ;\n"
            << "    lv2:symbol \"in\" ;\n"
            << "    rdfs:label \"Input\" .\n\n"
            << "<" << b.outputGroupUri() << ">\n"
            << "    a pg:OutputGroup , pg:StereoGroup ;\n"
            << "    lv2:symbol \"out\" ;\n"
            << "    rdfs:label \"Output\" ;\n"
            << "    pg:source <" << b.inputGroupUri() << "> .\n\n";

        writePresets (out, b);

        if (! b.uiBinary.empty())
        {
            // The repeated lv2:optionalFeature is fine: Turtle adds the objects of both lines
            // together.
            out << "\n<" << b.uiUri() << ">\n"
                << "    a ui:X11UI ;\n"
                << "    lv2:optionalFeature ui:resize , opts:options , urid:map ;\n"
                << "    opts:supportedOption ui:scaleFactor ;\n"
                << "    lv2:optionalFeature ui:idleInterface ;\n"
                << "    lv2:extensionData ui:idleInterface ;\n"
                << "    ui:portNotification ";

            // Asks the host to send the UI the meter levels, which are output ports, as plain
            // floats. The loop's bound is this array's length and has to grow with it.
            const char* notified[] = { VelmorLv2Ports::meterInSymbol, VelmorLv2Ports::meterOutSymbol };

            for (size_t i = 0; i < 2; ++i)
                out << (i > 0 ? " , " : "") << "[\n        ui:plugin <" << b.uri << "> ;\n"
                    << "        lv2:symbol \"" << notified[i] << "\" ;\n"
                    << "        ui:protocol ui:floatProtocol\n    ]";

            out << " .\n";
        }

        return out.str();
    }

    // Binary mode keeps the line ends as "\n" on every platform, and an existing file is replaced.
    // The directory must exist already, as a stream does not create one; a failed open leaves the
    // stream in an error state and gives false.
    bool writeFile (const std::string& path, const std::string& text)
    {
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file << text;
        return file.good();
    }
}

// Exit codes: 0 when both files are written, 1 when writing fails, 2 for a wrong number of
// arguments.
int main (int argc, char** argv)
{
    // Nine counts the program's own name and the eight arguments.
    if (argc != 9)
    {
        std::fprintf (stderr,
                      "usage: velmor-lv2-turtle OUTDIR URI NAME DSP-BINARY UI-BINARY MAINTAINER HOMEPAGE E-MAIL\n");
        return 2;
    }

    const std::string dir = argv[1];
    // "-" for the UI binary: a bundle without a UI.
    const std::string ui = std::string (argv[5]) == "-" ? std::string() : std::string (argv[5]);
    // By position, in the order of Bundle's fields; argv[1] is the directory and is not part of
    // the bundle's data.
    const Bundle bundle { argv[2], argv[3], argv[4], ui, argv[6], argv[7], argv[8] };
    const auto ports = controlPorts();

    // The manifest goes first, and if it fails the description is not attempted. A failure of the
    // second file leaves the new manifest in place.
    if (! writeFile (dir + "/manifest.ttl", manifest (bundle)) ||
        ! writeFile (dir + "/" + bundle.descriptionFile(), description (bundle, ports)))
    {
        std::fprintf (stderr, "velmor-lv2-turtle: cannot write into %s\n", dir.c_str());
        return 1;
    }

    return 0;
}
