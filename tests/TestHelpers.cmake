# scratchwell_gtest(name SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
# scratchwell_qtest(name SOURCES ... LIBS ...): a Qt Test executable on the offscreen platform.
# Every test gets its own XDG_CONFIG_HOME and XDG_RUNTIME_DIR under the build tree.
function(_scratchwell_test_env name)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${home}/config" "${home}/runtime")
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=en_US.UTF-8;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

function(scratchwell_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  scratchwell_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  _scratchwell_test_env(${name})
endfunction()

function(scratchwell_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  scratchwell_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  _scratchwell_test_env(${name})
endfunction()
