# Cross build for 64-bit Windows with Debian's MinGW-w64 (GCC, posix threads).
# EEB_WINDOWS_PREFIXES: folders that hold the dependencies built for Windows (pugixml, libxml2, googletest,
# Qt); found there and in the MinGW root, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EEB_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EEB_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EEB_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${EEB_MINGW_TRIPLET}-windres)

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EEB_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${EEB_MINGW_TRIPLET} ${EEB_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The dependencies' own CMake packages know how they were built (libxml2's says it is static).
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

# Our programs carry the MinGW runtime inside, so they run with no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
