# Cross-builds for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# The posix flavour of the compilers, for std::thread and std::mutex.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (GLIMT_MINGW_TRIPLET x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${GLIMT_MINGW_TRIPLET}-gcc-posix)
set (CMAKE_CXX_COMPILER ${GLIMT_MINGW_TRIPLET}-g++-posix)
set (CMAKE_RC_COMPILER  ${GLIMT_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW root (and whatever
# CMAKE_PREFIX_PATH adds); programs such as JUCE's juceaide run on the build
# machine and come from it.
list (APPEND CMAKE_FIND_ROOT_PATH /usr/${GLIMT_MINGW_TRIPLET})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program carries its C++ runtime and threads inside, so it needs only
# Windows' own DLLs.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static")
