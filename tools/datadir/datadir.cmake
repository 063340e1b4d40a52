# giftrelay-datadir: prints the folder where the game keeps the user's record and pictures.
add_executable(giftrelay-datadir ${PROJECT_SOURCE_DIR}/tools/datadir/main.cpp)
target_link_libraries(giftrelay-datadir PRIVATE platform_machine)
