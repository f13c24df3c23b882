# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR= -DBUILD_DIR= -DGENERATOR= -DCXX= <CheckInstall.cmake's arguments>
#       -P BuildWithoutTests.cmake
# Configures the source as a packager would (BUILD_TESTING=OFF) with GoogleTest and Qt Test
# made unfindable, builds it, checks that no test or benchmark was made and installs it.
file(REMOVE_RECURSE "${BUILD_DIR}")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure with BUILD_TESTING=OFF failed (${result}):\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" -j4
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "build with BUILD_TESTING=OFF failed (${result}):\n${output}")
endif()

# No test or benchmark folder, no test registered with CTest.
foreach(folder IN ITEMS tests bench)
  if(EXISTS "${BUILD_DIR}/${folder}")
    message(FATAL_ERROR "BUILD_TESTING=OFF still made ${BUILD_DIR}/${folder}")
  endif()
endforeach()
file(GLOB_RECURSE test_files "${BUILD_DIR}/*Test" "${BUILD_DIR}/*bench*")
if(test_files)
  message(FATAL_ERROR "BUILD_TESTING=OFF still built: ${test_files}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/CheckInstall.cmake")
