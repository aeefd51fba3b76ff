# The check every XML text from outside passes first (XmlCheck.h): expat, no framework. The
# shared code reads states and the settings file through it, the renderer its presets, so each
# project that builds either includes this file.
if(NOT TARGET velmor_xml_check)
    find_package(EXPAT REQUIRED)
    add_library(velmor_xml_check STATIC ${CMAKE_CURRENT_LIST_DIR}/XmlCheck.cpp)
    target_include_directories(velmor_xml_check PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(velmor_xml_check PRIVATE EXPAT::EXPAT velmor_warnings)
    set_target_properties(velmor_xml_check PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endif()
