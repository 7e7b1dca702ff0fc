# What kisscut installs and how it is packaged: the program, its manual page
# (compressed, as Debian keeps manual pages), the copyright and changelog
# files Debian expects, a Debian package (cpack -G DEB) and the source
# tarball (cpack --config CPackSourceConfig.cmake). The version is the
# project's, everywhere.
include(GNUInstallDirs)

install(TARGETS kisscut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page carries the version; it is installed compressed.
configure_file(${PROJECT_SOURCE_DIR}/kisscut.1.in ${PROJECT_BINARY_DIR}/kisscut.1 @ONLY)
find_program(KISSCUT_GZIP gzip)
if(KISSCUT_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/kisscut.1.gz
    COMMAND ${KISSCUT_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/kisscut.1 > ${PROJECT_BINARY_DIR}/kisscut.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/kisscut.1
    COMMENT "Compressing the manual page")
  add_custom_target(compressed_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/kisscut.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/kisscut.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${KISSCUT_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(compressed_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_BINARY_DIR}/kisscut.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME kisscut)
set(CPACK_PACKAGE_VENDOR "the kisscut developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut a painted sheet into KiSS cels and a KiSS palette")
# Lines of the long description stay below 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "kisscut turns a BMP or PNG sheet, on which every cel of a KiSS paper-doll\nset is painted inside a frame, and a cel name file listing the cels' names\ninto KiSS cel files, a KiSS palette and, when asked, a configuration that\nKiSS viewers open. Its messages are in Japanese or in English.")
set(CPACK_PACKAGE_CONTACT "the kisscut developers <kisscut@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME kisscut-${PROJECT_VERSION})
# Written into CPack's own configuration files and read back by CMake: each
# backslash of the regular expressions is doubled once more. What npm fetches
# at build time (the page's test tools) stays out.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/dist/" "/node_modules/")
include(CPack)
