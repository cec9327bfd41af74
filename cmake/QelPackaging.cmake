# Linux desktop integration and installers.
#
# `cmake --install` puts the program in bin/, its desktop entry in share/applications/ and its icon
# in the hicolor theme at every size the project renders (scripts/render-icons.sh), plus the SVG
# source as the scalable icon. The desktop entry's file name, Icon and StartupWMClass are the
# application identifier, which the window carries as its WM_CLASS and Wayland application id.
#
# CPack makes a .deb (runtime dependencies from dpkg-shlibdeps) and an .rpm (from rpmbuild's
# automatic requirements), both installing under /usr: `cpack -G DEB` / `cpack -G RPM` in the build
# folder. docs/packaging.md lists the package kinds that are not built here.
include(GNUInstallDirs)

set(QEL_APPLICATION_ID "com.norvela.desktop")

install(FILES "${PROJECT_SOURCE_DIR}/packaging/${QEL_APPLICATION_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# size folder of the hicolor theme -> rendered file
set(_qel_hicolor_icons
  "16x16=resources/icons/16.png"
  "24x24=resources/icons/24.png"
  "32x32=icons/32x32.png"
  "48x48=resources/icons/48.png"
  "64x64=resources/icons/64.png"
  "128x128=icons/128x128.png"
  "128x128@2=icons/128x128@2x.png"
  "256x256=resources/icons/256.png")
foreach(_entry IN LISTS _qel_hicolor_icons)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _size)
  list(GET _pair 1 _file)
  install(FILES "${PROJECT_SOURCE_DIR}/${_file}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps"
    RENAME "${QEL_APPLICATION_ID}.png")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/icons/qel.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${QEL_APPLICATION_ID}.svg")

# Installers.
set(CPACK_GENERATOR "DEB;RPM")
set(CPACK_PACKAGE_NAME "qel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "norvela")
set(CPACK_PACKAGE_CONTACT "norvela")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page's text fields are spell checked in the dictionaries of the user's languages; qel runs
# without them (spell checking stays off).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-fr | hunspell-dictionary-fr, hunspell-en-us | hunspell-dictionary-en")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE "1")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# Folders that the system's own packages own: the package lists only its files in them.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/applications /usr/share/icons /usr/share/icons/hicolor)
foreach(_size 16x16 24x24 32x32 48x48 64x64 128x128 128x128@2 256x256 scalable)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    "/usr/share/icons/hicolor/${_size}" "/usr/share/icons/hicolor/${_size}/apps")
endforeach()

include(CPack)
