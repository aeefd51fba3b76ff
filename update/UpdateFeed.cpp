#include "update/UpdateFeed.h"

#include "update/BuildSettings.h"
#include "update/JsonCheck.h"
#include "update/Versions.h"

namespace bwupdate
{
    bool UpdateInfo::isValid() const
    {
        return key.isNotEmpty() && version.isNotEmpty() && compareVersions (version, "0") > 0 && isAcceptedUrl (url);
    }

    bool isValidFeed (const juce::var& feed)
    {
        return isJsonObject (feed) && toInt64Safely (feed.getProperty ("schema", 0)) == 1 &&
               isJsonObject (feed["products"]);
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
        info.size = toInt64Safely (block.getProperty ("size", 0));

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

    namespace
    {
        // ASCII only: a host with look-alike letters from another script, or with characters
        // that turn the text around, would show one name and open another. An international
        // name can still be written in its ASCII form (xn--...).
        bool isHostCharacter (juce::juce_wchar c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                   c == '_' || c == '~';
        }

        bool isPlainHost (const juce::String& host)
        {
            if (host.isEmpty())
                return false;

            for (auto p = host.getCharPointer(); ! p.isEmpty(); ++p)
                if (! isHostCharacter (*p))
                    return false;

            return true;
        }

        bool isIpv6Literal (const juce::String& host)
        {
            return host.length() > 2 && host.startsWithChar ('[') && host.endsWithChar (']') &&
                   host.substring (1, host.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");
        }
    }

    bool isAcceptedUrl (const juce::String& url)
    {
        // Parsed rather than matched against prefixes: "http://127.0.0.1:@elsewhere/" begins
        // like a loopback address but names another host.
        const auto schemeEnd = url.indexOf ("://");

        if (schemeEnd <= 0)
            return false;

        const auto scheme = url.substring (0, schemeEnd).toLowerCase();
        const auto secure = scheme == "https";

        if (! secure && scheme != "http")
            return false;

        const auto afterScheme = url.substring (schemeEnd + 3);
        auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");

        if (authorityEnd < 0)
            authorityEnd = afterScheme.length();

        const auto authority = afterScheme.substring (0, authorityEnd);
        const auto rest = afterScheme.substring (authorityEnd);

        // No user name or password: they are what makes a URL look as if it went elsewhere.
        if (authority.containsChar ('@'))
            return false;

        // The host ends at the port's colon, except inside an IPv6 literal.
        const auto portColon =
            authority.startsWithChar ('[') ? authority.indexOf ("]:") + 1 : authority.indexOfChar (':');
        const auto host = portColon > 0 ? authority.substring (0, portColon) : authority;
        const auto hasPort = portColon > 0;

        if (hasPort)
        {
            const auto port = authority.substring (portColon + 1);

            if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789") ||
                ! juce::isPositiveAndBelow (port.getIntValue() - 1, 65535))
                return false;
        }

        if (secure)
            return isPlainHost (host) || isIpv6Literal (host);

        // Plain http only to this machine, and with a port or a path after the host.
        const auto loopback = host.equalsIgnoreCase ("127.0.0.1") || host.equalsIgnoreCase ("localhost");
        return loopback && (hasPort || rest.startsWithChar ('/'));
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
