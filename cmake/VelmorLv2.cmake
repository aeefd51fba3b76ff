# An LV2 binary of the bundle in VELMOR_LV2_BUNDLE_DIR (plugins/lv2, plugins/lv2-ui). Each
# binary carries its own copy of what it links; only the LV2 entry point is exported, so two
# binaries (or a JUCE host) in one process never see each other's symbols. LV2's headers are
# the same for every processor.
if(NOT TARGET PkgConfig::LV2)
    find_package(PkgConfig REQUIRED)

    if(CMAKE_CROSSCOMPILING)
        # The other processor's package list need not carry lv2-dev: its headers are this
        # machine's, in the system include folder.
        add_library(PkgConfig::LV2 INTERFACE IMPORTED GLOBAL)
    else()
        pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET GLOBAL lv2)
    endif()
endif()

function(velmor_lv2_binary target source output_name)
    add_library(${target} MODULE ${source})
    target_link_libraries(${target} PRIVATE PkgConfig::LV2 velmor_warnings)
    target_compile_definitions(${target} PRIVATE VELMOR_LV2_URI="${VELMOR_LV2_URI}")
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${output_name}
        LIBRARY_OUTPUT_DIRECTORY ${VELMOR_LV2_BUNDLE_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
