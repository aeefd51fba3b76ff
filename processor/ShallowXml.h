#pragma once

#include <cstddef>

// Checks for XML text from outside (state blocks, the settings file) before the framework's
// parser sees it. That parser, and the element and value trees built from its result, recurse
// once per nesting level, so text nested some ten thousand levels deep overflows the stack.

// Strict UTF-8: no truncated or overlong sequences, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8 (const char* text, std::size_t numBytes);

// Deep enough for every document this product writes, shallow enough for any thread's stack.
inline constexpr int maximumXmlDepth = 32;

// A linear scan of one XML document, read the way the framework's parser reads it: true when
// it is plainly well-formed and no element opens deeper than maximumDepth. Anything the scan
// would have to guess about is refused, in particular a DOCTYPE and entity references other
// than the predefined ones and character references, which the parser would expand into
// markup the scan cannot see. Stops at a zero byte, like the parser, and after the root
// element, which is all the parser reads.
bool isShallowXml (const char* text, std::size_t numBytes, int maximumDepth = maximumXmlDepth);
