# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# The libraries built by scripts/windows-deps.sh live under the prefixes
# listed in HARLUNE_WINDOWS_PREFIX (passed on the cmake command line or in
# the environment); CMake searches there and in the MinGW sysroot only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(harlune_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${harlune_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${harlune_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${harlune_mingw}-windres)

if(NOT HARLUNE_WINDOWS_PREFIX AND DEFINED ENV{HARLUNE_WINDOWS_PREFIX})
  set(HARLUNE_WINDOWS_PREFIX $ENV{HARLUNE_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${harlune_mingw} ${HARLUNE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLLs beside the programs: the C and C++ runtimes and winpthreads go in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib's static library, not the import library that would want its DLL.
set(ZLIB_USE_STATIC_LIBS ON)
# File offsets of 64 bits and math.h's M_ constants, as on Linux.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_USE_MATH_DEFINES")
