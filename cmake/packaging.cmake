# Installation and the Debian packages (scripts/package.sh runs CPack). Only
# the shipped targets are named here: the three tools and the module. Two
# packages: orbex-neogrid, the headless part a server runs (neogrid-export,
# orbex-erp, the SQL scripts, the scheduled run), and orbex-neogrid-console,
# the module with its console and orbex-host, which alone need the GUI stack.

# CMake's default prefix, /usr/local, or whatever --prefix gives at install
# time: every destination is relative to it. The packages are configured with
# /usr (scripts/package.sh), where the configuration file and the systemd
# units take the system's own folders instead.
include(GNUInstallDirs)
set(ORBEX_SYSTEM_PREFIX OFF)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(ORBEX_SYSTEM_PREFIX ON)
endif()

set(ORBEX_PACKAGE_NAME orbex-neogrid)
set(ORBEX_CONSOLE_PACKAGE_NAME orbex-neogrid-console)
set(ORBEX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/orbex)
set(ORBEX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${ORBEX_PACKAGE_NAME})
set(ORBEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${ORBEX_PACKAGE_NAME})
set(ORBEX_CONSOLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${ORBEX_CONSOLE_PACKAGE_NAME})
set(ORBEX_TOOLS neogrid-export orbex-erp orbex-host)

foreach(tool IN LISTS ORBEX_TOOLS)
  target_compile_definitions(${tool} PRIVATE ORBEX_VERSION="${PROJECT_VERSION}")
endforeach()
# An installed orbex-host loads the installed module by default.
# The path from the installed host to the installed module, so that an install
# under any prefix finds its own module.
file(RELATIVE_PATH ORBEX_MODULE_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${ORBEX_MODULE_DIR}/libneogrid.so)
target_compile_definitions(orbex-host PRIVATE
  ORBEX_BUILD_BINDIR="$<TARGET_FILE_DIR:orbex-host>"
  ORBEX_INSTALLED_MODULE="${ORBEX_MODULE_FROM_BINDIR}")

install(TARGETS neogrid-export orbex-erp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT headless)
install(TARGETS orbex-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT console)
# A plug-in loaded by path, not a library to link: a folder of its own, no
# SONAME, no development files.
install(TARGETS orbex_neogrid LIBRARY DESTINATION ${ORBEX_MODULE_DIR} NAMELINK_SKIP COMPONENT console)

# The scripts an ERP's DBA runs: the module's tables, sequences and helper
# functions, for Oracle as they stand and for PostgreSQL with the column
# types the module creates them with.
file(GLOB oracle_sql CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schema/oracle/*.sql)
install(FILES ${oracle_sql} DESTINATION ${ORBEX_DATA_DIR}/sql/oracle COMPONENT headless)
# The Oracle period lines table is made from the select the module makes its
# session table from, so the two cannot drift (the file's leading comment
# stays behind; the template says what the table is).
set(period_lines_in ${PROJECT_SOURCE_DIR}/schema/sql/T_LinhaPeriodo.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${period_lines_in})
file(READ ${period_lines_in} T_LinhaPeriodo)
string(REGEX REPLACE "^(--[^\n]*\n)+" "" T_LinhaPeriodo "${T_LinhaPeriodo}")
string(STRIP "${T_LinhaPeriodo}" T_LinhaPeriodo)
# The script runs it as a quoted statement (it may run again).
string(REPLACE "'" "''" T_LinhaPeriodo_quoted "${T_LinhaPeriodo}")
string(REPLACE "\n" "\n    " T_LinhaPeriodo_quoted "${T_LinhaPeriodo_quoted}")
# Where the tests (and whoever reads the Oracle texts) find the shipped script.
set(ORBEX_ORACLE_TABLES_SQL ${CMAKE_BINARY_DIR}/packaging/oracle/module_tables.sql)
configure_file(${PROJECT_SOURCE_DIR}/schema/oracle/module_tables.sql.in ${ORBEX_ORACLE_TABLES_SQL} @ONLY)
install(FILES ${ORBEX_ORACLE_TABLES_SQL} DESTINATION ${ORBEX_DATA_DIR}/sql/oracle COMPONENT headless)
set(pg_tables_in ${PROJECT_SOURCE_DIR}/schema/sql/module_tables.sql)
set(pg_sequences_in ${PROJECT_SOURCE_DIR}/schema/sql/postgresql_sequences.sql)
set(pg_grants_in ${PROJECT_SOURCE_DIR}/schema/sql/postgresql_module_grants.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pg_tables_in} ${pg_sequences_in} ${pg_grants_in})
file(READ ${pg_tables_in} pg_tables)
file(READ ${pg_sequences_in} pg_sequences)
file(READ ${pg_grants_in} pg_grants)
# The column types as the stand-in's PostgreSQL backend creates them.
set(pg_types_in ${PROJECT_SOURCE_DIR}/schema/backends/postgresql/column_types.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pg_types_in})
file(STRINGS ${pg_types_in} pg_types REGEX "^[a-z]+ [a-z]+$")
foreach(line IN LISTS pg_types)
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 placeholder)
  list(GET pair 1 type)
  string(REPLACE "\${${placeholder}}" "${type}" pg_tables "${pg_tables}")
endforeach()
if(pg_tables MATCHES "\\$\\{[a-z]+\\}")
  message(FATAL_ERROR "schema/sql/module_tables.sql has a type placeholder that column_types.txt does not name")
endif()
string(REGEX REPLACE "^--[^\n]*\n--[^\n]*\n" "" pg_tables "${pg_tables}")
# A DBA may run it again, and on a database of an earlier release it adds
# what that one lacks: every object is made only when missing.
foreach(kind TABLE INDEX SEQUENCE)
  string(REPLACE "CREATE ${kind} " "CREATE ${kind} IF NOT EXISTS " pg_tables "${pg_tables}")
  string(REPLACE "CREATE ${kind} " "CREATE ${kind} IF NOT EXISTS " pg_sequences "${pg_sequences}")
endforeach()
set(ORBEX_PG_TABLES_SQL ${CMAKE_BINARY_DIR}/packaging/postgresql/module_tables.sql)
file(WRITE ${ORBEX_PG_TABLES_SQL}
  "-- The module's tables and key sequences on the ERP's PostgreSQL database.\n"
  "-- Run by a DBA as the owner of schema orbex_ven, after compat_functions.sql,\n"
  "-- once the roles orbex_user and orbex_neogrid_export exist. Re-runnable, and\n"
  "-- the upgrade of a database made by an earlier release: what exists stays.\n"
  "${pg_tables}\n${pg_sequences}\n${pg_grants}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/postgresql/module_tables.sql
  DESTINATION ${ORBEX_DATA_DIR}/sql/postgresql COMPONENT headless)
install(FILES ${PROJECT_SOURCE_DIR}/data/backends/postgresql/postgresql_compat.sql
  DESTINATION ${ORBEX_DATA_DIR}/sql/postgresql RENAME compat_functions.sql COMPONENT headless)
install(FILES ${PROJECT_SOURCE_DIR}/schema/sql/postgresql_export_grants.sql
  DESTINATION ${ORBEX_DATA_DIR}/sql/postgresql RENAME export_role.sql COMPONENT headless)

# Man pages, one roff source each, compressed as Debian ships them.
set(man_sources neogrid-export.1 orbex-erp.1 orbex-host.1 orbex.conf.5)
set(man_outputs "")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/man)
foreach(page IN LISTS man_sources)
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/man/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page} VERBATIM)
  list(APPEND man_outputs ${out})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  set(component headless)
  if(page STREQUAL "orbex-host.1")
    set(component console)
  endif()
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(orbex_manpages ALL DEPENDS ${man_outputs})

# Documentation: the READMEs, each with the package of what it describes, and
# the Debian changelog and copyright in both.
install(FILES README.md DESTINATION ${ORBEX_DOC_DIR} COMPONENT headless)
install(FILES packaging/README.md DESTINATION ${ORBEX_DOC_DIR}/packaging COMPONENT headless)
foreach(folder data export session schema framework console host tools/orbex-host)
  set(component headless)
  set(docdir ${ORBEX_DOC_DIR})
  if(folder MATCHES "^(framework|console|host|tools/orbex-host)$")
    set(component console)
    set(docdir ${ORBEX_CONSOLE_DOC_DIR})
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/README.md)
    install(FILES ${folder}/README.md DESTINATION ${docdir}/${folder} COMPONENT ${component})
  endif()
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(orbex_changelog ALL DEPENDS ${changelog})
foreach(component headless console)
  set(docdir ${ORBEX_DOC_DIR})
  if(component STREQUAL "console")
    set(docdir ${ORBEX_CONSOLE_DOC_DIR})
  endif()
  install(FILES ${changelog} packaging/copyright DESTINATION ${docdir} COMPONENT ${component})
endforeach()

install(FILES packaging/orbex-neogrid-console.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ORBEX_CONSOLE_PACKAGE_NAME} COMPONENT console)
install(FILES packaging/orbex-neogrid.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ORBEX_PACKAGE_NAME} COMPONENT headless)

# The scheduled run: a one-shot service and its nightly timer, both disabled
# until the administrator enables the timer. Its settings live in /etc/orbex.
# A package puts the units where systemd's pkg-config file says; any other
# prefix keeps them under itself.
set(ORBEX_SYSTEMD_UNITDIR lib/systemd/system)
set(ORBEX_CONF_DIR ${CMAKE_INSTALL_SYSCONFDIR}/orbex)
if(ORBEX_SYSTEM_PREFIX)
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(ORBEX_SYSTEMD_UNITDIR systemd systemdsystemunitdir)
  if(NOT ORBEX_SYSTEMD_UNITDIR)
    message(FATAL_ERROR "systemd's pkg-config file (package systemd) gives no systemdsystemunitdir")
  endif()
  set(ORBEX_CONF_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/orbex)
endif()
install(FILES packaging/neogrid-export.service packaging/neogrid-export.timer
  DESTINATION ${ORBEX_SYSTEMD_UNITDIR} COMPONENT headless)
install(FILES packaging/neogrid-export.default
  DESTINATION ${ORBEX_CONF_DIR} RENAME neogrid-export COMPONENT headless)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORBEX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ORBEX_PACKAGE_MAINTAINER "Orbex ERP packaging <packaging@orbex.invalid>" CACHE STRING
  "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${ORBEX_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL headless console)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the binaries link (dpkg-shlibdeps), and the Qt plug-ins they load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# CPack takes the first line as the summary and formats the paragraphs.
set(ORBEX_PACKAGE_ABOUT "Exports a distributor's sell-out data (products, sites, stock, sales, points
of sale, sales force) for a period to the files of the NeoGrid (';'-delimited)
and Mtrix v11 (fixed-width) collection services, one folder per integration,
and records every run in the ERP database.")
set(CPACK_DEBIAN_HEADLESS_PACKAGE_NAME ${ORBEX_PACKAGE_NAME})
set(CPACK_DEBIAN_HEADLESS_DESCRIPTION "NeoGrid / Mtrix v11 sell-out export for the Orbex ERP (unattended run)
${ORBEX_PACKAGE_ABOUT}

Ships neogrid-export (the unattended run, with a nightly systemd timer that
is disabled until enabled, run by the system account orbex-neogrid),
orbex-erp (creates an ERP database, empty or with demo data) and the SQL
scripts a DBA runs on Oracle or PostgreSQL. No graphical libraries.")
# adduser: the postinst makes the account.
set(CPACK_DEBIAN_HEADLESS_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_HEADLESS_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME ${ORBEX_CONSOLE_PACKAGE_NAME})
set(CPACK_DEBIAN_CONSOLE_DESCRIPTION "NeoGrid / Mtrix v11 sell-out export for the Orbex ERP (module and console)
${ORBEX_PACKAGE_ABOUT}

Ships the module libneogrid.so that the ERP loads, with its integration
console (Qt Widgets), and orbex-host, the host stand-in that loads it.")
set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n")
# The SQL scripts, orbex.conf(5) and the unattended run are in the other one.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SUGGESTS ${ORBEX_PACKAGE_NAME})

set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
