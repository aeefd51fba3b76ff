# Our code's warnings, all of them errors. Every target of ours links this; our sources
# inside the standalone application's target, which also compiles JUCE's, take the same
# options per file.
add_library(velmor_warnings INTERFACE)
target_compile_options(velmor_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Werror
    # In a unity build a source file is included by another, and GCC then takes each test
    # fixture in an anonymous namespace for a header's class with internal types.
    $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
