# Installation: `cmake --install build --prefix P` puts the application `velmor` and
# `velmor-render` in P/bin, the desktop entry, the icons, the manual pages and the AppStream
# metainfo under P/share, and the plug-in bundles in P/lib/lv2 and P/lib/vst3 - or, for a
# per-user install into ~/.local, in ~/.lv2 and ~/.vst3, where hosts look for a user's
# plug-ins. tools/package.sh builds the Debian package from these same rules.

include(GNUInstallDirs)

set(VELMOR_APP_ID "audio.brimwold.velmor" CACHE STRING "Reverse-DNS id of the desktop entry and icon")

# The date of the release project() names (VELMOR_VERSION, cmake/VelmorVersion.cmake): it
# goes into the manual pages, the AppStream releases and the Debian changelog.
set(VELMOR_RELEASE_DATE "2026-12-16")
# Where the web site serves the README's pictures (docs/*.png, docs/figures/*.png) under
# their file names, for software centres.
set(VELMOR_SCREENSHOT_BASE_URL "${VELMOR_COMPANY_WEBSITE}/velmor/screenshots")

# The plug-in bundles as the build leaves them: folders named Velmor.lv2 and Velmor.vst3.
set(velmor_lv2_bundle ${VELMOR_LV2_BUNDLE_DIR})
get_target_property(velmor_vst3_bundle Velmor_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

install(PROGRAMS $<TARGET_FILE:Velmor_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velmor)

if(TARGET velmor-render)
    install(TARGETS velmor-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The icons assets/generators/app-icon draws: bitmaps for the sizes panels and menus ask for, and the
# scalable drawing for every other size.
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/velmor-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${VELMOR_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/velmor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${VELMOR_APP_ID}.svg)

# Manual pages and the software-centre entry, stamped with the release.
foreach(page velmor.1 velmor-render.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/audio.brimwold.velmor.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/packaging/${VELMOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VELMOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package's control and changelog (tools/package.sh); the changelog wants the
# date in RFC 2822 form.
execute_process(COMMAND date -u -R -d "${VELMOR_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VELMOR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(file control changelog)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${file}.in ${CMAKE_BINARY_DIR}/packaging/debian/${file} @ONLY)
endforeach()

# The desktop entry names the installed program by its full path and the plug-in folders
# depend on the prefix, so both are settled when the install runs, not when it is configured.
install(CODE "
    set(VELMOR_APP_ID \"${VELMOR_APP_ID}\")
    set(VELMOR_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELMOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(VELMOR_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/plugins/standalone/velmor.desktop.in\")
    set(VELMOR_LV2_BUNDLE \"${velmor_lv2_bundle}\")
    set(VELMOR_VST3_BUNDLE \"${velmor_vst3_bundle}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelmorInstallTime.cmake)
