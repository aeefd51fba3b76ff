/*
 * Keeps user presets as XML files in one folder and lists, reads, saves, renames and deletes them.
 * Listing, saving, renaming and deleting put names through presetNameProblem before touching a
 * preset's file; contents are read through readRegularFile and readStateDocument and saved through
 * writeFileSafely. Nothing is cached: each operation looks at the folder anew, so changes made by
 * other programs are seen. Functions that change a preset return an empty string for success and
 * otherwise the reason.
 */
#include "state/UserPresetFolder.h"

#include "state/PresetNames.h"
#include "state/SafeFiles.h"
#include "state/StateDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::string homeFolder()
    {
        if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] != 0)
            return home;

        // A later call may overwrite getpwuid's record, so the path is copied into the returned
        // string. The result is empty when neither source names a home.
        const auto* account = ::getpwuid (::getuid());
        return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
    }

    bool makeFolders (const std::string& folder)
    {
        // For /a/b the rounds make /a and then /a/b, where find returns npos and the loop ends.
        // The search starts at index 2, so the leading slash alone is not taken for a folder.
        for (std::size_t slash = 1; slash != std::string::npos;)
        {
            slash = folder.find ('/', slash + 1);
            const auto part = folder.substr (0, slash);

            if (::mkdir (part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }

        struct stat info
        {
        };
        // EEXIST is accepted above even for a plain file, so this last stat makes sure that a
        // folder is there.
        return ::stat (folder.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    // The file names in the folder that could be presets: "NAME.xml", not hidden.
    std::vector<std::string> presetFileNames (const std::string& folder)
    {
        std::vector<std::string> names;
        const std::string extension (presetFileExtension);

        if (DIR* dir = ::opendir (folder.c_str()))
        {
            while (const auto* entry = ::readdir (dir))
            {
                const std::string name (entry->d_name);

                // The size is tested first so that the subtraction for compare cannot wrap. A
                // folder named like a preset passes here and is refused when it is read.
                if (name.size() > extension.size() && name[0] != '.' &&
                    name.compare (name.size() - extension.size(), extension.size(), extension) == 0)
                    names.push_back (name);
            }

            ::closedir (dir);
        }

        return names;
    }

    std::string withoutExtension (const std::string& fileName)
    {
        return fileName.substr (0, fileName.size() - std::string (presetFileExtension).size());
    }

    // What is at the path, without following a link: 0 for nothing.
    mode_t entryKind (const std::string& path)
    {
        struct stat info
        {
        };
        // The mask leaves only the type, as in 0100644 to 0100000. Every lstat failure gives 0,
        // not just a missing entry.
        return ::lstat (path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }

    bool isReadOnly (const std::string& path)
    {
        struct stat info
        {
        };
        // Root passes access whatever the write bits say, so the bits are tested as well.
        return ::stat (path.c_str(), &info) == 0 &&
               ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (path.c_str(), W_OK) != 0);
    }

    // Another user preset's name that equals this one ignoring case, or empty.
    std::string caseTwin (const std::string& folder, const std::string& name, const std::string& except = {})
    {
        for (const auto& fileName : presetFileNames (folder))
        {
            auto other = withoutExtension (fileName);

            // The name itself is no twin, so saving over a preset works; except lets a rename
            // change the case alone, as from take to Take.
            if (other != name && other != except && sameNameIgnoringCase (other, name))
                return other;
        }

        return {};
    }
}

std::string userPresetFolderPath()
{
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string (xdg) + "/Velmor/Presets";

    return homeFolder() + "/.local/share/Velmor/Presets";
}

std::string userPresetFilePath (const std::string& folder, const std::string& name)
{
    return folder + "/" + name + presetFileExtension;
}

std::optional<ParameterValues> readUserPresetValues (const std::string& path, std::string& problem)
{
    const auto file = readRegularFile (path, largestPresetFile);

    if (! file.problem.empty())
    {
        // "too large (...)", "a FIFO": as listings read, after the file's name.
        problem = file.problem.compare (0, 3, "is ") == 0 ? file.problem.substr (3) : file.problem;
        return std::nullopt;
    }

    const auto document = readStateDocument (file.bytes.data(), file.bytes.size(), problem);

    if (! document)
        return std::nullopt;

    // Without this check such a document would load as a preset with every parameter at its
    // default.
    if (! document->namesAnyParameter())
    {
        problem = "names no Velmor parameter";
        return std::nullopt;
    }

    return document->values;
}

UserPresetListing listUserPresets (const std::string& folder)
{
    UserPresetListing listing;
    removeStaleTemporaryFiles (folder);

    for (const auto& fileName : presetFileNames (folder))
    {
        const auto name = withoutExtension (fileName);
        const auto path = std::string (folder).append ("/").append (fileName);
        auto problem = presetNameProblem (name);

        // A file that fails becomes a line in problems and the loop goes on, so one bad file does
        // not hide the others. problem is empty on entry, and a failed read fills it.
        if (problem.empty())
        {
            if (auto values = readUserPresetValues (path, problem))
            {
                listing.presets.push_back ({ name, *values });
                continue;
            }
        }

        listing.problems.push_back (printableName (path).append (": skipped, ").append (problem));
    }

    std::sort (listing.presets.begin(), listing.presets.end(),
               [] (const UserPresetFile& a, const UserPresetFile& b) { return presetNameBefore (a.name, b.name); });
    std::sort (listing.problems.begin(), listing.problems.end());
    return listing;
}

std::string saveUserPresetFile (const std::string& folder, const std::string& name, const ParameterValues& values)
{
    if (auto problem = presetNameProblem (name); ! problem.empty())
        return problem;

    if (const auto twin = caseTwin (folder, name); ! twin.empty())
        return "the user preset \"" + twin + "\" differs from it only in case";

    if (! makeFolders (folder))
        return "cannot create the folder " + folder + ": " + std::strerror (errno);

    const auto path = userPresetFilePath (folder, name);

    if (auto problem = writeFileSafely (path, stateDocumentText (values)); ! problem.empty())
        return path + " " + problem;

    return {};
}

std::string renameUserPresetFile (const std::string& folder, const std::string& oldName, const std::string& newName)
{
    if (auto problem = presetNameProblem (newName); ! problem.empty())
        return problem;

    // An invalid name such as ../x is answered like a missing preset and never becomes a path.
    if (! presetNameProblem (oldName).empty())
        return "there is no user preset \"" + oldName + "\"";

    const auto from = userPresetFilePath (folder, oldName);
    const auto to = userPresetFilePath (folder, newName);
    const auto kind = entryKind (from);

    if (kind != S_IFREG && kind != S_IFLNK)
        return kind == 0 ? "there is no user preset \"" + oldName + "\"" : from + " is not a regular file";

    // This follows the look at the entry, so that renaming a missing preset to itself still
    // reports it missing.
    if (newName == oldName)
        return {};

    if (const auto twin = caseTwin (folder, newName, oldName); ! twin.empty())
        return "the user preset \"" + twin + "\" differs from it only in case";

    // Never over anything: the new name is taken only when nothing has it.
    auto renamed = ::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;

    // A file system without that flag: a second link, which fails for a taken name, then one less.
    if (! renamed && (errno == EINVAL || errno == ENOSYS))
        renamed = ::linkat (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 && ::unlink (from.c_str()) == 0;

    // errno still belongs to the last call that failed. Both ways act on a symbolic link itself,
    // since linkat gets no flag to follow it, so a linked preset stays a link.
    if (! renamed)
    {
        if (errno == EEXIST)
            return "a preset \"" + newName + "\" exists already";

        return "cannot rename " + from + ": " + std::strerror (errno);
    }

    return {};
}

std::string deleteUserPresetFile (const std::string& folder, const std::string& name)
{
    if (! presetNameProblem (name).empty())
        return "there is no user preset \"" + name + "\"";

    const auto path = userPresetFilePath (folder, name);
    const auto kind = entryKind (path);

    if (kind == 0)
        return "there is no user preset \"" + name + "\"";

    if (kind != S_IFREG && kind != S_IFLNK)
        return path + " is not a regular file";

    // unlink needs write permission on the folder, not on the file, so a read-only file has to be
    // refused here. For a link only the link goes, and its target's permissions do not matter.
    if (kind == S_IFREG && isReadOnly (path))
        return path + " is read-only";

    if (::unlink (path.c_str()) != 0)
        return "cannot delete " + path + ": " + std::strerror (errno);

    return {};
}
