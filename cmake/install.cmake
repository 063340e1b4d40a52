# Installing the library: its public headers under include/giftrelay/, the one archive, a CMake
# package (GiftRelayFb::framebuffer, with its version) and a pkg-config file (giftrelay-fb).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GR_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/giftrelay)
set(GR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/GiftRelayFb)
set(GR_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# fb/fb.h and every header it includes: the library's whole boundary.
foreach(header fb/fb.h fb/frame.h fb/machine.h fb/memory.h fb/program.h input/keyboard.h input/mouse.h platform/frame_size.h platform/options.h)
  get_filename_component(subdir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${GR_INCLUDE_DIR}/${subdir} COMPONENT dev)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/include/fb/version.h DESTINATION ${GR_INCLUDE_DIR}/fb COMPONENT dev)

install(TARGETS framebuffer EXPORT GiftRelayFbTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT GiftRelayFbTargets NAMESPACE GiftRelayFb:: DESTINATION ${GR_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/GiftRelayFbConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/GiftRelayFbConfig.cmake
                              INSTALL_DESTINATION ${GR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GiftRelayFbConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/GiftRelayFbConfig.cmake ${PROJECT_BINARY_DIR}/GiftRelayFbConfigVersion.cmake
        DESTINATION ${GR_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix from where it lies, so the same file serves /usr and a test prefix.
file(RELATIVE_PATH GR_PC_TO_PREFIX /${GR_PKGCONFIG_DIR} /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/giftrelay-fb.pc.in ${PROJECT_BINARY_DIR}/giftrelay-fb.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/giftrelay-fb.pc DESTINATION ${GR_PKGCONFIG_DIR} COMPONENT dev)
