# Installation and the Debian package (scripts/package.sh runs CPack). Only
# the shipped targets are named here: the three tools and the module.

# The package installs under /usr (Debian's layout, multiarch library folder);
# an explicit CMAKE_INSTALL_PREFIX still wins.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)
# Installing (and CPack) builds nothing: scripts/package.sh builds the shipped
# targets first, so a package never waits for the tests to compile.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ORBEX_PACKAGE_NAME orbex-neogrid)
set(ORBEX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/orbex)
set(ORBEX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${ORBEX_PACKAGE_NAME})
set(ORBEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${ORBEX_PACKAGE_NAME})
set(ORBEX_TOOLS neogrid-export orbex-erp orbex-host)

foreach(tool IN LISTS ORBEX_TOOLS)
  target_compile_definitions(${tool} PRIVATE ORBEX_VERSION="${PROJECT_VERSION}")
endforeach()
# An installed orbex-host loads the installed module by default.
target_compile_definitions(orbex-host PRIVATE
  ORBEX_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}"
  ORBEX_INSTALLED_MODULE="${CMAKE_INSTALL_PREFIX}/${ORBEX_MODULE_DIR}/libneogrid.so")

install(TARGETS ${ORBEX_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A plug-in loaded by path, not a library to link: a folder of its own, no
# SONAME, no development files.
install(TARGETS orbex_neogrid LIBRARY DESTINATION ${ORBEX_MODULE_DIR} NAMELINK_SKIP)

# The scripts an ERP's DBA runs: the module's tables, sequences and helper
# functions, for Oracle as they stand and for PostgreSQL with the column
# types the module creates them with.
file(GLOB oracle_sql CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schema/oracle/*.sql)
install(FILES ${oracle_sql} DESTINATION ${ORBEX_DATA_DIR}/sql/oracle)
set(pg_tables_in ${PROJECT_SOURCE_DIR}/schema/sql/module_tables.sql)
set(pg_sequences_in ${PROJECT_SOURCE_DIR}/schema/sql/postgresql_sequences.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pg_tables_in} ${pg_sequences_in})
file(READ ${pg_tables_in} pg_tables)
file(READ ${pg_sequences_in} pg_sequences)
foreach(pair "id=numeric" "number=numeric" "text=varchar" "date=date" "datetime=timestamp" "clob=text")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 placeholder)
  list(GET pair 1 type)
  string(REPLACE "\${${placeholder}}" "${type}" pg_tables "${pg_tables}")
endforeach()
string(REGEX REPLACE "^--[^\n]*\n--[^\n]*\n" "" pg_tables "${pg_tables}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/postgresql/module_tables.sql
  "-- The module's tables and key sequences on the ERP's PostgreSQL database.\n"
  "-- Run once by a DBA as the owner of schema orbex_ven.\n${pg_tables}\n${pg_sequences}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/postgresql/module_tables.sql
  DESTINATION ${ORBEX_DATA_DIR}/sql/postgresql)
install(FILES ${PROJECT_SOURCE_DIR}/data/sql/postgresql_compat.sql
  DESTINATION ${ORBEX_DATA_DIR}/sql/postgresql RENAME compat_functions.sql)

# Man pages, one roff source each, compressed as Debian ships them.
set(man_sources neogrid-export.1 orbex-erp.1 orbex-host.1 orbex.conf.5)
set(man_outputs "")
foreach(page IN LISTS man_sources)
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/man/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page} VERBATIM)
  list(APPEND man_outputs ${out})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(orbex_manpages ALL DEPENDS ${man_outputs})

# Documentation: the READMEs, the Debian changelog and copyright.
install(FILES README.md DESTINATION ${ORBEX_DOC_DIR})
foreach(folder data export framework console host session schema tools/orbex-host)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/README.md)
    install(FILES ${folder}/README.md DESTINATION ${ORBEX_DOC_DIR}/${folder})
  endif()
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(orbex_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} packaging/copyright DESTINATION ${ORBEX_DOC_DIR})

# The scheduled run: a one-shot service and its nightly timer, both disabled
# until the administrator enables the timer. Its settings live in /etc/orbex.
install(FILES packaging/neogrid-export.service packaging/neogrid-export.timer
  DESTINATION /lib/systemd/system)
install(FILES packaging/neogrid-export.default
  DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/orbex RENAME neogrid-export)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORBEX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NeoGrid / Mtrix v11 sell-out export module for the Orbex ERP")
set(ORBEX_PACKAGE_MAINTAINER "Orbex ERP packaging <packaging@orbex.invalid>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORBEX_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and formats the paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Exports a distributor's sell-out data (products, sites, stock, sales, points
of sale, sales force) for a period to the files of the NeoGrid (';'-delimited)
and Mtrix v11 (fixed-width) collection services, one folder per integration,
and records every run in the ERP database.

Ships neogrid-export (the unattended run, with a nightly systemd timer that
is disabled until enabled), orbex-erp (creates an ERP database, empty or with
demo data), orbex-host (the host stand-in that loads the module), the module
libneogrid.so and the SQL scripts a DBA runs on Oracle or PostgreSQL.")
# What the binaries link (dpkg-shlibdeps), and the Qt plug-ins they load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
