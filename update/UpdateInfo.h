#pragma once

#include <juce_core/juce_core.h>

namespace bwupdate
{
    /** One offered update for one product and platform. The empty record means "none". */
    struct UpdateInfo
    {
        juce::String key;
        juce::String name;
        juce::String version;
        juce::String url;
        juce::String page;
        juce::String sha256;
        juce::String date;
        juce::int64 size = 0;
        juce::StringArray notes;
        bool critical = false;

        /** A usable offer: a product, a real version and a download URL we accept. */
        bool isValid() const;
    };
}
