# The Debian package for sites (-DVELMORA_PACKAGE=ON; scripts/package runs it):
# install rules for /usr, the service units, the menu entry, the metainfo and
# the manual pages, and CPack's DEB generator with dpkg-shlibdeps.
#
#   /usr/bin/velmora            the program (the Velmora target)
#   /usr/bin/velmora-client     the client instance (packaging/velmora-client)
#   /usr/bin/velmora-pbxsim     the exchange simulator (the pbxsim target)
#   /usr/share/velmora/         report templates, English interface texts,
#                               record layouts, the sample tariff set
#   /lib/systemd/system/        velmora.service, velmora-report.{service,timer}
#
# Only the targets the package holds are built: cpack installs without
# building "all" (scripts/package builds Velmora, pbxsim and velmora_package_files).

include(GNUInstallDirs)

find_program(VELMORA_HELP2MAN help2man REQUIRED)
find_program(VELMORA_GZIP gzip REQUIRED)

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VELMORA_MAINTAINER "Velmora maintainers <maintainers@users.noreply.c-seed-2bdb05f5.example>")
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_gen ${CMAKE_BINARY_DIR}/package-files)
set(_appid rs.velmora.Velmora)

# The release date of the metainfo: SOURCE_DATE_EPOCH when set (scripts/package
# sets the date of the last commit), else today.
string(TIMESTAMP VELMORA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${_pkg}/${_appid}.metainfo.xml ${_gen}/${_appid}.metainfo.xml @ONLY)
configure_file(${_pkg}/velmora.1 ${_gen}/velmora.1 @ONLY)
configure_file(${_pkg}/debian/changelog.in ${_gen}/changelog @ONLY)

# Compressed as Debian wants them: gzip -9 without name and time stamp.
set(_gz_outputs)
foreach(_name velmora.1 changelog)
  add_custom_command(OUTPUT ${_gen}/${_name}.gz
                     COMMAND ${VELMORA_GZIP} -9nkf ${_gen}/${_name}
                     DEPENDS ${_gen}/${_name} VERBATIM)
  list(APPEND _gz_outputs ${_gen}/${_name}.gz)
endforeach()
# velmora-pbxsim(1) from the simulator's own --help, read under its
# installed name.
add_custom_command(OUTPUT ${_gen}/velmora-pbxsim.1.gz
                   COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:pbxsim> ${_gen}/velmora-pbxsim
                   COMMAND ${VELMORA_HELP2MAN} --no-info --no-discard-stderr
                           --name "simulated telephone exchange for Velmora installers"
                           --version-string "velmora-pbxsim ${PROJECT_VERSION}"
                           --output ${_gen}/velmora-pbxsim.1 ${_gen}/velmora-pbxsim
                   COMMAND ${VELMORA_GZIP} -9nf ${_gen}/velmora-pbxsim.1
                   DEPENDS pbxsim VERBATIM)
add_custom_command(OUTPUT ${_gen}/velmora-client.1.gz
                   COMMAND ${CMAKE_COMMAND} -E create_symlink velmora.1.gz ${_gen}/velmora-client.1.gz VERBATIM)
add_custom_target(velmora_package_files ALL
                  DEPENDS ${_gz_outputs} ${_gen}/velmora-pbxsim.1.gz ${_gen}/velmora-client.1.gz)

# Programs under their installed names.
install(TARGETS Velmora pbxsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(RENAME \"\${_bin}/Velmora\" \"\${_bin}/velmora\")
  file(RENAME \"\${_bin}/pbxsim\" \"\${_bin}/velmora-pbxsim\")")
install(PROGRAMS ${_pkg}/velmora-client DESTINATION ${CMAKE_INSTALL_BINDIR})

# Shared data.
set(_share ${CMAKE_INSTALL_DATADIR}/velmora)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/reports/ DESTINATION ${_share}/reports FILES_MATCHING PATTERN "*.rpt")
install(FILES ${PROJECT_SOURCE_DIR}/data/language/english.ini DESTINATION ${_share}/language)
install(FILES ${PROJECT_SOURCE_DIR}/data/layouts/PANASONIC.ini DESTINATION ${_share}/layouts)
install(FILES ${PROJECT_SOURCE_DIR}/data/tariffs/sample-tariffs.csv DESTINATION ${_share}/tariffs)

# Desktop integration.
install(FILES ${_pkg}/${_appid}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_gen}/${_appid}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and documentation.
install(FILES ${_gen}/velmora.1.gz ${_gen}/velmora-client.1.gz ${_gen}/velmora-pbxsim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg}/debian/copyright ${_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# The service and the report timer, where Debian 12 keeps package units.
install(FILES ${_pkg}/velmora.service ${_pkg}/velmora-report.service ${_pkg}/velmora-report.timer
        DESTINATION /lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora maintainers")
set(CPACK_PACKAGE_CONTACT ${VELMORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call accounting for private telephone exchanges")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora reads the call records a private telephone exchange (PBX) prints,
over a serial line, a TCP connection or an IP-PBX manager interface,
prices the outgoing calls and books every call in an encrypted database or
on a PostgreSQL server.  Its windows serve hotels (room bills), call
offices (pay-phone cabins, shifts) and offices (reports per extension,
line, account and period).

The package holds the program, a headless service that reads the exchange
under its own system user, a monthly report timer and an exchange simulator
for installers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Absolute destinations (the units) go into the package, never onto this machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Libraries come from dpkg-shlibdeps; what it cannot see is named here:
# adduser for the service user, the font the reports print with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${_pkg}/debian/postinst ${_pkg}/debian/prerm ${_pkg}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
