/*
 * Loads an LV2 or VST3 plug-in as a JUCE instance, sets its parameters from name=value text and
 * prepares it with a stereo layout. Both loaders take the same path: search for descriptions,
 * insist on exactly one, then create the instance from it. applyAssignments finds each parameter
 * through findParameter, checks the text with CommandLineValues and hands the plug-in a canonical
 * form. The loaders and applyAssignments explain a failure in error; no state is kept between
 * calls.
 */
#include "tests/host/HostedPlugin.h"

#include "model/ParameterTable.h"
#include "render/audio/CommandLineValues.h"

namespace
{
    // The subject of the manifest's "a lv2:Plugin" statement: the line before it holds "<uri>".
    juce::String pluginUriInManifest (const juce::File& manifest)
    {
        juce::StringArray lines;
        lines.addLines (manifest.loadFileAsString());
        juce::String subject;

        for (const auto& line : lines)
        {
            const auto trimmed = line.trim();

            // The latest line that starts with "<" wins, so a manifest with several subjects
            // yields the one nearest above the plug-in statement.
            if (trimmed.startsWithChar ('<'))
                subject = trimmed.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);
            else if (trimmed.startsWith ("a lv2:Plugin"))
                return subject;
        }

        // An unreadable manifest has no lines and also ends here; loadPlugin turns the empty
        // result into an error.
        return {};
    }
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& format, const juce::File& bundle,
                                                       double sampleRate, int blockSize, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::StringArray identifiers;

    if (format.equalsIgnoreCase ("lv2"))
    {
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();

        // LV2 plug-ins are known by URI: load the bundle's folder and take the URI that the
        // bundle's manifest declares as a plug-in.
        pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                             false, false);
        // The search above covers all the bundles in the parent folder, so the manifest is what
        // singles out this one.
        const auto uri = pluginUriInManifest (bundle.getChildFile ("manifest.ttl"));

        if (uri.isEmpty())
        {
            error = "no plug-in declared in " + bundle.getChildFile ("manifest.ttl").getFullPathName();
            return {};
        }

        identifiers.add (uri);
    }
    else if (format.equalsIgnoreCase ("vst3"))
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        identifiers.add (bundle.getFullPathName());
    }
    else
    {
        error = "unknown plug-in format '" + format + "' (use lv2 or vst3)";
        return {};
    }

    // A .vst3 that is a single file rather than a folder is refused here too.
    if (! bundle.isDirectory())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;

    for (const auto& identifier : identifiers)
        pluginFormat->findAllTypesForFile (descriptions, identifier);

    if (descriptions.isEmpty())
    {
        error = "no " + format + " plug-in found in " + bundle.getFullPathName();
        return {};
    }

    // Taking the first of several would make the result depend on the order of the scan, so more
    // than one is an error.
    if (descriptions.size() > 1)
    {
        error =
            juce::String (descriptions.size()) + " plug-ins found in " + bundle.getFullPathName() + "; expected one";
        return {};
    }

    // If creation fails, JUCE fills error itself and the result is null.
    return pluginFormat->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2ByUri (const juce::String& uri,
                                                         const juce::FileSearchPath& searchPath, double sampleRate,
                                                         int blockSize, juce::String& error)
{
    juce::LV2PluginFormat format;
    // The search has to come first: it loads the bundles into the LV2 host, where the URI is then
    // looked up.
    format.searchPathsForPlugins (searchPath, false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, uri);

    if (descriptions.size() != 1)
    {
        error = "no LV2 plug-in " + uri + " in " + searchPath.toString();
        return {};
    }

    return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key)
{
    // The first match in the plug-in's own parameter order wins when several parameters share a
    // first word.
    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName (256);
        juce::String id;

        // Hosted parameters carry an ID; only the part after its last colon is compared, or the
        // whole ID when it has no colon. For other parameters id stays empty.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = hosted->getParameterID().fromLastOccurrenceOf (":", false, false);

        // Without the isNotEmpty test, an empty key would match a parameter that has no ID.
        if (name.equalsIgnoreCase (key) || name.upToFirstOccurrenceOf (" ", false, false).equalsIgnoreCase (key) ||
            (id.isNotEmpty() && id.equalsIgnoreCase (key)))
            return parameter;
    }

    return nullptr;
}

bool applyAssignments (juce::AudioProcessor& plugin, const juce::StringArray& assignments, juce::String& error)
{
    // Assignments take effect one by one, so those before a failing one stay applied.
    for (const auto& assignment : assignments)
    {
        if (! assignment.containsChar ('='))
        {
            error = "expected name=value, got '" + assignment + "'";
            return false;
        }

        // Splitting at the first "=" leaves later ones in the value, and trimming lets "tape =
        // metal" give "tape" and "metal".
        const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (plugin, key);

        if (parameter == nullptr)
        {
            error = "the plug-in has no parameter '" + key + "'";
            return false;
        }

        // The text is checked as velmor-render checks its options, then handed to the
        // plug-in in its canonical form: the plug-in's own text parsing takes "abc" or "nan"
        // for some value rather than refusing it.
        const auto id = parameter->getName (256).upToFirstOccurrenceOf (" ", false, false).toLowerCase();
        std::optional<juce::String> canonical;
        std::string reason;

        if (id == VelmorParameterIds::tape)
        {
            if (const auto index = CommandLineValues::parseTapeType (key.toStdString(), text.toStdString(), reason))
                canonical = juce::String (tapeTypeNames[(size_t) *index]);
        }
        else if (findParameterInfo (id.toRawUTF8()) != nullptr) // every other one is a percentage
        {
            // The parsed number is turned back into text, so the plug-in sees a plain number
            // whatever spelling was accepted.
            if (const auto percent = CommandLineValues::parsePercent (key.toStdString(), text.toStdString(), reason))
                canonical = juce::String (*percent);
        }
        else
        {
            error = "'" + key + "' is not one of Velmor's parameters";
        }

        // A parser that refuses the text explains why in reason, which names the key as the user
        // typed it.
        if (! reason.empty())
            error = juce::String::fromUTF8 (reason.c_str());

        if (! canonical.has_value())
            return false;

        // getValueForText gives the normalised 0 to 1 value that setValueNotifyingHost expects, so
        // a percentage must not be passed on directly.
        parameter->setValueNotifyingHost (parameter->getValueForText (*canonical));
    }

    return true;
}

bool prepareStereo (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());

    // The layout has to be settled before prepareToPlay, since JUCE processors size their buffers
    // from it there.
    if (! plugin.setBusesLayout (layout))
        return false;

    // Not setRateAndBufferSizeDetails first: the VST3 hosting skips a prepareToPlay
    // whose rate and size it already knows, leaving the plug-in set up for the old size.
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
