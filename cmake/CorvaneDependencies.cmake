# Every native dependency comes from Debian's -dev packages (tools/setup.sh installs them).
# The Windows build takes its own, cross-built from Debian's sources.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/CorvaneDependenciesWindows.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 libsoup-3.0)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)
