# Run by cpack after it has built the package (CPACK_PACKAGE_FILES), or as
#   cmake -DCPACK_PACKAGE_FILES=PACKAGE.deb -P check_package.cmake
# CPack builds a package without the manual page when scdoc was not found,
# and without Depends when dpkg-shlibdeps was not, saying so only in passing:
# such a package installs a program that `man homebooks` knows nothing of,
# or that apt lets run without its libraries. Here it fails instead, and
# the package is removed.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND dpkg-deb --field ${package} Depends
                  OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE read_depends)
  execute_process(COMMAND dpkg-deb --contents ${package}
                  OUTPUT_VARIABLE contents RESULT_VARIABLE read_contents)
  if(NOT read_depends EQUAL 0 OR NOT read_contents EQUAL 0)
    message(FATAL_ERROR "${package}: dpkg-deb cannot read it")
  endif()
  set(missing "")
  # ALSA's package is named by hand (CMakeLists.txt); every library the
  # program links needs libc6, which only dpkg-shlibdeps adds.
  if(NOT depends MATCHES "(^|, )libc6( |,|$)")
    list(APPEND missing "its Depends on the libraries it links (dpkg-shlibdeps of dpkg-dev finds them, with file)")
  endif()
  if(NOT contents MATCHES " \\./usr/share/man/man1/homebooks\\.1\\.gz\n")
    list(APPEND missing "the manual page (scdoc and gzip write it when the build is configured)")
  endif()
  if(missing)
    file(REMOVE ${package})
    get_filename_component(name ${package} NAME)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "${name} lacks:\n  ${missing}\n"
                        "It is not kept. tools/package installs what it needs, then builds the package.")
  endif()
endforeach()
