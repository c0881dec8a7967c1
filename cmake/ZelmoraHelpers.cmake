# Build conventions shared by every target of the project.

function(zm_target_defaults target)
  target_compile_options(${target} PRIVATE -std=c++2b -Wall -Wextra)
  if(ZM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZM_WINDOWS)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                 _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  endif()
endfunction()

function(_zm_static_library name)
  cmake_parse_arguments(A "" "INCLUDE_ROOT" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  zm_target_defaults(${name})
  if(NOT A_INCLUDE_ROOT)
    set(A_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  target_include_directories(${name} PUBLIC ${A_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# A portable library: never includes <windows.h>, built in both builds (the
# native build, which has no <windows.h>, is where that rule is enforced).
function(zm_portable_library name)
  _zm_static_library(${name} ${ARGN})
endfunction()

# A Win32 adapter library: Windows build only.
function(zm_win_library name)
  if(ZM_WINDOWS)
    _zm_static_library(${name} ${ARGN})
  endif()
endfunction()

# A native unit-test executable; every case becomes its own CTest test.
function(zm_native_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(ZM_WINDOWS OR NOT ZM_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  zm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} TEST_PREFIX "native/${name}/" DISCOVERY_TIMEOUT 30)
endfunction()

# A Windows test executable, run under Wine as one CTest entry (every Wine
# process start costs seconds, so cases are not split into processes).
function(zm_win_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ZM_WINDOWS OR NOT ZM_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  zm_target_defaults(${name})
  # The helpers every Windows test shares (tests/support, header-only).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${A_DEPS} gmock gtest_main)
  target_link_options(${name} PRIVATE -static)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME "wine/${name}" COMMAND ${name} --gtest_color=no)
  # One Wine prefix serves every Windows test; they take turns with it.
  set_tests_properties("wine/${name}" PROPERTIES TIMEOUT ${A_TIMEOUT} RESOURCE_LOCK wine_prefix)
endfunction()
