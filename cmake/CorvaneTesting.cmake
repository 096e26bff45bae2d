# The Windows build defines GoogleTest's targets from its library prefix.
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
enable_testing()

# corvane_add_test_suite(<name> <sources>...): a GoogleTest binary over the library,
# registered with CTest test by test.
function(corvane_add_test_suite name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE corvane_desktop_lib GTest::gtest GTest::gtest_main)
  corvane_set_warnings(${name})
  if(WIN32)
    # Under Wine each start of a program costs about a second: one CTest entry per binary.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
