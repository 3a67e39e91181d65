# The Debian package, built by CPack (tools/package.sh builds it and runs lintian on it):
# everything `cmake --install` lays out, under /usr, with the Debian changelog beside the
# copyright file. Its dependencies are the shared libraries the executables link (found by
# dpkg-shlibdeps) and the packages of the helpers and files the programs use at run time.

set(MIRABO_DEB_RELEASE 1)
set(MIRABO_DEB_VERSION ${PROJECT_VERSION}-${MIRABO_DEB_RELEASE})

# The changelog Debian wants in every package's documentation folder, compressed without a
# time stamp. Only the package holds it: an installation elsewhere has no use for it.
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.Debian.in
               ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
  COMMAND gzip -9nc changelog.Debian > changelog.Debian.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirabo COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirabo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tabbed browser for the Hobnest community site")
set(CPACK_PACKAGE_CONTACT "The Mirabo developers <mirabo@mirabo-soft.jp>")
set(CPACK_STRIP_FILES ON)
# The default component and the changelog, in the one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME mirabo)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MIRABO_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Mirabo developers <mirabo@mirabo-soft.jp>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.mirabo-soft.jp/")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Mirabo is a tabbed web browser made for members of the Hobnest community
site, where members keep homepages with a diary, a bulletin board, a
guestbook and chat rooms. It logs in from its own login manager, keeps one
tab per member homepage, types set phrases with the function keys (edited in
its companion program Quillet), posts an online status to the member's
guestbook and starts add-ins from a strip at its left edge.

Its files are byte-compatible with the Windows program it comes from.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs call or load at run time, beyond the libraries they link: Japanese fonts
# for the pages and forms; WMF pictures through GdkPixbuf's metafile loader, which needs its
# fonts; EMF pictures as SVG through emf2svg-conv, drawn by GdkPixbuf's SVG loader; bubblewrap
# and the D-Bus proxy for WebKit's sandbox of the web processes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-japanese-gothic, libwmf-0.2-7-gtk, fonts-urw-base35, emf2svg, librsvg2-common, bubblewrap, xdg-dbus-proxy")

include(CPack)
