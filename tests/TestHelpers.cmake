# SPDX-License-Identifier: GPL-3.0-or-later
# scratchwell_gtest(name SOURCES ... LIBS ... [LABELS ...] [ROOT_CASES Suite.Case ...]):
#   a GoogleTest executable registered with CTest. Each of ROOT_CASES (cases that need root:
#   owner changes, mounts, another user's files) is a test of its own, name_root.Case, labelled
#   "root" and reported as skipped when it skips; the executable's test runs the other cases.
# scratchwell_qtest(name SOURCES ... LIBS ... [LABELS ...]): a Qt Test executable on the
#   offscreen platform.
# LABELS is "unit" unless given; ctest -L unit, -L e2e and -L root select the groups.
# Every test gets its own XDG_CONFIG_HOME and XDG_RUNTIME_DIR under the build tree, emptied
# before each run by a fixture (this file run with cmake -P), so no run sees an earlier one's
# settings, autostart entry or lock.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${TEST_HOME}")
  file(MAKE_DIRECTORY "${TEST_HOME}/config" "${TEST_HOME}/runtime")
  file(CHMOD "${TEST_HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  return()
endif()

# Sanitizer reports end the test with a failure: ASan and UBSan abort, LSan exits non-zero.
# Only leaks inside system libraries below Qt are suppressed (tests/lsan.supp). QT_NO_GLIB
# keeps GLib's main loop out of the stacks of our own event handlers, so that suppressing
# GLib's leaks never hides one of ours.
set(_scratchwell_sanitizer_env
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# _scratchwell_test_env(name [label]): the test's own empty home, and its label ("unit" unless
# given; a test that already has labels keeps them).
function(_scratchwell_test_env name)
  set(label unit)
  if(ARGN)
    set(label ${ARGN})
  endif()
  get_test_property(${name} LABELS labels)
  if(NOT labels)
    set_tests_properties(${name} PROPERTIES LABELS "${label}")
  endif()
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  add_test(NAME ${name}_fresh_home
    COMMAND ${CMAKE_COMMAND} -DTEST_HOME=${home} -P ${PROJECT_SOURCE_DIR}/tests/TestHelpers.cmake)
  set_tests_properties(${name}_fresh_home PROPERTIES FIXTURES_SETUP ${name}_home LABELS "${label}")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_home ENVIRONMENT
    "XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;QT_QPA_PLATFORM=offscreen;QT_NO_GLIB=1;LC_ALL=C.UTF-8;LANG=en_US.UTF-8;${_scratchwell_sanitizer_env}")
endfunction()

function(scratchwell_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ROOT_CASES" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  scratchwell_warnings(${name})
  if(T_ROOT_CASES)
    list(JOIN T_ROOT_CASES ":" root_filter)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${root_filter})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  _scratchwell_test_env(${name} "${T_LABELS}")
  # One case a test: as an ordinary user its GTEST_SKIP says why, and ctest reports it skipped.
  foreach(case IN LISTS T_ROOT_CASES)
    string(REGEX REPLACE "^.*\\." "" case_name "${case}")
    set(root_test ${name}_root.${case_name})
    add_test(NAME ${root_test} COMMAND ${name} --gtest_filter=${case})
    set_tests_properties(${root_test} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    _scratchwell_test_env(${root_test} root)
  endforeach()
endfunction()

function(scratchwell_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  scratchwell_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  _scratchwell_test_env(${name} "${T_LABELS}")
endfunction()
