# The Windows edition: every program of the project gets its version resource, the icon (converted from
# our SVG, since Qt's SVG plugin is not built for Windows) and a manifest (UTF-8 as the process's code
# page, paths longer than 260 characters). The installed folder holds the programs, Qt's DLLs and
# plugins, the German Qt translation, the court list and the licences; the target windows_packages
# makes the setup program, the MSI and the portable zip from it.
enable_language(RC)
# Imported here too: the DLLs and plugins are installed from this folder.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

set(EEB_WINDOWS_DIR "${PROJECT_SOURCE_DIR}/app/windows")
set(EEB_WINDOWS_BINARY_DIR "${PROJECT_BINARY_DIR}/windows")
set(EEB_WINDOW_PROGRAM tandor_eeb)
set(EEB_COPYRIGHT "Copyright (c) 2026 Tandor")

# Every executable outside tests/, bench/ and fuzz/ is a program the user gets.
function(eeb_collect_programs dir out)
  set(found ${${out}})
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(RELATIVE_PATH subdir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
    if(NOT relative MATCHES "^(tests|bench|fuzz)(/|$)")
      eeb_collect_programs("${subdir}" found)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The icon in the sizes Windows shows, from the SVG the Linux desktop uses.
find_program(EEB_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(EEB_ICOTOOL icotool REQUIRED)
set(EEB_ICON_SVG "${PROJECT_SOURCE_DIR}/app/desktop/tandor_eeb.svg")
set(EEB_ICON "${EEB_WINDOWS_BINARY_DIR}/tandor_eeb.ico")
set(icon_commands "")
set(small_icons "")
foreach(size 16 20 24 32 40 48 64)
  list(APPEND icon_commands COMMAND "${EEB_RSVG_CONVERT}" -w ${size} -h ${size} -o icon-${size}.png "${EEB_ICON_SVG}")
  list(APPEND small_icons icon-${size}.png)
endforeach()
add_custom_command(OUTPUT "${EEB_ICON}"
  ${icon_commands}
  COMMAND "${EEB_RSVG_CONVERT}" -w 256 -h 256 -o icon-256.png "${EEB_ICON_SVG}"
  # The largest picture stays PNG inside the icon, as Windows Vista and later read it.
  COMMAND "${EEB_ICOTOOL}" -c -o "${EEB_ICON}" ${small_icons} --raw=icon-256.png
  DEPENDS "${EEB_ICON_SVG}"
  WORKING_DIRECTORY "${EEB_WINDOWS_BINARY_DIR}"
  COMMENT "Converting the program's icon to tandor_eeb.ico"
  VERBATIM)
file(MAKE_DIRECTORY "${EEB_WINDOWS_BINARY_DIR}")
add_custom_target(eeb_windows_icon DEPENDS "${EEB_ICON}")

function(eeb_windows_program target)
  set(EEB_PROGRAM ${target})
  if(target STREQUAL EEB_WINDOW_PROGRAM)
    set(EEB_PROGRAM_DESCRIPTION "Tandor eEB – elektronisches Empfangsbekenntnis beantworten")
    # A window of its own, no console beside it.
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  else()
    set(EEB_PROGRAM_DESCRIPTION "Tandor eEB – ${target}")
  endif()
  set(EEB_MANIFEST "${EEB_WINDOWS_BINARY_DIR}/${target}.manifest")
  set(rc "${EEB_WINDOWS_BINARY_DIR}/${target}.rc")
  configure_file("${EEB_WINDOWS_DIR}/tandor_eeb.manifest.in" "${EEB_MANIFEST}" @ONLY)
  configure_file("${EEB_WINDOWS_DIR}/program.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                              "${EEB_ICON};${EEB_MANIFEST}")
  add_dependencies(${target} eeb_windows_icon)
endfunction()

set(EEB_PROGRAMS "")
eeb_collect_programs("${PROJECT_SOURCE_DIR}" EEB_PROGRAMS)
foreach(program IN LISTS EEB_PROGRAMS)
  eeb_windows_program(${program})
endforeach()
message(STATUS "Programs of the Windows edition: ${EEB_PROGRAMS}")

# The installed folder, flat as Windows programs are: everything beside the programs.
install(TARGETS ${EEB_PROGRAMS} RUNTIME DESTINATION .)
# Where the list comes from is told in the licences.
install(DIRECTORY "${EEB_CODELIST_DIR}/" DESTINATION codelisten_typ3 PATTERN README.md EXCLUDE)
install(FILES "${EEB_WINDOWS_DIR}/qt.conf" DESTINATION .)
foreach(module Core Gui Widgets)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
if(TARGET Qt6::QWindowsVistaStylePlugin)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
endif()
eeb_mingw_runtime_dlls(runtime_dlls)
install(FILES ${runtime_dlls} DESTINATION .)
# Debian's German translation of Qt's own texts (buttons of the dialogs) works on Windows as it is.
set(EEB_QT_TRANSLATION /usr/share/qt6/translations/qtbase_de.qm CACHE FILEPATH "qtbase_de.qm of qt6-translations-l10n")
install(FILES "${EEB_QT_TRANSLATION}" DESTINATION translations)
# The guide as HTML beside the window, which opens it from there (made in app/).
install(FILES "${PROJECT_BINARY_DIR}/app/anleitung.html" DESTINATION .)
# The licences of everything the programs carry or ship beside them.
install(FILES "${EEB_WINDOWS_DIR}/LIZENZEN.txt" DESTINATION licences)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION licences RENAME tandor-eeb-LICENSE.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licences RENAME Qt-LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licences RENAME GPL-3.txt)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licences RENAME Qt-copyright.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION licences RENAME MinGW-GCC-runtime-copyright.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION licences RENAME MinGW-w64-copyright.txt)
install(FILES /usr/share/doc/libxml2/copyright DESTINATION licences RENAME libxml2-copyright.txt)
install(FILES /usr/share/doc/libpugixml1v5/copyright DESTINATION licences RENAME pugixml-copyright.txt)
install(FILES /usr/share/doc/libsqlite3-0/copyright DESTINATION licences RENAME SQLite-copyright.txt)
install(FILES /usr/share/doc/libzip4/copyright DESTINATION licences RENAME libzip-copyright.txt)
install(FILES /usr/share/doc/zlib1g/copyright DESTINATION licences RENAME zlib-copyright.txt)
install(FILES /usr/share/doc/libpq5/copyright DESTINATION licences RENAME libpq-copyright.txt)
install(FILES /usr/share/doc/libssl3/copyright DESTINATION licences RENAME OpenSSL-copyright.txt)
install(FILES "${PROJECT_SOURCE_DIR}/xjustiz-schema/README.md" DESTINATION licences RENAME XJustiz-Schema.txt)
install(FILES "${EEB_CODELIST_DIR}/README.md" DESTINATION licences RENAME XJustiz-Gerichtsliste.txt)

# The setup program and the zip, both from the installed folder.
find_program(EEB_MAKENSIS makensis REQUIRED)
find_program(EEB_ZIP zip REQUIRED)
find_program(EEB_WIXL wixl REQUIRED)  # the MSI; make-msi.sh calls it
set(EEB_WINDOWS_STAGE "${EEB_WINDOWS_BINARY_DIR}/stage")
# The setup program's licence page: a German summary above the MIT text, UTF-8 with its byte order mark,
# as NSIS reads it.
set(EEB_LICENCE_PAGE "${EEB_WINDOWS_BINARY_DIR}/licence-page.txt")
file(READ "${EEB_WINDOWS_DIR}/licence-summary.txt" licence_summary)
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence_text)
string(ASCII 239 187 191 utf8_bom)
file(CONFIGURE OUTPUT "${EEB_LICENCE_PAGE}" CONTENT "${utf8_bom}${licence_summary}${licence_text}" @ONLY)
# Signs in place with the certificate the environment names, else sets the PE checksum only.
set(EEB_SIGN "${EEB_WINDOWS_DIR}/sign.sh")
set(EEB_SETUP "${PROJECT_BINARY_DIR}/tandor-eeb-${PROJECT_VERSION}-setup.exe")
set(EEB_ZIP_FILE "${PROJECT_BINARY_DIR}/tandor-eeb-${PROJECT_VERSION}-windows-x64.zip")
set(EEB_MSI "${PROJECT_BINARY_DIR}/tandor-eeb-${PROJECT_VERSION}-x64.msi")
add_custom_target(windows_packages
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${EEB_WINDOWS_STAGE}" "${EEB_SETUP}" "${EEB_MSI}" "${EEB_ZIP_FILE}"
  COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${EEB_WINDOWS_STAGE}/Tandor eEB" --strip
  # The DLLs come with their symbols; the programs are stripped by the install itself.
  COMMAND sh -c "find \"$1\" -name '*.dll' -exec \"$2\" --strip-unneeded {} +" sh "${EEB_WINDOWS_STAGE}" "${CMAKE_STRIP}"
  # Our programs signed (when a certificate is given), after stripping, which would break a signature.
  COMMAND sh -c "bash \"$1\" \"$2\" \"$3\"/*.exe" sh "${EEB_SIGN}" "${EEB_WEBSITE_URL}" "${EEB_WINDOWS_STAGE}/Tandor eEB"
  COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${EEB_WINDOWS_STAGE}/Tandor eEB" "-DOUTPUT=${EEB_WINDOWS_STAGE}/uninstall-files.nsh"
          -P "${PROJECT_SOURCE_DIR}/cmake/NsisFileList.cmake"
  COMMAND "${EEB_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${PROJECT_VERSION}" "-DCOPYRIGHT=${EEB_COPYRIGHT}"
          "-DWEBSITE=${EEB_WEBSITE_URL}" "-DLICENCE=${EEB_LICENCE_PAGE}"
          "-DSTAGE=${EEB_WINDOWS_STAGE}/Tandor eEB"
          "-DFILELIST=${EEB_WINDOWS_STAGE}/uninstall-files.nsh" "-DOUTFILE=${EEB_SETUP}" "-DICON=${EEB_ICON}"
          "-DSIGN=bash \"${EEB_SIGN}\" \"${EEB_WEBSITE_URL}\""
          "${EEB_WINDOWS_DIR}/tandor_eeb.nsi"
  COMMAND bash "${EEB_WINDOWS_DIR}/make-msi.sh" "${EEB_WINDOWS_STAGE}/Tandor eEB" ${PROJECT_VERSION} "${EEB_ICON}"
          "${EEB_WEBSITE_URL}" "${EEB_MSI}"
  COMMAND bash "${EEB_SIGN}" "${EEB_WEBSITE_URL}" "${EEB_MSI}"
  COMMAND sh -c "cd \"$1\" && \"$2\" -q -r -X \"$3\" \"Tandor eEB\"" sh "${EEB_WINDOWS_STAGE}" "${EEB_ZIP}" "${EEB_ZIP_FILE}"
  DEPENDS ${EEB_PROGRAMS} tandor_eeb_guide "${EEB_WINDOWS_DIR}/tandor_eeb.nsi" "${EEB_WINDOWS_DIR}/tandor_eeb.wxs"
  COMMENT "Making tandor-eeb-${PROJECT_VERSION}-setup.exe, tandor-eeb-${PROJECT_VERSION}-x64.msi and the portable zip"
  VERBATIM)
