# Helpers shared by the product's directories.

set(VELMOR_WARNING_OPTIONS $<TARGET_PROPERTY:velmor_warnings,INTERFACE_COMPILE_OPTIONS>)

# A library of ours that uses JUCE: it links the framework library (framework/). It is linked
# into the plug-ins (shared objects), so it is position independent with hidden symbols.
# OBJECT: the product's own layers (processor, editor), whose objects the top CMakeLists
# puts into the plug-in's shared code target, where the plug-in formats' wrappers find the
# plug-in's entry points.
# Usage: velmor_add_juce_library(name [OBJECT] SOURCES a.cpp b.cpp)
function(velmor_add_juce_library name)
    cmake_parse_arguments(ARG "OBJECT" "" "SOURCES" ${ARGN})

    if(ARG_OBJECT)
        add_library(${name} OBJECT ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()

    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        UNITY_BUILD ${VELMOR_QUICK_BUILD})
    velmor_include_folders(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC velmor_juce PRIVATE velmor_warnings)
    velmor_use_precompiled_juce(${name})
endfunction()

# Lets an ordinary executable use the shared code target the way the plug-in formats do.
function(velmor_link_shared_code target)
    target_link_libraries(${target} PRIVATE Velmor velmor_warnings)
    velmor_use_precompiled_juce(${target})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VelmorFramework.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VelmorCompileTime.cmake)
