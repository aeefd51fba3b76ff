/*
 * Finds the preset files in a folder and turns each one into a full set of parameter values,
 * indexed like parameterTable. scan() lists and sorts the file names, checks each file's type and
 * size before opening it, then hands the text to read(). There the XML check walks the text and
 * reports its elements to a Reading, which starts from the defaults and overwrites what the text
 * names. A file that fails leaves a line in the problems and the scan goes on with the next.
 */
#include "UserPresetFiles.h"

#include "model/XmlCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserPresetFiles
{
    namespace
    {
        // The application's limit on a preset's size; its nesting is the XML check's.
        constexpr long largestFile = 64L * 1024;

        Values defaults()
        {
            Values values {};

            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = parameterTable[i].defaultValue;

            return values;
        }

        // The array alternates names and values and ends with a null, so the search steps by two:
        // in { "id", "x", "value", "0.5", null } it compares entries 0 and 2 only, and a value
        // that happens to read "id" is not mistaken for a name.
        const char* attribute (const char** attributes, const char* name)
        {
            for (int i = 0; attributes[i] != nullptr; i += 2)
                if (std::strcmp (attributes[i], name) == 0)
                    return attributes[i + 1];

            return nullptr;
        }

        // Filled while the check is still running, so its values count only once read() has seen
        // that the whole text passed.
        struct Reading : XmlElementVisitor
        {
            Values values = defaults();
            bool rootIsState = false;
            bool namesAParameter = false;

            void startElement (int depth, const char* name, const char** attributes) override
            {
                // The root's name is compared without regard to case, a PARAM's exactly. A wrong
                // root does not stop the walk; read() turns the text down afterwards.
                if (depth == 1)
                {
                    rootIsState = strcasecmp (name, "PARAMS") == 0;
                    return;
                }

                if (depth != 2 || std::strcmp (name, "PARAM") != 0)
                    return;

                const auto* id = attribute (attributes, "id");
                const auto* info = id != nullptr ? findParameterInfo (id) : nullptr;

                // An id the table does not have is passed over, so a state with additional
                // parameters still loads.
                if (info == nullptr)
                    return;

                // Set before the value is looked at: a known id with an unusable value still
                // counts as naming a parameter.
                namesAParameter = true;

                if (const auto* text = attribute (attributes, "value"))
                {
                    char* end = nullptr;
                    const float value = std::strtof (text, &end);

                    // Text without a leading number leaves end at its start, and "nan" or "inf" is
                    // not finite: both keep the value held so far. If an id comes twice, the later
                    // usable value wins.
                    if (end != text && std::isfinite (value))
                        values[(std::size_t) (info - parameterTable)] = value;
                }
            }
        };

        bool isPresetFileName (const std::string& name)
        {
            return name.size() > 4 && name[0] != '.' && name.compare (name.size() - 4, 4, ".xml") == 0;
        }

        std::string homeFolder()
        {
            if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] != 0)
                return home;

            const auto* account = getpwuid (getuid());
            return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
        }
    }

    std::string folder()
    {
        // A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
        if (const char* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
            return std::string (xdg) + "/Velmor/Presets";

        return homeFolder() + "/.local/share/Velmor/Presets";
    }

    std::optional<Values> read (const std::string& xmlText, std::string& problem)
    {
        Reading reading;
        problem = findXmlProblem (xmlText.data(), xmlText.size(), &reading);

        // The XML problem comes first because the two flags mean little for a text whose walk was
        // cut short.
        if (problem.empty() && ! reading.rootIsState)
            problem = "not a Velmor state";
        else if (problem.empty() && ! reading.namesAParameter)
            problem = "names no Velmor parameter";

        if (! problem.empty())
            return std::nullopt;

        return reading.values;
    }

    Scan scan (const std::string& presetFolder)
    {
        Scan result;
        std::vector<std::string> names;

        // A folder that cannot be opened, such as one not created yet, gives an empty result and
        // no problem line.
        if (DIR* dir = opendir (presetFolder.c_str()))
        {
            while (const auto* entry = readdir (dir))
                if (isPresetFileName (entry->d_name))
                    names.push_back (entry->d_name);

            closedir (dir);
        }

        // readdir promises no order; sorting by bytes makes the result repeatable, with "Zed.xml"
        // before "air.xml".
        std::sort (names.begin(), names.end());

        for (const auto& fileName : names)
        {
            auto path = presetFolder;
            path += '/';
            path += fileName;
            std::string problem;
            struct stat info
            {
            };

            // stat follows symbolic links, so a link to a regular file is accepted. A FIFO must be
            // turned away here, since opening it would wait for a writer.
            if (stat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
                problem = "not a readable file";
            else if (info.st_size > largestFile)
                problem = "too large for a preset";
            else
            {
                std::ifstream file (path, std::ios::binary);
                std::ostringstream text;
                text << file.rdbuf();

                if (! file)
                    problem = "cannot be read";
                else if (const auto values = read (text.str(), problem))
                {
                    // "Warm.xml" becomes the preset "Warm"; continue steps over the problem line
                    // below.
                    result.presets.push_back ({ fileName.substr (0, fileName.size() - 4), *values });
                    continue;
                }
            }

            path += ": skipped, ";
            path += problem;
            result.problems.push_back (std::move (path));
        }

        return result;
    }
}
