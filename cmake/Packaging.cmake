# Installation layout and the Debian package (cpack -G DEB).
#
# The program keeps the suite's layout under /opt/hof-suite: BIN holds the
# program and its message catalogue, DAT the configuration, LOG the logs.
# The configuration file itself lives in /etc, where dpkg keeps a changed
# copy across upgrades; DAT/IDPARAM.INI links to it. The logs are variable
# data: LOG links to /var/opt/hof-suite/LOG, which postinst makes and a purge
# removes with what the program wrote there. The package does not list /opt
# itself (omit-shared-dirs.sh). The helper tools and a link to the program go
# on the PATH.

set(HOF_SUITE opt/hof-suite)
set(HOF_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(HOF_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${HOF_PACKAGE_DIR})

# The shipped message catalogue is written by the same tool that writes the
# demo's, so both hold the same texts.
add_custom_command(OUTPUT ${HOF_PACKAGE_DIR}/IDMSG.MDB
  COMMAND ${CMAKE_COMMAND} -E rm -f ${HOF_PACKAGE_DIR}/IDMSG.MDB
  COMMAND hof-menudb --catalogue ${HOF_PACKAGE_DIR}/IDMSG.MDB
  DEPENDS hof-menudb
  COMMENT "Writing the shipped message catalogue")

# Manual pages and the changelog go in compressed, as Debian expects.
set(HOF_MAN_PAGES HOF0318 hof-setting hof-identity hof-menudb hof-demodb)
set(HOF_COMPRESSED ${HOF_PACKAGE_DIR}/changelog.gz)
add_custom_command(OUTPUT ${HOF_PACKAGE_DIR}/changelog.gz
  COMMAND gzip -9n -c ${HOF_PACKAGING}/changelog > ${HOF_PACKAGE_DIR}/changelog.gz
  DEPENDS ${HOF_PACKAGING}/changelog)
foreach(page ${HOF_MAN_PAGES})
  add_custom_command(OUTPUT ${HOF_PACKAGE_DIR}/${page}.1.gz
    COMMAND gzip -9n -c ${HOF_PACKAGING}/man/${page}.1 > ${HOF_PACKAGE_DIR}/${page}.1.gz
    DEPENDS ${HOF_PACKAGING}/man/${page}.1)
  list(APPEND HOF_COMPRESSED ${HOF_PACKAGE_DIR}/${page}.1.gz)
endforeach()
add_custom_target(hof_package_files ALL DEPENDS ${HOF_PACKAGE_DIR}/IDMSG.MDB ${HOF_COMPRESSED})

file(CREATE_LINK /etc/hof-suite/IDPARAM.INI ${HOF_PACKAGE_DIR}/IDPARAM.INI SYMBOLIC)
file(CREATE_LINK /${HOF_SUITE}/BIN/HOF0318 ${HOF_PACKAGE_DIR}/HOF0318 SYMBOLIC)
file(CREATE_LINK /var/${HOF_SUITE}/LOG ${HOF_PACKAGE_DIR}/LOG SYMBOLIC)

install(TARGETS HOF0318 RUNTIME DESTINATION ${HOF_SUITE}/BIN)
install(FILES ${HOF_PACKAGE_DIR}/IDMSG.MDB DESTINATION ${HOF_SUITE}/BIN)
install(FILES ${HOF_PACKAGE_DIR}/IDPARAM.INI DESTINATION ${HOF_SUITE}/DAT)
install(FILES ${HOF_PACKAGE_DIR}/LOG DESTINATION ${HOF_SUITE})
install(FILES ${HOF_PACKAGING}/IDPARAM.INI DESTINATION etc/hof-suite)
install(TARGETS hof-setting hof-identity hof-menudb hof-demodb RUNTIME DESTINATION usr/bin)
install(FILES ${HOF_PACKAGE_DIR}/HOF0318 DESTINATION usr/bin)
install(FILES ${HOF_PACKAGING}/hof0318.desktop DESTINATION usr/share/applications)
foreach(size 48 64 128)
  install(FILES ${HOF_PACKAGING}/icons/hof0318-${size}.png
          DESTINATION usr/share/icons/hicolor/${size}x${size}/apps RENAME hof0318.png)
endforeach()
foreach(page ${HOF_MAN_PAGES})
  install(FILES ${HOF_PACKAGE_DIR}/${page}.1.gz DESTINATION usr/share/man/man1)
endforeach()
install(FILES ${HOF_PACKAGING}/copyright ${HOF_PACKAGE_DIR}/changelog.gz DESTINATION usr/share/doc/hof0318)
install(FILES ${HOF_PACKAGING}/lintian-overrides DESTINATION usr/share/lintian/overrides RENAME hof0318)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hof0318)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_CONTACT "HOF0318 developers <hof-suite@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily production, sales and inventory report of the chain's stores")
set(CPACK_PACKAGE_DESCRIPTION "HOF0318 (分店產銷存日報表(預製生產)) is the head-office report program for
dishes made centrally: the single-day store report, the per-store period
report, the gross-profit report and two material usage analyses, previewed,
printed, or saved as CSV and Excel workbooks, also in unattended batch runs.
It reads SQLite, PostgreSQL and ODBC chain databases.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load at run time and shlibdeps cannot see: the Qt SQL
# drivers, the libraries opened when a run needs them (the PostgreSQL client,
# libgsf, libxlsxwriter), the Chinese faces the reports are set in, Times New
# Roman's metrics, and Qt's own Traditional Chinese texts.
get_property(hof_late_packages GLOBAL PROPERTY HOF_LATE_PACKAGES)
set(hof_run_time_packages libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc ${hof_late_packages}
  fonts-arphic-ukai fonts-arphic-uming fonts-liberation2 fontconfig qt6-translations-l10n)
list(JOIN hof_run_time_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, tdsodbc, odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${HOF_PACKAGING}/conffiles ${HOF_PACKAGING}/postinst
                                       ${HOF_PACKAGING}/postrm)
set(CPACK_HOF_PACKAGING ${HOF_PACKAGING})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebPostBuild.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
