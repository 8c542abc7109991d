# One INTERFACE target carries the warnings and definitions for every target of
# the project, so that no library can quietly build under looser rules.
add_library(yomiku_options INTERFACE)
add_library(yomiku::options ALIAS yomiku_options)

target_compile_options(yomiku_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 warns falsely on std::string's operator+ once it inlines it at -O2
# and above (GCC bug 105329), so an optimised build with -Werror failed.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(yomiku_options INTERFACE -Wno-restrict)
endif()
if(YOMIKU_WERROR)
  target_compile_options(yomiku_options INTERFACE -Werror)
endif()
# Bounds checks in the standard containers; cheap enough to keep everywhere.
target_compile_definitions(yomiku_options INTERFACE _GLIBCXX_ASSERTIONS
  # No byte string may become a QString except through the one Shift_JIS
  # conversion at the widget edge.
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  # The one version that --version, the About box and the package show.
  YOMIKU_VERSION="${PROJECT_VERSION}")

if(YOMIKU_SANITIZE)
  target_compile_options(yomiku_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(yomiku_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# yomiku-dict runs once per file from scripts and makefiles, and a start that
# loads and relocates the shared C++ runtime (libstdc++, libm, libgcc_s) took
# 0.5 ms more than one that does not: a third of a run on a short file. The
# tool links its own copy of the runtime; the window does not, as it shares
# libstdc++ with Qt. The sanitizers bring their own runtime and stay shared.
add_library(yomiku_static_runtime INTERFACE)
add_library(yomiku::static_runtime ALIAS yomiku_static_runtime)
if(YOMIKU_STATIC_RUNTIME AND NOT YOMIKU_SANITIZE)
  target_link_options(yomiku_static_runtime INTERFACE -static-libstdc++ -static-libgcc)
endif()
