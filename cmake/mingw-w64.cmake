# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, as
# the Qt for MinGW was built with). The Qt prefix comes from PROMBIN_QT_MINGW.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Package search is limited to the target's roots: the Qt prefix must be one of them.
if(NOT PROMBIN_QT_MINGW AND DEFINED ENV{PROMBIN_QT_MINGW})
  set(PROMBIN_QT_MINGW "$ENV{PROMBIN_QT_MINGW}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(PROMBIN_QT_MINGW)
  list(APPEND CMAKE_FIND_ROOT_PATH "${PROMBIN_QT_MINGW}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PROMBIN_QT_MINGW)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, uic and rcc run here: Debian's, of the same Qt version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
