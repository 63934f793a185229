# The release and its Debian packages.
#
# Included from the top-level CMakeLists.txt before the sources: the facts of the release
# are used by the AppStream metadata, the Debian changelogs and the packages' fields. The
# packages themselves are set up once every target exists, at the end of the top level.
# Build them with scripts/package (cpack -G DEB).

set(QUILLMERE_RELEASE_DATE 2026-12-16)
set(QUILLMERE_LICENSE MIT)  # the license that packaging/copyright states
set(QUILLMERE_DEVELOPER "The Quillmere developers")
set(QUILLMERE_MAINTAINER "Quillmere developers <developers@quillmere.invalid>"
    CACHE STRING "The Debian packages' Maintainer field: name <address>")

# Installed directories are rwxr-xr-x whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Compresses INPUT into INPUT.gz while building, as Debian wants man pages and changelogs
# compressed: gzip -9n, without name or time stamp, so the same sources give the same
# bytes. TARGET is the custom target that makes it.
function(quillmere_gzip target input)
  add_custom_command(
    OUTPUT ${input}.gz
    COMMAND gzip -9nkf ${input}
    DEPENDS ${input}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${input}.gz)
endfunction()

# Each package's /usr/share/doc/PACKAGE: the copyright file and the changelog. The
# packages are native (made here, with no upstream apart from this tree), so the Debian
# changelog is changelog.gz. Installed only into the packages, not by `cmake --install`.
function(quillmere_package_documents package)
  set(dir ${PROJECT_BINARY_DIR}/packaging/${package})
  set(QUILLMERE_PACKAGE ${package})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${dir}/changelog @ONLY)
  quillmere_gzip(${package}_changelog ${dir}/changelog)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${package} EXCLUDE_FROM_ALL)
endfunction()

# One Debian package per install component: quillmere (the window) and
# quillmere-convert (the command line), each present when its target is built.
function(quillmere_configure_packages)
  execute_process(COMMAND date -u -R -d "${QUILLMERE_RELEASE_DATE}"
                  OUTPUT_VARIABLE QUILLMERE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(packages)
  foreach(package quillmere quillmere-convert)
    if(TARGET ${package})
      list(APPEND packages ${package})
      quillmere_package_documents(${package})
    endif()
  endforeach()
  get_cmake_property(components COMPONENTS)
  list(REMOVE_ITEM components ${packages})
  if(components)
    message(WARNING "Install rules outside the Debian packages: components ${components}")
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_VERBATIM_VARIABLES ON)
  set(CPACK_PACKAGE_NAME quillmere)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT ${QUILLMERE_MAINTAINER})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_COMPONENTS_ALL ${packages})
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Read by cpack itself: keeps the project's one-line summary out of the packages'
  # own descriptions below.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)

  set(CPACK_DEBIAN_QUILLMERE_PACKAGE_NAME quillmere)
  set(CPACK_DEBIAN_QUILLMERE_PACKAGE_SECTION utils)
  # Without a CJK font every Chinese character of the window is a box. WenQuanYi Micro
  # Hei is small and covers all of GBK; a system that has Noto CJK needs nothing more.
  set(CPACK_DEBIAN_QUILLMERE_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
  # Qt's X11 platform plugin comes with its libraries; native Wayland needs this one.
  set(CPACK_DEBIAN_QUILLMERE_PACKAGE_SUGGESTS qt6-wayland)
  set(CPACK_DEBIAN_QUILLMERE_DESCRIPTION
      "window to convert Chinese GBK (code page 936) text files to UTF-16
Quillmere converts legacy Chinese text files, written in the Windows \"ANSI\"
code page 936 (GBK), into UTF-16 little-endian with a byte-order mark, a
folder at a time. Pick a source folder and a destination folder in the two
panels and press Convert (转换): every .txt, .lrc and .ini file is written
under the same name into the destination folder, byte for byte as Chinese
Windows converts it. Files that are UTF-16 already are refused, and a failed
conversion leaves no partial file.

This package holds the window; quillmere-convert holds the command line.")

  set(CPACK_DEBIAN_QUILLMERE-CONVERT_PACKAGE_NAME quillmere-convert)
  set(CPACK_DEBIAN_QUILLMERE-CONVERT_PACKAGE_SECTION text)
  # Loaded when an archive is read (dlopen), so no library dependency shows it.
  set(CPACK_DEBIAN_QUILLMERE-CONVERT_PACKAGE_DEPENDS libarchive13)
  set(CPACK_DEBIAN_QUILLMERE-CONVERT_DESCRIPTION
      "convert Chinese GBK (code page 936) text files to UTF-16 from the shell
quillmere-convert converts legacy Chinese text files, written in the Windows
\"ANSI\" code page 936 (GBK), into UTF-16 little-endian with a byte-order
mark: a folder, a file, or standard input to standard output. It makes the
same bytes as the Quillmere window, for scripts, servers and pipelines, and
needs neither a display nor Qt.")

  include(CPack)
endfunction()
cmake_language(DEFER CALL quillmere_configure_packages)
