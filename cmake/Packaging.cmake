# `cpack -G DEB` in the build folder makes yomiku_<version>_<arch>.deb from
# every install() rule of the project: a program added later (with its own
# install rule) lands in the package by itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yomiku)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "yomiku developers <yomiku@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the dictionary file of Migemo")
# Lines of the extended description, each under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "yomiku edits migemo-dict, the dictionary of Migemo, the incremental search"
       "tool for Japanese text. It loads a dictionary in Shift_JIS, EUC-JP or JIS,"
       "sorts and cleans it, shows the readings a page at a time, lets you add,"
       "correct and delete readings and words, and saves back in the file's own"
       "code and line breaks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's dialogs speak Japanese only with Qt's translations installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Without a Japanese face the lists show empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
