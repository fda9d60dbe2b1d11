# Installation (cmake --install) and the Debian package (cpack). Everything
# installed stands on its own: the programs read nothing from the build or
# source folder at run time.

include(GNUInstallDirs)

# The programs. The rule runs when the top-level CMakeLists.txt has been read
# to its end, so a program whose target is added after this file is
# installed too. The fuzz build has no programs; nothing is installed there.
set(KOVALEN_INSTALLED_PROGRAMS kovalen87 kovalen kovalen-batch)
function(kovalen_install_programs)
  foreach(program IN LISTS KOVALEN_INSTALLED_PROGRAMS)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kovalen_install_programs)

# Man pages: every man/*.1. The version and date are filled in from the
# release, the page is compressed as Debian wants it (gzip -9n: best
# compression, no name or time stamp), and a page that is a symbolic link in
# the tree is installed as a link to the compressed page it names.
file(GLOB KOVALEN_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
find_program(KOVALEN_GZIP gzip REQUIRED)
set(KOVALEN_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${KOVALEN_MAN_DIR})
set(man_outputs)
foreach(page IN LISTS KOVALEN_MAN_PAGES)
  get_filename_component(name ${page} NAME)
  if(IS_SYMLINK ${page})
    file(READ_SYMLINK ${page} target)
    get_filename_component(target ${target} NAME)
    file(CREATE_LINK ${target} ${KOVALEN_MAN_DIR}/${name} SYMBOLIC)
    file(CREATE_LINK ${target}.gz ${KOVALEN_MAN_DIR}/${name}.gz SYMBOLIC)
  else()
    configure_file(${page} ${KOVALEN_MAN_DIR}/${name} @ONLY)
    add_custom_command(OUTPUT ${KOVALEN_MAN_DIR}/${name}.gz
      COMMAND ${KOVALEN_GZIP} -9nc ${KOVALEN_MAN_DIR}/${name} > ${KOVALEN_MAN_DIR}/${name}.gz
      DEPENDS ${KOVALEN_MAN_DIR}/${name}
      COMMENT "Compressing man page ${name}")
    list(APPEND man_outputs ${KOVALEN_MAN_DIR}/${name}.gz)
  endif()
  install(FILES ${KOVALEN_MAN_DIR}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(kovalen_man ALL DEPENDS ${man_outputs})

# Documentation and the example antennas.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB KOVALEN_DOC_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${KOVALEN_DOC_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
file(GLOB KOVALEN_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.dat)
install(FILES ${KOVALEN_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kovalen/examples)

# The copyright file and the Debian changelog. The changelog's newest entry
# takes the release's version and date.
set(KOVALEN_DEB_REVISION 1)
set(KOVALEN_MAINTAINER "KOVALEN team <kovalen@example.org>")

# Sets `out` to the date YYYY-MM-DD in the changelog's form, "Thu, 24 Dec 2026
# 00:00:00 +0000"; the weekday by Sakamoto's rule (0 is Sunday).
function(kovalen_changelog_date out date)
  string(REPLACE "-" ";" parts ${date})
  list(GET parts 0 year)
  list(GET parts 1 month)
  list(GET parts 2 day)
  math(EXPR month "${month}")
  math(EXPR day "${day}")
  math(EXPR index "${month} - 1")
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday)
  list(GET months ${index} month)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${out} "${weekday}, ${day} ${month} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
kovalen_changelog_date(KOVALEN_CHANGELOG_DATE ${KOVALEN_RELEASE_DATE})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${KOVALEN_GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
add_custom_target(kovalen_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: kovalen_VERSION-REVISION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovalen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KOVALEN_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "KOVALEN team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "thin-wire antenna analyser for the terminal (method of moments)")
set(CPACK_PACKAGE_DESCRIPTION "KOVALEN analyses antennas made of straight thin wires by the method of
moments, in a full-screen 80 x 25 text dialogue. It fills and factors the
impedance matrix and shows the feed impedance, the current on every pulse
and the far-field radiation pattern, as tables and as plots, in free space
or over a perfectly conducting ground plane, with lumped loads and voltage
sources or an incident plane wave.

Two programs: kovalen87 computes in IEEE double precision with up to 160
pulses; kovalen is the compact build with a 48-bit real type and up to 50
pulses. Problems are stored as plain text data files, and reports go to a
file or to the print spooler. Example antennas are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KOVALEN_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-bsd | cups-client")
# The 3-D view inlines three.js from its installed place.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjs-three")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
