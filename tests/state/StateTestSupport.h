#pragma once

// A fresh folder for each test, removed with everything in it, and the small helpers the
// state module's tests share.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace StateTest
{
    struct TemporaryFolder
    {
        TemporaryFolder()
        {
            auto pattern = (std::filesystem::temp_directory_path() / "velmor-state-XXXXXX").string();
            path = ::mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
        }

        ~TemporaryFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }

        std::string operator/ (const std::string& name) const { return path + "/" + name; }

        std::string path;
    };

    inline void writeBytes (const std::string& path, const std::string& bytes)
    {
        std::ofstream (path, std::ios::binary) << bytes;
    }

    inline std::string readBytes (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    inline mode_t kindAt (const std::string& path)
    {
        struct stat info
        {
        };
        return ::lstat (path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }

    // A character device like /dev/zero (1, 5), made inside the test's own folder; false when
    // this process may not make devices (not root).
    inline bool makeZeroDevice (const std::string& path)
    {
        return ::mknod (path.c_str(), S_IFCHR | 0666, makedev (1, 5)) == 0;
    }

    inline std::size_t entriesIn (const std::string& folder)
    {
        std::size_t count = 0;

        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (folder))
            ++count;

        return count;
    }

    inline bool contains (const std::string& text, const std::string& piece)
    {
        return text.find (piece) != std::string::npos;
    }
}
