# What a fresh build costs. Two measures, both for our own code (JUCE's module sources are
# compiled as they come):
# - JUCE's module headers are most of the cost of compiling one of our files (6 of the 10
#   seconds of a typical test file). They are parsed once into a precompiled header that
#   every file using JUCE reuses.
# - The files of a target are compiled in batches (unity build), so the code they share
#   (JUCE's and GoogleTest's inline functions and templates) is compiled once per batch
#   rather than once per file: a third of the time for a test suite.
#
# Both hide a missing #include: configure with -DVELMOR_QUICK_BUILD=OFF to compile every
# file of ours on its own, as a check.
option(VELMOR_QUICK_BUILD "Precompiled JUCE headers and unity batches for our code" ON)

# Precompiled headers: GCC takes a precompiled header only with the same
# position-independence it was built with, so there are two donors: one for the shared code
# and the libraries linked into the plug-ins (-fPIC, hidden symbols), one for programs
# (-fPIE). A file compiled with other options simply parses the headers as before.

set(velmor_pch_header <juce_audio_utils/juce_audio_utils.h>) # includes every module we use

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/velmor-pch/anchor.cpp CONTENT "\n")

add_library(velmor_pch_shared STATIC EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/velmor-pch/anchor.cpp)
set_target_properties(velmor_pch_shared PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Compiled as a program's files are, but a library: nothing needs linking.
add_library(velmor_pch_programs STATIC EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/velmor-pch/anchor.cpp)
target_compile_options(velmor_pch_programs PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})

foreach(donor velmor_pch_shared velmor_pch_programs)
    target_link_libraries(${donor} PRIVATE velmor_juce)
    target_precompile_headers(${donor} PRIVATE ${velmor_pch_header})
endforeach()

# Makes the JUCE-using sources of a target of ours reuse the matching precompiled header.
function(velmor_use_precompiled_juce target)
    if(NOT VELMOR_QUICK_BUILD)
        return()
    endif()

    get_target_property(type ${target} TYPE)

    if(type STREQUAL "EXECUTABLE")
        set(donor velmor_pch_programs)
    elseif(type MATCHES "^(MODULE|SHARED)_LIBRARY$")
        set(donor velmor_pch_shared)
    elseif(type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
        get_target_property(hidden ${target} CXX_VISIBILITY_PRESET)

        if(NOT hidden STREQUAL "hidden")
            return() # position independent with public symbols: neither donor fits
        endif()

        set(donor velmor_pch_shared)
    else()
        return()
    endif()

    target_precompile_headers(${target} REUSE_FROM ${donor})
    # A header that does not fit is slower, not wrong: a warning even under -Werror.
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
endfunction()
