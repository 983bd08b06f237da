# What an installed game carries beside the program and its window module:
# the manual page, the desktop entry and icons, the AppStream entry and the
# documents; and the Debian packages, made by CPack (`cmake --preset package
# && cmake --build --preset package && cpack --preset package`, or
# tools/install-package.sh): plix3d, the game, and where the Python module
# is built, python3-plix3d, the module.
include(GNUInstallDirs)

set(PLIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/plix3d)
set(plix_generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${plix_generated})

# The changelog's newest entry names the version and the release date: it
# must be this project's version, and the AppStream entry takes its date.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog plix_changelog_head LIMIT_COUNT 1)
if(NOT plix_changelog_head MATCHES "^plix3d \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "data/changelog begins with '${plix_changelog_head}', "
                        "not an entry for plix3d ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog plix_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT plix_changelog_trailer MATCHES
   "  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "data/changelog: no date in its first entry's last line")
endif()
set(plix_day ${CMAKE_MATCH_1})
set(plix_year ${CMAKE_MATCH_3})
set(plix_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND plix_months ${CMAKE_MATCH_2} plix_month)
if(plix_month LESS 0)
    message(FATAL_ERROR "data/changelog: '${CMAKE_MATCH_2}' is no month")
endif()
math(EXPR plix_month "${plix_month} + 1")
if(plix_month LESS 10)
    set(plix_month 0${plix_month})
endif()
if(plix_day LESS 10)
    string(PREPEND plix_day 0)
endif()
set(PLIX_RELEASE_DATE ${plix_year}-${plix_month}-${plix_day})

# The manual page plix3d(6): the game and how to play it, the options from
# the option table that --help is built from, the environment and the files
# (the player's from the program's own folder rules, the documents' folder
# from here), gzipped without a time stamp so that the package is the same
# from the same sources.
add_executable(make_manpage ${PROJECT_SOURCE_DIR}/tools/make_manpage.cpp)
target_link_libraries(make_manpage PRIVATE plix_settings)
target_compile_definitions(make_manpage PRIVATE
    PLIX_DOC_DIR="${CMAKE_INSTALL_PREFIX}/${PLIX_DOC_DIR}")
set(plix_manpage ${plix_generated}/plix3d.6)
add_custom_command(
    OUTPUT ${plix_manpage} ${plix_manpage}.gz
    COMMAND make_manpage ${PROJECT_VERSION} ${plix_manpage}
    COMMAND gzip -9 -n -f -k ${plix_manpage}
    DEPENDS make_manpage
    COMMENT "Writing the manual page plix3d(6)"
    VERBATIM)
add_custom_command(
    OUTPUT ${plix_generated}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/changelog ${plix_generated}/changelog
    COMMAND gzip -9 -n -f ${plix_generated}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
    VERBATIM)

# The AppStream entry. Its id is a reverse domain name, as software centres
# require, made from the maintainers' mail domain. A screenshot needs a web
# address in AppStream (a file name or file:// is refused) and the project
# has no web host: PLIX_SCREENSHOT_URL, when given, names the picture.
set(PLIX_APPSTREAM_ID "example.c_seed_12e11548.plix3d")
set(PLIX_SCREENSHOT_URL "" CACHE STRING
    "https address of a screenshot for the AppStream entry (empty: none)")
set(PLIX_METAINFO_SCREENSHOTS "")
if(PLIX_SCREENSHOT_URL)
    if(NOT PLIX_SCREENSHOT_URL MATCHES "^https://")
        message(FATAL_ERROR "PLIX_SCREENSHOT_URL must be an https address, not '${PLIX_SCREENSHOT_URL}'")
    endif()
    string(CONCAT PLIX_METAINFO_SCREENSHOTS
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>Racing the computer in the oblique 3-D arena</caption>\n"
        "      <image>${PLIX_SCREENSHOT_URL}</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n")
endif()
set(plix_metainfo ${plix_generated}/${PLIX_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/plix3d.metainfo.xml.in ${plix_metainfo} @ONLY)

add_custom_target(plix3d_packaging ALL
    DEPENDS ${plix_manpage}.gz ${plix_generated}/changelog.gz)

install(FILES ${plix_manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${plix_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/copyright
              ${plix_generated}/changelog.gz
        DESTINATION ${PLIX_DOC_DIR})

# The icon in the sizes the hicolor theme asks for, drawn by the program's
# own code (media/icon.*: 16, 24 and 32 pixels each drawn for its size, the
# larger sizes scaled from them) and exported as PNG at build time, for the
# package and the browser's bundle:
# ${CMAKE_BINARY_DIR}/icons/hicolor/<N>x<N>/apps/plix3d.png.
find_package(PNG REQUIRED)
add_executable(export_icon ${PROJECT_SOURCE_DIR}/tools/export_icon.cpp)
target_link_libraries(export_icon PRIVATE plix_media PNG::PNG)
set(plix3d_icon_sizes 16 24 32 48 64 128 256)
set(plix3d_icon_files)
foreach(size IN LISTS plix3d_icon_sizes)
    list(APPEND plix3d_icon_files ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/plix3d.png)
    install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/plix3d.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(
    OUTPUT ${plix3d_icon_files}
    COMMAND export_icon ${CMAKE_BINARY_DIR}/icons/hicolor ${plix3d_icon_sizes}
    DEPENDS export_icon
    COMMENT "Writing the icon's PNG sizes")
add_custom_target(plix3d_icons ALL DEPENDS ${plix3d_icon_files})

# The Debian packages: one per install component, plix3d (the game: every
# file installed without another component) and python3-plix3d (the Python
# module, when it is built).
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL plix3d)
set(CPACK_PACKAGE_NAME plix3d)
set(CPACK_DEBIAN_PLIX3D_PACKAGE_NAME plix3d)
set(CPACK_PACKAGE_VENDOR "The PLIX-3D developers")
set(CPACK_PACKAGE_CONTACT "PLIX-3D maintainers <maintainers@users.noreply.c-seed-12e11548.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# Each package's description as it stands in the control file: its summary
# line, then its lines (at most 79 characters each; an empty one separates
# paragraphs). Each text begins with its own summary; CPack's one summary,
# which it would put before every package's text, is left empty.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
string(CONCAT CPACK_DEBIAN_PLIX3D_DESCRIPTION
    "oblique 3-D light-wall racer\n"
    "A faithful re-creation of a 1980s PC arcade game: steer a racer across an\n"
    "arena drawn in an oblique 3-D view on a 320 x 200 four-colour screen. Every\n"
    "racer leaves a wall behind it, and whoever runs into a wall is out.\n"
    "\n"
    "One to four computer racers, three levels, square-wave sound, played with the\n"
    "keyboard or a game controller. The window scales the original picture to any\n"
    "size; a headless mode runs the game on a virtual clock and writes its trace,\n"
    "screen and sound to files.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The package's dependencies are those of its files as dpkg-shlibdeps reads
# them. SDL2 is among them although plix3d does not link it: the window
# module, which plix3d loads for a window run, links it, and the module is
# in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The Python module's package: its own documents, section, description and
# dependencies, and the byte-compiling Debian's Python packages do.
if(TARGET plix3d_python)
    list(APPEND CPACK_COMPONENTS_ALL python3-plix3d)
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${plix_generated}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-plix3d COMPONENT python3-plix3d)
    math(EXPR plix_python_next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON3-PLIX3D_PACKAGE_NAME python3-plix3d)
    set(CPACK_DEBIAN_PYTHON3-PLIX3D_PACKAGE_SOURCE plix3d)
    set(CPACK_DEBIAN_PYTHON3-PLIX3D_PACKAGE_SECTION python)
    string(CONCAT CPACK_DEBIAN_PYTHON3-PLIX3D_DESCRIPTION
        "PLIX-3D light-wall racer as a Python environment\n"
        "The game of the plix3d package as the Python module plix3d, for programs\n"
        "that play it: environments in Gymnasium's shape (reset, step), NumPy views\n"
        "of the game's grid, screen and racers, snapshots, and vector environments\n"
        "that step many games at once on several threads.")
    # The module is built for this python3's version alone (its file name
    # says which); dpkg-shlibdeps adds the libraries it links.
    set(CPACK_DEBIAN_PYTHON3-PLIX3D_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${plix_python_next_minor}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON3-PLIX3D_PACKAGE_CONTROL_EXTRA
        ${PROJECT_SOURCE_DIR}/data/python3-plix3d/postinst
        ${PROJECT_SOURCE_DIR}/data/python3-plix3d/prerm)
endif()
include(CPack)
