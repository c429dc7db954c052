# The Debian package (make deb): CPack's DEB generator over the install rules above, so that
# whatever they install is in the package. Installed under /usr; the dependencies on shared
# libraries are those dpkg-shlibdeps finds in the installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR "KIVO")
set(CPACK_PACKAGE_CONTACT "KIVO maintainers <kivo@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text documents that display themselves, for terminals and DOS")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "KIVO is a full-screen text viewer whose executable carries its own document.\n"
       "configqz makes such executables from text files, for Linux terminals and, with the\n"
       "DOS viewer KIVO.EXE, for DOS; kivo itself views text files, and kivo-guide shows the\n"
       "KIVO guide.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Strips what install(TARGETS) installs (configqz); kivo, installed as a program, keeps the
# document behind its image.
set(CPACK_STRIP_FILES ON)
# The package is made from what the build made: cpack does not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
