# Helpers shared by the product's directories.

set(VELMOR_STRICT_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Werror)

# Adds product sources to the shared code target with warnings treated as errors.
# Extra compile options for just these files may follow OPTIONS.
function(velmor_add_sources)
    cmake_parse_arguments(ARG "" "" "SOURCES;OPTIONS" ${ARGN})
    target_sources(Velmor PRIVATE ${ARG_SOURCES})
    set_source_files_properties(${ARG_SOURCES}
        TARGET_DIRECTORY Velmor
        PROPERTIES COMPILE_OPTIONS "${VELMOR_STRICT_WARNINGS};${ARG_OPTIONS}")
endfunction()

# Lets an ordinary executable use the shared code target the way the plug-in formats do.
function(velmor_link_shared_code target)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Velmor,COMPILE_DEFINITIONS>)
    target_include_directories(${target} SYSTEM PRIVATE /usr/share/juce/modules)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Velmor,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Velmor)
    target_compile_options(${target} PRIVATE ${VELMOR_STRICT_WARNINGS})
endfunction()
