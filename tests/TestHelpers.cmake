# scratchwell_gtest(name SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
# scratchwell_qtest(name SOURCES ... LIBS ...): a Qt Test executable on the offscreen platform.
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

function(_scratchwell_test_env name)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  add_test(NAME ${name}_fresh_home
    COMMAND ${CMAKE_COMMAND} -DTEST_HOME=${home} -P ${PROJECT_SOURCE_DIR}/tests/TestHelpers.cmake)
  set_tests_properties(${name}_fresh_home PROPERTIES FIXTURES_SETUP ${name}_home)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_home ENVIRONMENT
    "XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;QT_QPA_PLATFORM=offscreen;QT_NO_GLIB=1;LC_ALL=C.UTF-8;LANG=en_US.UTF-8;${_scratchwell_sanitizer_env}")
endfunction()

function(scratchwell_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  scratchwell_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  _scratchwell_test_env(${name})
endfunction()

function(scratchwell_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  scratchwell_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  _scratchwell_test_env(${name})
endfunction()
