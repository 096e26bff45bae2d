# The Windows build's libraries: static MinGW-w64 builds in CORVANE_WINDOWS_PREFIX
# (tools/windows/build-deps.sh), under the same target names the Linux build gets from
# pkg-config, plus the WebView2 SDK's headers (tools/windows/fetch-webview2-sdk.sh).
if(NOT IS_DIRECTORY "${CORVANE_WINDOWS_PREFIX}/include")
  message(FATAL_ERROR "CORVANE_WINDOWS_PREFIX must name the prefix tools/windows/build-deps.sh made")
endif()
if(NOT EXISTS "${CORVANE_WEBVIEW2_SDK}/include/WebView2.h")
  message(FATAL_ERROR "CORVANE_WEBVIEW2_SDK must name the folder tools/windows/fetch-webview2-sdk.sh made")
endif()

# corvane_windows_library(<target> <compile definitions> LIBS <names>... SYSTEM <libs>...)
function(corvane_windows_library target)
  cmake_parse_arguments(arg "" "" "DEFINES;LIBS;SYSTEM" ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set(paths)
  foreach(lib IN LISTS arg_LIBS)
    set(path "${CORVANE_WINDOWS_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "missing ${path}")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_WINDOWS_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${paths};${arg_SYSTEM}")
endfunction()

corvane_windows_library(PkgConfig::SODIUM DEFINES SODIUM_STATIC=1 LIBS sodium SYSTEM advapi32)
corvane_windows_library(PkgConfig::LIBZIP LIBS zip z SYSTEM bcrypt advapi32)
corvane_windows_library(PkgConfig::BROTLI LIBS brotlienc-static brotlidec-static brotlicommon-static)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_WINDOWS_PREFIX}/include")

# The SDK's header includes <EventToken.h>; MinGW's header of that name is lower case.
set(webview2_shim ${CMAKE_BINARY_DIR}/generated/webview2_shim)
file(WRITE ${webview2_shim}/EventToken.h "#include <eventtoken.h>\n")
add_library(corvane_webview2_sdk INTERFACE IMPORTED)
set_target_properties(corvane_webview2_sdk PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${CORVANE_WEBVIEW2_SDK}/include;${webview2_shim}"
  INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_WEBVIEW2_SDK}/include;${webview2_shim}")

find_package(Threads REQUIRED)
# GoogleTest alone (no GoogleMock), compiled into the prefix with Windows' own threading.
corvane_windows_library(GTest::gtest LIBS gtest SYSTEM Threads::Threads)
corvane_windows_library(GTest::gtest_main LIBS gtest_main SYSTEM GTest::gtest)
enable_testing()

# Unicode Win32 API, Windows 10 and later; the POSIX calls the shared code makes, mapped onto
# the C runtime's (wide paths, binary files).
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# Every C++ file sees the POSIX mapping first: through the precompiled header where a target
# has one, else as a forced include (see corvane_windows_prefix_headers below).
set(CORVANE_POSIX_COMPAT ${CMAKE_SOURCE_DIR}/shell/platform/windows/posix_compat.hpp)
enable_language(RC)
# MinGW's GCC 12 at -O3 reports std::string copies inside libstdc++ as overlapping (a known
# false positive of -Wrestrict), which -Werror would turn into a failed build.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)

# Parsing the C runtime headers, the C++ library and nlohmann/json again for each file
# dominates the cross build's time. With CORVANE_WINDOWS_PCH (the test build), targets with
# several C++ files get one precompiled header of what most files include (the POSIX mapping
# first, since a precompiled header must come before any other code); the others, and every
# target of the release build, get the mapping as a forced include. Runs once the whole tree
# is defined.
option(CORVANE_WINDOWS_PCH "Precompiled headers for the Windows tree (test builds)" OFF)
if(CORVANE_WINDOWS_PCH)
  # Through a precompiled header GCC 12 no longer treats MinGW's inline wmemcpy as system-header
  # code and reports two false positives inside it (std::wstring copies).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overread>)
endif()
set(CORVANE_WINDOWS_PCH_HEADERS
  <algorithm> <cstdint> <expected> <filesystem> <functional> <map> <memory> <mutex> <optional>
  <span> <string> <string_view> <system_error> <utility> <vector> <nlohmann/json.hpp>)
function(corvane_windows_prefix_headers dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    corvane_windows_prefix_headers(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)>?$")
    list(LENGTH sources cxx_files)
    if(NOT CORVANE_WINDOWS_PCH OR cxx_files LESS 3)
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CORVANE_POSIX_COMPAT}>")
      continue()
    endif()
    set(headers ${CORVANE_POSIX_COMPAT} ${CORVANE_WINDOWS_PCH_HEADERS})
    get_target_property(libs ${target} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libs)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL corvane_windows_prefix_headers
               ${CMAKE_SOURCE_DIR})
