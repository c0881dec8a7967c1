# Build conventions shared by every target of the project.

# Debian's own python3 (the first one on PATH may be another, without
# Debian's modules); helper scripts of the tests run with it.
set(ZM_SYSTEM_PYTHON /usr/bin/python3 CACHE FILEPATH "The python3 that runs the tests' helper scripts")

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

# The first part of every native test's CTest name: builds whose tests run in
# one CTest session beside the native build's (the sanitizer build) need names
# of their own.
set(ZM_TEST_PREFIX "native" CACHE STRING "First part of the CTest names of native tests")

# A native unit-test executable; every case becomes its own CTest test.
function(zm_native_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(ZM_WINDOWS OR NOT ZM_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  zm_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} TEST_PREFIX "${ZM_TEST_PREFIX}/${name}/" DISCOVERY_TIMEOUT 30)
endfunction()

# A Windows test executable, run under Wine as one CTest entry (every Wine
# process start costs seconds, so cases are not split into processes).
# BROWSER: the executable runs beside the browser broker
# (app/src/web/tests/browser_broker.py, Debian's python3), which starts a
# native chromium whenever the fake browser relays a launch to it.
function(zm_win_test name)
  cmake_parse_arguments(A "BROWSER" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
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
  if(A_BROWSER)
    # A command that is not a target gets no emulator: name Wine here, as
    # the emulator would (scripts/with-wine.sh supplies prefix and display).
    add_test(NAME "wine/${name}"
             COMMAND ${ZM_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/app/src/web/tests/browser_broker.py
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_color=no)
  else()
    add_test(NAME "wine/${name}" COMMAND ${name} --gtest_color=no)
  endif()
  # One Wine prefix serves every Windows test; they take turns with it.
  set_tests_properties("wine/${name}" PROPERTIES TIMEOUT ${A_TIMEOUT} RESOURCE_LOCK wine_prefix)
endfunction()
