# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD_DIR= -DPREFIX= -DEXPECTED=<files> -DPROGRAMS=<files> -DDESKTOP_ENTRY= -DMETAINFO=
#       -DMAN_DIR= -DVERSION= -DVALIDATE=<desktop-file-validate> -DAPPSTREAMCLI=<appstreamcli>
#       -DMAN=<man> -P CheckInstall.cmake
# Paths in EXPECTED, PROGRAMS, DESKTOP_ENTRY, METAINFO and MAN_DIR are relative to the prefix.
set(failures "")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

foreach(file IN LISTS EXPECTED PROGRAMS)
  if(NOT EXISTS "${PREFIX}/${file}")
    list(APPEND failures "missing: ${file}")
  endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
  if(EXISTS "${PREFIX}/${program}")
    execute_process(COMMAND test -x "${PREFIX}/${program}" RESULT_VARIABLE not_executable)
    if(NOT not_executable EQUAL 0)
      list(APPEND failures "not executable: ${program}")
    endif()
  endif()
endforeach()

# The installed tool runs from its new place.
if(PROGRAMS MATCHES "scratchwell-cli" AND EXISTS "${PREFIX}/bin/scratchwell-cli")
  file(MAKE_DIRECTORY "${PREFIX}-home")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${PREFIX}-home"
                          ASAN_OPTIONS=detect_leaks=0 "${PREFIX}/bin/scratchwell-cli" --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output MATCHES "scratchwell-cli ${VERSION}")
    list(APPEND failures "installed scratchwell-cli --version: ${result}: ${output}")
  endif()
endif()

# The installed program answers --version from its new place, with no display.
if(PROGRAMS MATCHES "scratchwell(;|$)" AND EXISTS "${PREFIX}/bin/scratchwell")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          --unset=QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0
                          "${PREFIX}/bin/scratchwell" --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "scratchwell ${VERSION}\n")
    list(APPEND failures "installed scratchwell --version: ${result}: ${output}")
  endif()
endif()

# Nothing lands outside the prefix's standard folders.
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^(bin|share|lib|lib64|libexec)/")
    list(APPEND failures "unexpected place: ${file}")
  endif()
endforeach()

# The entry is valid, names a program that is installed and an icon of the theme.
set(entry "${PREFIX}/${DESKTOP_ENTRY}")
if(EXISTS "${entry}")
  if(NOT VALIDATE)
    list(APPEND failures "desktop-file-validate is not installed")
  else()
    execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "error|warning")
      list(APPEND failures "desktop-file-validate: ${output}")
    endif()
  endif()
  file(STRINGS "${entry}" exec_line REGEX "^Exec=")
  file(STRINGS "${entry}" icon_line REGEX "^Icon=")
  string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec_line}")
  string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
  if(PROGRAMS MATCHES "scratchwell(;|$)" AND NOT EXISTS "${PREFIX}/bin/${exec}")
    list(APPEND failures "Exec names ${exec}, which is not installed in bin")
  endif()
  if(NOT EXISTS "${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg")
    list(APPEND failures "Icon names ${icon}, which is not in the hicolor theme")
  endif()
  # One id for the entry's name and its icon; the window's class names the entry on X11,
  # and Qt's class is the application name the program sets.
  get_filename_component(entry_base "${entry}" NAME)
  if(NOT "${icon}.desktop" STREQUAL "${entry_base}")
    list(APPEND failures "Icon ${icon} is not named after the entry ${entry_base}")
  endif()
  file(STRINGS "${entry}" wmclass_line REGEX "^StartupWMClass=")
  if(NOT wmclass_line STREQUAL "StartupWMClass=scratchwell")
    list(APPEND failures "the entry's ${wmclass_line} is not the program's window class scratchwell")
  endif()
endif()

# Software centres take the metainfo as it is; it names the installed menu entry.
set(metainfo "${PREFIX}/${METAINFO}")
if(EXISTS "${metainfo}")
  if(NOT APPSTREAMCLI)
    list(APPEND failures "appstreamcli is not installed")
  else()
    # The one pedantic hint taken: the id's last part is capitalised, as on Flathub
    # (org.scratchwell.Scratchwell); desktops and packages already know it by that name.
    set(accepted_hint "P: [^\n]*cid-contains-uppercase-letter[^\n]*\n?")
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "${accepted_hint}" "" output "${output}")
    if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EWIP]: ")
      list(APPEND failures "appstreamcli validate: ${output}")
    endif()
    # As a software centre reads the tree: the entry it launches, the icon.
    execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --pedantic "${PREFIX}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "${accepted_hint}" "" output "${output}")
    if(NOT result EQUAL 0 OR output MATCHES "[EWIP]: ")
      list(APPEND failures "appstreamcli validate-tree: ${output}")
    endif()
  endif()
  file(READ "${metainfo}" metainfo_text)
  get_filename_component(entry_name "${DESKTOP_ENTRY}" NAME)
  string(REGEX REPLACE "\\.desktop$" "" entry_id "${entry_name}")
  if(NOT metainfo_text MATCHES "<id>${entry_id}</id>"
     OR NOT metainfo_text MATCHES "<launchable type=\"desktop-id\">${entry_name}</launchable>")
    list(APPEND failures "the metainfo's id or launchable is not the menu entry ${entry_name}")
  endif()
  if(NOT metainfo_text MATCHES "<release version=\"${VERSION}\"")
    list(APPEND failures "the metainfo has no release ${VERSION}")
  endif()
endif()

# Both manual pages render without a warning from man or groff.
file(GLOB pages "${PREFIX}/${MAN_DIR}/*.1")
foreach(page IN LISTS pages)
  if(NOT MAN)
    list(APPEND failures "man is not installed")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=80
                          "${MAN}" --warnings -l "${page}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
  get_filename_component(name "${page}" NAME_WE)
  string(TOUPPER "${name}" title)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR NOT rendered MATCHES "^${title}\\(1\\)")
    list(APPEND failures "man -l ${page}: ${result}: ${warnings}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "install into ${PREFIX}:\n  ${text}")
endif()
list(LENGTH installed count)
message(STATUS "install into ${PREFIX}: ${count} files, all in place")
