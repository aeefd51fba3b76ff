# Helpers shared by the product's directories.

include(${CMAKE_CURRENT_LIST_DIR}/VelmorWarnings.cmake)
set(VELMOR_WARNING_OPTIONS $<TARGET_PROPERTY:velmor_warnings,INTERFACE_COMPILE_OPTIONS>)

# JUCE as the shared code target compiles it, for libraries of ours that use JUCE without
# compiling its modules again: the module headers as system headers (their warnings are not
# ours), the very definitions the modules are compiled with (so both sides see the same
# classes) and JUCE's recommended flags. Link it PRIVATE: the definitions are read from the
# shared code target, which links these libraries in turn.
# The plug-in's identity (JucePlugin_Name, JucePlugin_VersionString, its codes, ...) is left
# out: no JUCE header reads it, and our code reads velmor/Version.h. Only the switches JUCE's
# headers do read stay (which wrappers are built, ARA).
set(velmor_shared_code_definitions $<TARGET_GENEX_EVAL:Velmor,$<TARGET_PROPERTY:Velmor,COMPILE_DEFINITIONS>>)
add_library(velmor_juce_headers INTERFACE)
target_include_directories(velmor_juce_headers SYSTEM INTERFACE ${JUCE_MODULES_DIR})
target_compile_definitions(velmor_juce_headers INTERFACE
    "$<FILTER:${velmor_shared_code_definitions},EXCLUDE,^JucePlugin_>"
    "$<FILTER:${velmor_shared_code_definitions},INCLUDE,^JucePlugin_(Build_|Enable_ARA=)>")
target_link_libraries(velmor_juce_headers INTERFACE juce::juce_recommended_config_flags)

# A library of ours that uses JUCE. It is linked into the plug-ins (shared objects), so it is
# position independent with hidden symbols like the shared code target. JUCE's compiled
# modules live in the shared code target: a static library's users link them from there.
# OBJECT: the product's own layers (processor, editor), whose objects go into the shared code
# target itself (link the library to Velmor PRIVATE), where the plug-in formats' wrappers
# find the plug-in's entry points.
# Usage: velmor_add_juce_library(name [OBJECT] SOURCES a.cpp b.cpp)
function(velmor_add_juce_library name)
    cmake_parse_arguments(ARG "OBJECT" "" "SOURCES" ${ARGN})

    if(ARG_OBJECT)
        add_library(${name} OBJECT ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
        # For what links the library, not for compiling it (PRIVATE would hand it the shared
        # code target's compile settings, the plug-in's identity among them).
        target_link_libraries(${name} INTERFACE $<LINK_ONLY:Velmor>)
    endif()

    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        UNITY_BUILD ${VELMOR_QUICK_BUILD})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE velmor_juce_headers velmor_warnings)
    velmor_use_precompiled_juce(${name})
endfunction()

# Lets an ordinary executable use the shared code target the way the plug-in formats do.
function(velmor_link_shared_code target)
    target_link_libraries(${target} PRIVATE Velmor velmor_juce_headers velmor_warnings)
    velmor_use_precompiled_juce(${target})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VelmorCompileTime.cmake)
