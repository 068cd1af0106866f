# The Debian package, made by CPack from the install rules (scripts/package.sh). Its library
# dependencies are computed by dpkg-shlibdeps; the fonts that /usr/share/whz04/Font links to
# are added as the packages that hold them on the build machine.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME whz04)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "whz04 developers")
set(CPACK_PACKAGE_CONTACT "whz04 developers <packages@whz04.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure USB gaming keyboards, mice, mouse pads and headsets")
# The long description: paragraphs without indent (CPack indents them and marks empty lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A configuration utility for a family of USB gaming peripherals: keyboards,
mice, an RGB mouse pad and a USB headset. It shows a page per connected
device and changes what the device keeps in its memory: lighting, key
functions, macros, DPI and polling rate, recoil patterns and headset audio,
with profiles per device.

The package installs a udev rule that gives the user at the seat access to
the supported devices, and no others, and applies it to devices that are
already plugged in.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WHZ04_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The autostart entry goes to /etc: install with DESTDIR so that absolute destinations stay
# inside the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

get_property(font_files GLOBAL PROPERTY WHZ04_FONT_FILES)
set(font_packages "")
find_program(DPKG_QUERY dpkg-query)
foreach(file IN LISTS font_files)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    if(owner)
      list(APPEND font_packages ${owner})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES font_packages)
list(SORT font_packages)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${font_packages})
# xdg-open opens web pages; pkexec runs the access fix of the window where the rule is missing;
# caps holds the LADSPA equaliser the headset's equaliser loads into the sound server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, caps")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkexec")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm
    ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/deb)
include(CPack)
