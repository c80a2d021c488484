# Shared settings for this project's own targets; nothing here touches a parent project's targets.

set(EEB_CODELIST_DIR "${CMAKE_CURRENT_LIST_DIR}/../codelisten_typ3")
cmake_path(NORMAL_PATH EEB_CODELIST_DIR)
set(EEB_TESTDATA_DIR "${CMAKE_CURRENT_LIST_DIR}/../testdata")
cmake_path(NORMAL_PATH EEB_TESTDATA_DIR)

function(eeb_setup_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # Sources name their own folder's headers from the root ("cli/uCliArgs.h"); which of the core's headers a
  # front end may use is checked by the test front_ends_use_the_declared_interface.
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(EEB_SANITIZE OR EEB_BUILD_FUZZERS)
    target_compile_options(${target} PUBLIC -fsanitize=${EEB_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=${EEB_SANITIZERS})
  endif()
  if(EEB_BUILD_FUZZERS)
    # Coverage for libFuzzer to steer by; the fuzz targets themselves link -fsanitize=fuzzer.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# The program finds the court code list in codelisten_typ3 beside its executable,
# so every executable we build gets a copy of that folder next to it.
function(eeb_place_codelists target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${EEB_CODELIST_DIR}" "$<TARGET_FILE_DIR:${target}>/codelisten_typ3"
    VERBATIM)
endfunction()

# The MinGW runtime DLLs (full paths) that Qt's DLLs for Windows need beside them; our own programs
# carry their copy inside.
function(eeb_mingw_runtime_dlls out)
  set(found "")
  foreach(runtime libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    cmake_path(NORMAL_PATH path)
    list(APPEND found "${path}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
