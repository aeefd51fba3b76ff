# Runs inside `cmake --install`, where CMAKE_INSTALL_PREFIX is the prefix being installed to.
# Expects VELMOR_APP_ID, VELMOR_BINDIR, VELMOR_DATADIR, VELMOR_DESKTOP_TEMPLATE,
# VELMOR_LV2_BUNDLE and VELMOR_VST3_BUNDLE (set by VelmorInstall.cmake).

# Plug-ins: under the prefix, except for a per-user install into ~/.local, whose lib folders
# no host searches.
set(lv2_dir "${CMAKE_INSTALL_PREFIX}/lib/lv2")
set(vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")

if(NOT "$ENV{HOME}" STREQUAL "" AND "$ENV{DESTDIR}" STREQUAL "")
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" REALPATH)
    get_filename_component(user_prefix "$ENV{HOME}/.local" REALPATH)

    if(prefix STREQUAL user_prefix)
        set(lv2_dir "$ENV{HOME}/.lv2")
        set(vst3_dir "$ENV{HOME}/.vst3")
    endif()
endif()

file(INSTALL DESTINATION "${lv2_dir}" TYPE DIRECTORY FILES "${VELMOR_LV2_BUNDLE}")
file(INSTALL DESTINATION "${vst3_dir}" TYPE DIRECTORY FILES "${VELMOR_VST3_BUNDLE}")

# Desktop entry: Exec names the installed program, quoted as desktop entries require when the
# path holds anything beyond plain path characters.
set(exec "${CMAKE_INSTALL_PREFIX}/${VELMOR_BINDIR}/velmor")

if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
    # The value is also a desktop-entry string, whose own escape doubles each backslash.
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" exec "${exec}")
endif()

# Written straight to its place (honouring DESTDIR) and recorded in the install manifest.
set(VELMOR_EXEC "${exec}")
set(desktop_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VELMOR_DATADIR}/applications/${VELMOR_APP_ID}.desktop")
message(STATUS "Installing: ${desktop_entry}")
configure_file("${VELMOR_DESKTOP_TEMPLATE}" "${desktop_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop_entry}")
