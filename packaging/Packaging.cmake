# The Debian package, made by CPack from what `cmake --install` installs:
#   cmake --build build --target package       (or ./run.sh --package)
# writes build/glimt_<version>_<arch>.deb. Besides the programs, menu entries and
# icon it carries manual pages and AppStream metadata (installed by any install)
# and Debian's copyright file and lintian overrides (in the package only).

# The summary and description, and the metainfo in English (Metainfo.cmake),
# which the build translates into every language of po/LINGUAS.
include (${CMAKE_CURRENT_LIST_DIR}/Metainfo.cmake)
include (${CMAKE_CURRENT_LIST_DIR}/Translated.cmake)

# The English one under the same name, which tells msgfmt the file is metainfo.
set (glimt_metainfo ${PROJECT_BINARY_DIR}/packaging/${GLIMT_APPSTREAM_ID}.metainfo.xml)
configure_file (${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in
                ${PROJECT_BINARY_DIR}/packaging/english/${GLIMT_APPSTREAM_ID}.metainfo.xml @ONLY)
glimt_translated (xml ${PROJECT_BINARY_DIR}/packaging/english/${GLIMT_APPSTREAM_ID}.metainfo.xml ${glimt_metainfo})
add_custom_target (glimt_metainfo ALL DEPENDS ${glimt_metainfo})
install (FILES ${glimt_metainfo}
         DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# One manual page for the three programs, compressed reproducibly (no name or
# time stamp in the gzip header); the other two names are links to it.
configure_file (${CMAKE_CURRENT_LIST_DIR}/Glimt.1 ${PROJECT_BINARY_DIR}/packaging/Glimt_7to10.1 @ONLY)
set (glimt_manual_pages ${PROJECT_BINARY_DIR}/packaging/Glimt_7to10.1.gz
                        ${PROJECT_BINARY_DIR}/packaging/Glimt_7to7.1.gz
                        ${PROJECT_BINARY_DIR}/packaging/Glimt_7to1.1.gz)
add_custom_command (OUTPUT ${glimt_manual_pages}
    COMMAND gzip -9 -n -f -k Glimt_7to10.1
    COMMAND ${CMAKE_COMMAND} -E create_symlink Glimt_7to10.1.gz Glimt_7to7.1.gz
    COMMAND ${CMAKE_COMMAND} -E create_symlink Glimt_7to10.1.gz Glimt_7to1.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/Glimt_7to10.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging
    VERBATIM)
add_custom_target (glimt_manual_pages ALL DEPENDS ${glimt_manual_pages})
install (FILES ${glimt_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog, compressed the same way.
add_custom_command (OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > changelog.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
add_custom_target (glimt_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

# Debian's own files: left out of a plain `cmake --install`, which may install
# anywhere, and put in the package.
install (FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
         DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glimt
         COMPONENT debian EXCLUDE_FROM_ALL)
install (FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
         DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
         RENAME glimt
         COMPONENT debian EXCLUDE_FROM_ALL)

set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME glimt)
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)

# Both components in one package.
set (CPACK_DEB_COMPONENT_INSTALL ON)
set (CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set (CPACK_COMPONENTS_ALL Unspecified debian)

set (CPACK_DEBIAN_PACKAGE_NAME glimt)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION education)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Glimt developers")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GLIMT_SUMMARY}")
# (Given as text: CPack would escape a description file's apostrophes for XML.)
file (READ ${GLIMT_DESCRIPTION_FILE} CPACK_DEBIAN_PACKAGE_DESCRIPTION)

# The libraries the programs are linked with come from dpkg-shlibdeps. JUCE
# opens these at run time with dlopen(), which no tool sees: Xext always, and
# Xcursor, Xinerama and Xrandr for the mouse pointer and the screens' layout.
# JUCE finds its fonts by reading fontconfig's configuration file itself, and
# a window without a font shows no text. Its default typeface is the first of
# Verdana, Bitstream Vera Sans, Luxi Sans, Liberation Sans and DejaVu Sans that
# is installed: the design is drawn in Liberation Sans ("Train some more" keeps
# to one line in wider faces too, its glyphs narrowed).
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_DEPENDS
     "libxext6, libxcursor1, libxinerama1, libxrandr2, fontconfig-config, fonts-liberation2")

# Directories 0755 and files 0644 (programs 0755) whatever the umask.
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include (${CMAKE_CURRENT_LIST_DIR}/Reproducible.cmake)
include (CPack)
