# The Debian package, made by CPack from the install rules (scripts/package). Depends holds
# what the program and the module link, worked out by dpkg-shlibdeps, and what they load at
# run time without linking it: the QML modules with the Material style, the SVG image plugin,
# the GStreamer plug-ins that play MP3 and carry the lecture room (webrtcbin, ICE, VP8, Opus),
# the speech engine and the fonts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${COURSE_LAUNCHER_NAME})
set(CPACK_PACKAGE_VERSION ${COURSE_VERSION_NAME})
set(CPACK_PACKAGE_VENDOR ${COURSE_PUBLISHER_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${COURSE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Chinese history course for children, to read and to listen to
A reading-and-listening course in Chinese on four thousand years of Chinese
history, lesson by lesson, for children and the parents who read with them:
an era-grouped catalogue, an adjustable reader, lessons read aloud by the
offline speech engine or played from downloaded recordings, live lectures,
notes and error reports that stay on the computer.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(loaded_not_linked
    libqt6svg6
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qt-labs-qmlmodels
    gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good
    gstreamer1.0-plugins-bad
    gstreamer1.0-pulseaudio
    gstreamer1.0-nice
    speech-dispatcher
    speech-dispatcher-espeak-ng
    speech-dispatcher-audio-plugins
    fonts-lxgw-wenkai
    fonts-noto-cjk)
list(JOIN loaded_not_linked ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The desktop folder's name and opening files and folders in the desktop's programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs, xdg-utils")
include(CPack)
