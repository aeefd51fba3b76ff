#pragma once

// The one rule for a user preset's name, and the one way names are compared, for every
// product. A name is the file's name inside the preset folder (NAME.xml), so it can never
// lead out of it, and it shows in menus and listings as it is, so nothing in it may hide,
// reorder or fake what is shown.

#include <string>
#include <vector>

inline constexpr int longestPresetName = 64;               // characters
inline constexpr const char* presetFileExtension = ".xml"; // after the name, in the file's name

// Why the text (UTF-8) cannot name a user preset, or an empty string when it can. Refused:
// empty or not UTF-8; leading or trailing white space of any kind; a leading dot (hidden
// files); a slash or a backslash; control and formatting characters (Unicode Cc and Cf, with
// the text-direction controls), line and paragraph separators and invisible characters; more
// than longestPresetName characters, or a file name of more than 255 bytes; a factory
// preset's name in any case.
std::string presetNameProblem (const std::string& name);

// Equal apart from letter case (simple case folding of the Latin, Greek and Cyrillic
// alphabets). Two user presets never differ in case alone: saving one that would is refused.
bool sameNameIgnoringCase (const std::string& a, const std::string& b);

// The order presets are listed in: ignoring case, numbers by their value ("Take 2" before
// "Take 10"); names equal in that order go by their bytes.
bool presetNameBefore (const std::string& a, const std::string& b);

// A file name or other outside text made safe to show in one line (stderr, a menu): control,
// formatting and invisible characters, separators and bytes that are not UTF-8 become escapes
// (\n, \x1b, \xff, \u202e), a backslash becomes \\.
std::string printableName (const std::string& text);

struct PresetNameMatch
{
    int index = -1;      // into the names given, or -1
    std::string problem; // why there is none: no such preset (with a suggestion), or twins
};

// The name asked for, among these: the exact name first, then the one name equal to it
// ignoring case. Several of those (twins made outside the product) are refused, naming them;
// with none, the closest names are suggested.
PresetNameMatch findPresetName (const std::vector<std::string>& names, const std::string& wanted);
