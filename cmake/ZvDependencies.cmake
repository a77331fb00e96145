# Every third-party library the engine links, found once so that sources/, tests/,
# tools/ and bench/ see the same imported targets. Each comes from a Debian
# package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED COMPONENTS filesystem)
find_package(glm REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
find_package(leveldb REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
find_package(DCMTK CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)
