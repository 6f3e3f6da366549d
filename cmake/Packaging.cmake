# What an installed Lorvans is besides the program: the bin/ launcher, the menu entry, the
# icons, the AppStream metadata, the manual page and the copyright, and the Debian package
# CPack makes of it all (scripts/package). The host and its data/ folder are installed by
# runner/ and app/ into LORVANS_INSTALL_APPDIR.

include("${CMAKE_SOURCE_DIR}/runner/resources/version.cmake")
set(LORVANS_DEB_RELEASE 1)
set(LORVANS_SCREENSHOT_URL "https://lorvans.com/screenshots/feed-1280x720.png"
    CACHE STRING "The screenshot the AppStream metadata names (a published image)")
set(LORVANS_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
set(source_dir "${CMAKE_SOURCE_DIR}/packaging")
set(id "${LORVANS_DESKTOP_ID}")

# bin/lorvans: a relative link to the host, which follows it to its own folder and finds
# data/ there; no script stands between the user's arguments and the program.
file(RELATIVE_PATH launcher_target "/${CMAKE_INSTALL_BINDIR}" "/${LORVANS_INSTALL_APPDIR}/lorvans")
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lorvans\")
  message(STATUS \"Installing: \${link} -> ${launcher_target}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK \"${launcher_target}\" \"\${link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
")

install(FILES "${source_dir}/${id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${source_dir}/${id}.metainfo.xml.in" "${LORVANS_PACKAGING_DIR}/${id}.metainfo.xml" @ONLY)
install(FILES "${LORVANS_PACKAGING_DIR}/${id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The copyright file carries LICENSE as its licence text (Debian's machine-readable form).
file(STRINGS "${CMAKE_SOURCE_DIR}/LICENSE" license_lines)
set(license_text "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    string(APPEND license_text " .\n")
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
configure_file("${source_dir}/copyright.in" "${LORVANS_PACKAGING_DIR}/copyright" @ONLY)
install(FILES "${LORVANS_PACKAGING_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The changelog and the manual page are installed compressed, without a time stamp, so that
# two builds of one version give the same files.
find_program(LORVANS_GZIP gzip REQUIRED)
configure_file("${source_dir}/changelog.in" "${LORVANS_PACKAGING_DIR}/changelog.Debian" @ONLY)
configure_file("${source_dir}/lorvans.1.in" "${LORVANS_PACKAGING_DIR}/lorvans.1" @ONLY)
set(packaging_outputs)
foreach(file IN ITEMS changelog.Debian lorvans.1)
  add_custom_command(OUTPUT "${LORVANS_PACKAGING_DIR}/${file}.gz"
    COMMAND "${LORVANS_GZIP}" -9nkf "${LORVANS_PACKAGING_DIR}/${file}"
    DEPENDS "${LORVANS_PACKAGING_DIR}/${file}" VERBATIM)
  list(APPEND packaging_outputs "${LORVANS_PACKAGING_DIR}/${file}.gz")
endforeach()
install(FILES "${LORVANS_PACKAGING_DIR}/changelog.Debian.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${LORVANS_PACKAGING_DIR}/lorvans.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The icon in the hicolor sizes, rendered from the window icon (256 pixels, the largest
# artwork there is; 512 is scaled up from it). The artwork exists only as pixels, so there is
# no scalable icon.
find_program(LORVANS_CONVERT NAMES convert-im6.q16 convert REQUIRED)
set(LORVANS_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_source "${CMAKE_SOURCE_DIR}/runner/resources/app_icon.png")
foreach(size IN LISTS LORVANS_ICON_SIZES)
  set(icon_dir "${LORVANS_PACKAGING_DIR}/icons/hicolor/${size}x${size}/apps")
  add_custom_command(OUTPUT "${icon_dir}/${id}.png"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
    COMMAND "${LORVANS_CONVERT}" "${icon_source}" -resize "${size}x${size}" -strip
            -define png:exclude-chunks=date,time "PNG32:${icon_dir}/${id}.png"
    DEPENDS "${icon_source}" VERBATIM)
  list(APPEND packaging_outputs "${icon_dir}/${id}.png")
  install(FILES "${icon_dir}/${id}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(lorvans_packaging_files ALL DEPENDS ${packaging_outputs})

# The Debian package. Its library dependencies come from dpkg-shlibdeps; what the program
# opens at run time without a link to it (dlopen, plug-ins, data files, other programs) no
# tool can see, so it is named here. A fresh Debian 12 installs and runs the package with
# these alone (scripts/check-package-fresh).
# Depends:
# - libssl3: Qt's TLS backend opens OpenSSL when the first https request goes out, and
#   ca-certificates: the certificates it checks the server against (without them every
#   request to the platform fails);
# - libsecret-1-0: QtKeychain opens it to reach the Secret Service that keeps the sign-in token;
# - libqt6svg6: the style sheet's check mark is an SVG, drawn by Qt's SVG image plug-in (the
#   link to QtSvg itself is dropped, no symbol of it is used);
# - qt6-image-formats-plugins: its WebP reader; every poster is a WebP image;
# - gstreamer1.0-plugins-base and -good: Qt's GStreamer backend plays through playbin, and
#   the previews are VP9 in MP4 or WebM (vpx, isomp4, matroska); without them none plays;
# - the Material icon font, which draws every icon of the interface, and Roboto, the
#   theme's font (the screens are laid out for it).
# Recommends:
# - ffmpeg (ffmpeg and ffprobe, the programs): only uploading runs them, and it says so when
#   they are missing; browsing, buying and downloading need neither, and they bring some
#   hundred libraries;
# - gstreamer1.0-libav and -bad: decoders of other codecs and the hardware ones;
# - qt6-wayland: Qt's Wayland platform (xcb comes with Qt's GUI library, with its xcb libraries);
# - gnome-keyring: a Secret Service (without one the token is kept for the run only);
# - xdg-utils: Qt opens the payment page, the downloads and links in the browser with xdg-open;
# - hicolor-icon-theme: the theme index through which menus find the icon (desktops bring it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvans)
set(CPACK_PACKAGE_VENDOR Lorvans)
set(CPACK_PACKAGE_VERSION "${LORVANS_VERSION_TEXT}")
set(CPACK_PACKAGE_CONTACT "Lorvans <support@lorvans.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Lorvans road drive platform")
# CPack heads the long description with the summary and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lorvans is a platform where people publish, browse, buy and download
recordings of road drives. This client shows the feed, the map and the search
of recordings, keeps projects, buys raw files and uploads the user's own
drives. English and Russian.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LORVANS_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LORVANS_DOWNLOAD_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, ca-certificates, libsecret-1-0, libqt6svg6, qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-material-design-icons-iconfont, fonts-roboto")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, gstreamer1.0-libav, gstreamer1.0-plugins-bad, qt6-wayland, gnome-keyring, xdg-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
# cpack installs what the tree has built (scripts/package builds it first) instead of
# building the whole tree, tests included, again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

if(LORVANS_BUILD_TESTS)
  include("${CMAKE_SOURCE_DIR}/packaging/checks.cmake")
endif()
