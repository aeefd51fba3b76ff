#pragma once

#include <string>

// A name from the command line or a file, made safe to print on a terminal in one line: control
// characters (newlines, escape sequences), text-direction overrides and bytes that are not
// UTF-8 become C-style escapes (\n, \x1b, \xff, \u202e), and a backslash becomes \\. Valid
// printable UTF-8 stays as it is.
std::string printable (const std::string& text);
