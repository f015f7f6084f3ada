# What a distribution installs beside the game (menu entry, icons, software
# centre metadata, docs) and the Debian package CPack builds from it:
#   cpack -G DEB        (or: cmake --build build --target package)
# gives pyoko_<version>_<arch>.deb in the build folder. The binary goes to
# games/ as Debian's games do; its data stays in share/pyoko, which the game
# finds as <binary folder>/../share/pyoko.

set(PYOKO_APP_ID io.github.pyoko.Pyoko)
set(PYOKO_MAINTAINER "The Pyoko developers <pyoko@users.noreply.github.com>")

# A menu entry and its icon (the chick at 4x, made from assets/player.png
# with `convert player.png -filter point -resize 128x128`).
install(FILES packaging/${PYOKO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/pyoko.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES packaging/pyoko.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
install(FILES packaging/${PYOKO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The example stages the README and pyoko(6) start a player's own stage
# from, beside the game's data.
file(GLOB PYOKO_EXAMPLE_STAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/stages/*.txt)
install(FILES ${PYOKO_EXAMPLE_STAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/pyoko/stages)

# The manual pages, written in scdoc and compressed as Debian wants them
# (-n: no timestamp, so that rebuilds are identical). All three are in
# section 6 because all three are installed with the game in games/. The
# tools come along for players who make their own stages: pyoko-solve tells
# whether one can be cleared, pyoko-sim and pyoko --demo show how.
install(TARGETS pyoko-sim pyoko-solve RUNTIME DESTINATION ${PYOKO_INSTALL_GAMESDIR})
find_program(PYOKO_SCDOC scdoc)
if(PYOKO_SCDOC)
  set(PYOKO_MAN_PAGES)
  set(PYOKO_PAGES pyoko.6 pyoko-sim.6 pyoko-solve.6)
  if(PYOKO_BUILD_EXCHANGE)
    list(APPEND PYOKO_PAGES pyoko-exchange.6)
  endif()
  foreach(page ${PYOKO_PAGES})
    set(source ${PROJECT_SOURCE_DIR}/man/${page}.scd)
    set(output ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${output} ${output}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${PYOKO_SCDOC} < ${source} > ${output}
      COMMAND gzip -9nc ${output} > ${output}.gz
      DEPENDS ${source}
      COMMENT "Writing the manual page ${page}")
    list(APPEND PYOKO_MAN_PAGES ${output}.gz)
  endforeach()
  add_custom_target(pyoko_man_pages ALL DEPENDS ${PYOKO_MAN_PAGES})
  install(FILES ${PYOKO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "scdoc not found: the manual pages are not built or installed "
    "(bash scripts/install-deps.sh --package installs it)")
endif()

# Debian wants the licence as its machine-readable copyright file and a
# changelog compressed without a timestamp, so that rebuilds are identical.
set(PYOKO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${PYOKO_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${PYOKO_CHANGELOG_GZ}
  DEPENDS packaging/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(pyoko_changelog ALL DEPENDS ${PYOKO_CHANGELOG_GZ})
install(FILES README.md LICENSE packaging/debian/copyright ${PYOKO_CHANGELOG_GZ}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# README links to these pages.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pyoko)
set(CPACK_PACKAGE_VENDOR "The Pyoko developers")
set(CPACK_PACKAGE_CONTACT "${PYOKO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trap platformer: guide a chick past blocks that lie")
set(CPACK_PACKAGE_DESCRIPTION
  "Pyoko is a small side-scrolling platform game of the trap kind. Three
stages stand between the chick and the flag, and they lie: blocks that are
not there, blocks that appear only when struck from below, floors that carry
you off, springs, a warp block and spikes above and below.

Every death sends the chick back to the start with the clock running on, and
the title page keeps the three best times of each stage. All text in the game
is Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PYOKO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/strip_notes.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PYOKO_MAINTAINER}")
# The libraries' packages come from the binary (dpkg-shlibdeps, in
# dpkg-dev); the Japanese font is only opened at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
