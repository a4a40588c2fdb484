# The Debian package of the configured edition: `cmake --build build --target package` makes
# one .deb of what `cmake --install` lays out. Editions install side by side: every file carries
# the edition's program name, identifier or package name.

include(GNUInstallDirs)

# The identifier's package form: Debian names have no underscores and no capitals.
string(REPLACE "_" "-" _package "${ORVIK_PACKAGE_NAME_RESOLVED}")
string(TOLOWER "${_package}" ORVIK_DEB_PACKAGE)
set(ORVIK_PACKAGE_MAINTAINER "Orvik Ltd. <packages@${ORVIK_MAKER_DOMAIN}>" CACHE STRING
  "Maintainer named in the Debian package")

# The copyright file, the font's licence and a changelog belong to every Debian package, in a
# folder of the package's own.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${ORVIK_DEB_PACKAGE})
set(_staged ${PROJECT_BINARY_DIR}/packaging/debian)
string(TIMESTAMP ORVIK_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${_staged}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${_staged}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides.in ${_staged}/${ORVIK_DEB_PACKAGE} @ONLY)
find_program(ORVIK_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${_staged}/changelog.gz
  COMMAND ${ORVIK_GZIP} -9nc ${_staged}/changelog > ${_staged}/changelog.gz
  DEPENDS ${_staged}/changelog
  VERBATIM)
add_custom_target(orvik_package_docs ALL DEPENDS ${_staged}/changelog.gz)
install(FILES ${_staged}/copyright ${_staged}/changelog.gz DESTINATION ${_doc})
install(FILES ${PROJECT_SOURCE_DIR}/assets/vazirmatn-OFL.txt DESTINATION ${_doc})
install(FILES ${_staged}/${ORVIK_DEB_PACKAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVIK_DEB_PACKAGE})
set(CPACK_PACKAGE_VERSION ${ORVIK_BUILD_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvik Ltd.")
set(CPACK_PACKAGE_CONTACT "${ORVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ORVIK_DISPLAY_NAME} desktop shell, ${ORVIK_EDITION} edition")
# Lines of the long description stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "${ORVIK_PACKAGE_DESCRIPTION_RESOLVED}.
The shell shows the edition's panel page of the Orvik service in a window
of its own, keeps the user signed in across the suite's desktop programs
and carries the native tools of its edition.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs the shell starts where the user has them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "xdg-utils, speech-dispatcher, gnome-keyring, bubblewrap, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
