# Installing the library: its public headers under include/giftrelay-fb/ (from
# public_headers.cmake, and nothing else under include/), the one archive, a CMake package
# (GiftRelayFb::framebuffer, with its version) and a pkg-config file (giftrelay-fb).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/GiftRelayFb)
set(GR_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# fb.h and every header it includes: the library's whole boundary.
foreach(header ${GR_PUBLIC_HEADERS})
  gr_public_name(${header} name)
  get_filename_component(subdir ${name} DIRECTORY)
  install(FILES ${GR_PUBLIC_INCLUDE_DIR}/${name} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subdir} COMPONENT dev)
endforeach()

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
