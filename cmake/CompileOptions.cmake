# One INTERFACE target carries the warnings and definitions for every target of
# the project, so that no library can quietly build under looser rules.
add_library(yomiku_options INTERFACE)
add_library(yomiku::options ALIAS yomiku_options)

target_compile_options(yomiku_options INTERFACE -Wall -Wextra -Wpedantic)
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
