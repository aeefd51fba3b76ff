# The framework's settings, written once: the product's framework library (framework/), the
# one with plug-in hosting that velmor-host adds to it, and the fuzzers' instrumented one
# (tests/fuzz). JUCE's modules are compiled into a static library of ours; what links it gets
# the modules' headers (as system headers: their warnings are not ours) and the very
# definitions the modules were compiled with, so both sides see the same classes.
set(VELMOR_JUCE_SETTINGS
    JUCE_WEB_BROWSER=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    # The framework's headers ask whether the plug-in is an ARA one; the plug-in's shared
    # code target says the same (no), so its users share the precompiled headers.
    JucePlugin_Enable_ARA=0)

# Usage: velmor_add_framework(name MODULES juce::a juce::b [DEFINITIONS X=1 ...])
function(velmor_add_framework name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ARG_MODULES} juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC ${VELMOR_JUCE_SETTINGS} ${ARG_DEFINITIONS})
    # The modules' own usage (their include folders, JUCE_MODULE_AVAILABLE_..., the global
    # settings flag) passed on to what links the compiled library.
    target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    # Linked into the plug-ins (shared objects): position independent, symbols hidden.
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    velmor_compile_framework_sources_here()
    velmor_name_framework_sources_here()
endfunction()

# JUCE's module sources, as the folder calling this compiles them. They set options up
# before including their headers: compiled alone, without the precompiled header or unity
# batches, and without our warnings (theirs are not ours to fix).
function(velmor_compile_framework_sources_here)
    file(GLOB module_sources ${JUCE_MODULES_DIR}/juce_*/juce_*.cpp)
    set_source_files_properties(${module_sources} PROPERTIES
        COMPILE_OPTIONS -w
        SKIP_PRECOMPILE_HEADERS ON
        SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Two things the modules' sources read from a plug-in's identity, given to the modules the
# calling folder compiles for a framework library: the JACK client's name and the name
# assistive technology reads for the application. (The format wrappers get the whole
# identity from the plug-in's shared code target.)
function(velmor_name_framework_sources_here)
    file(GLOB module_sources ${JUCE_MODULES_DIR}/juce_*/juce_*.cpp)
    list(FILTER module_sources EXCLUDE REGEX "/juce_audio_plugin_client/")
    set_property(SOURCE ${module_sources} APPEND PROPERTY COMPILE_DEFINITIONS
        "JucePlugin_Name=\"${VELMOR_PRODUCT_NAME}\"" JucePlugin_Build_Standalone=1)
endfunction()
