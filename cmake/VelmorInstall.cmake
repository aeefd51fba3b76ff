# Installation: `cmake --install build --prefix P` puts the application `velmor` and
# `velmor-render` in P/bin, the desktop entry and the icons under P/share, and the plug-in
# bundles in P/lib/lv2 and P/lib/vst3 - or, for a per-user install into ~/.local, in ~/.lv2
# and ~/.vst3, where hosts look for a user's plug-ins.

include(GNUInstallDirs)

set(VELMOR_APP_ID "audio.brimwold.velmor" CACHE STRING "Reverse-DNS id of the desktop entry and icon")

# The plug-in bundles as the build leaves them: folders named Velmor.lv2 and Velmor.vst3.
set(velmor_lv2_bundle ${VELMOR_LV2_BUNDLE_DIR})
get_target_property(velmor_vst3_bundle Velmor_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

install(PROGRAMS $<TARGET_FILE:Velmor_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velmor)

if(TARGET velmor-render)
    install(TARGETS velmor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

foreach(size 32 48 64 128 256 512)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/velmor-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${VELMOR_APP_ID}.png)
endforeach()

# The desktop entry names the installed program by its full path and the plug-in folders
# depend on the prefix, so both are settled when the install runs, not when it is configured.
install(CODE "
    set(VELMOR_APP_ID \"${VELMOR_APP_ID}\")
    set(VELMOR_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELMOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(VELMOR_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/processor/standalone/velmor.desktop.in\")
    set(VELMOR_LV2_BUNDLE \"${velmor_lv2_bundle}\")
    set(VELMOR_VST3_BUNDLE \"${velmor_vst3_bundle}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelmorInstallTime.cmake)
