#include "UpdateFeed.h"

#include "BuildSettings.h"
#include "Versions.h"

namespace bwupdate
{
    bool UpdateInfo::isValid() const
    {
        return key.isNotEmpty()
            && version.isNotEmpty()
            && compareVersions (version, "0") > 0
            && isAcceptedUrl (url);
    }

    bool isValidFeed (const juce::var& feed)
    {
        return isJsonObject (feed)
            && (int) feed.getProperty ("schema", 0) == 1
            && isJsonObject (feed["products"]);
    }

    namespace
    {
        juce::StringArray cleanNotes (const juce::var& value)
        {
            juce::StringArray notes;

            if (auto* lines = value.getArray())
            {
                for (auto& line : *lines)
                {
                    auto text = line.toString().trim();

                    if (text.isNotEmpty())
                        notes.add (text);
                }
            }

            return notes;
        }
    }

    UpdateInfo parseFeed (const juce::var& feed, const juce::String& productKey, const juce::String& platform)
    {
        if (! isValidFeed (feed) || productKey.isEmpty())
            return {};

        const auto entry = feed["products"][juce::Identifier (productKey)];

        if (! isJsonObject (entry) || platform.isEmpty())
            return {};

        const auto block = entry[juce::Identifier (platform)];

        if (! isJsonObject (block))
            return {};

        UpdateInfo info;
        info.key = productKey;
        info.name = entry.getProperty ("name", productKey).toString();
        info.page = resolveSiteUrl (entry["page"].toString());
        info.date = entry["date"].toString();
        info.critical = (bool) entry.getProperty ("critical", false);
        info.notes = cleanNotes (entry["notes"]);
        info.version = block["version"].toString().trim();
        info.url = resolveSiteUrl (block["url"].toString().trim());
        info.sha256 = block["sha256"].toString().trim().toLowerCase();
        info.size = (juce::int64) block.getProperty ("size", 0);

        // A bad product page only costs the link; the offer itself stays usable.
        if (! isAcceptedUrl (info.page))
            info.page = {};

        if (! info.isValid())
            return {};

        return info;
    }

    juce::String resolveSiteUrl (const juce::String& text)
    {
        if (text.startsWithChar ('/'))
            return juce::String (siteBaseUrl) + text;

        return text;
    }

    bool isAcceptedUrl (const juce::String& url)
    {
        for (auto* prefix : { "https://", "http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/" })
            if (url.startsWithIgnoreCase (prefix))
                return true;

        return false;
    }

    juce::String escapeForBrowser (const juce::String& url)
    {
        juce::String escaped;

        for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c <= ' ' || c == 0x7f || c == '"' || c == '$' || c == '`' || c == '\\')
                escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
            else
                escaped << juce::String::charToString (c);
        }

        return escaped;
    }
}
