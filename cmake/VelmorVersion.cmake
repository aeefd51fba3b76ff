# The product's name, maker, version, update-feed key and LV2 URI. The code reads the first ones: one header,
# velmor/Version.h, written from the top-level project() line into the build folder. Code
# gets it by linking the interface target velmor_version; CMake code reads VELMOR_VERSION.

set(VELMOR_PRODUCT_NAME "Velmor")
set(VELMOR_COMPANY_NAME "Brimwold")
set(VELMOR_COMPANY_WEBSITE "https://brimwold.audio")
set(VELMOR_COMPANY_EMAIL "support@brimwold.audio")
# The LV2 plug-in's URI: its binaries, its Turtle and every test and tool that looks it up
# get it from here (as the compile definition VELMOR_LV2_URI or an argument).
set(VELMOR_LV2_URI "https://brimwold.audio/plugins/velmor" CACHE STRING "Absolute URI of the LV2 plug-in")
set(VELMOR_UPDATE_PRODUCT_KEY "velmor" CACHE STRING "This product's key in the update feed")

if(PROJECT_NAME STREQUAL "Velmor")
    set(VELMOR_VERSION ${PROJECT_VERSION})
else()
    # A project of its own (the fuzzers, the framework-free build) takes the version from the
    # top-level project() line.
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt velmor_project_line REGEX "^project\\(Velmor VERSION")
    string(REGEX MATCH "[0-9.]+" VELMOR_VERSION "${velmor_project_line}")
endif()

if(NOT VELMOR_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "the project version must be MAJOR.MINOR.PATCH, not '${VELMOR_VERSION}'")
endif()
set(VELMOR_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VELMOR_VERSION_MINOR ${CMAKE_MATCH_2})
set(VELMOR_VERSION_PATCH ${CMAKE_MATCH_3})

configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/velmor/Version.h @ONLY)

add_library(velmor_version INTERFACE)
target_include_directories(velmor_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
