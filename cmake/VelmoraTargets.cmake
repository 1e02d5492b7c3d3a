# Small helpers so that every folder declares its library, program and tests the same way.
# Includes are written from the project root: #include "platform/ole/DateTime.h".

# Real wx headers for precompiling; wx/wxprec.h is empty on this platform.
set(VELMORA_WX_PCH_HEADERS
  <wx/wx.h> <wx/string.h> <wx/window.h> <wx/frame.h> <wx/dialog.h> <wx/xrc/xmlres.h>
  <wx/listctrl.h> <wx/config.h> <wx/filename.h> <wx/datetime.h> <wx/dcmemory.h>
  <string> <vector> <map> <memory> <functional> <algorithm>)
set(VELMORA_STD_PCH_HEADERS
  <string> <vector> <map> <unordered_map> <memory> <functional> <algorithm> <stdexcept>
  <cstdint> <cstring> <cmath> <sstream>)

# velmora_library(NAME SOURCES ... [DEPS ...] [WX])
function(velmora_library name)
  cmake_parse_arguments(A "WX" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_WX)
    target_link_libraries(${name} PUBLIC wxwidgets)
    target_precompile_headers(${name} PRIVATE ${VELMORA_WX_PCH_HEADERS})
  else()
    target_precompile_headers(${name} PRIVATE ${VELMORA_STD_PCH_HEADERS})
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# velmora_program(NAME SOURCES ... [DEPS ...])
function(velmora_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} wxwidgets)
  target_precompile_headers(${name} PRIVATE ${VELMORA_WX_PCH_HEADERS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

if(VELMORA_TESTS)
  # Two forms of the one main: a test program without windows starts wx as the program does; one
  # with windows starts its own application.
  foreach(form IN ITEMS velmora_test_main velmora_gui_test_main)
    add_library(${form} STATIC ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
    target_link_libraries(${form} PUBLIC GTest::gtest wxbase)
    target_compile_definitions(${form} PRIVATE VELMORA_BUILD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                               VELMORA_BUILD_RUN_DIR="${VELMORA_RUN_DIR}"
                               VELMORA_BUILD_SHIPPED_DATABASE="${VELMORA_SHIPPED_DATABASE}")
  endforeach()
  target_compile_definitions(velmora_test_main PRIVATE VELMORA_TEST_STARTS_WX=1)
  target_compile_definitions(velmora_gui_test_main PRIVATE VELMORA_TEST_STARTS_WX=0)
endif()

# velmora_test(NAME SOURCES ... [DEPS ...] [WX] [LABELS ...])
# One executable per behaviour family; CTest runs each as one test.
function(velmora_test name)
  cmake_parse_arguments(A "WX" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # Test files keep their helpers in anonymous namespaces under the same names: no unity build.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests
                        UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set(with_windows OFF)
  if(A_WX OR "gui" IN_LIST A_LABELS OR name MATCHES "_gui_")
    set(with_windows ON)
  endif()
  if(with_windows)
    target_link_libraries(${name} PRIVATE ${A_DEPS} velmora_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} velmora_test_main GTest::gtest GTest::gmock)
  endif()
  if(A_WX)
    target_link_libraries(${name} PRIVATE wxwidgets)
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter)
  # Windows of tests that share an X server take each other's keyboard focus: every GUI test
  # gets a server of its own, so that they run side by side.
  if(with_windows)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-on-own-display.sh
                     $<TARGET_FILE:${name}> --gtest_brief=1
             WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
             WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_RUN_DIR=${VELMORA_RUN_DIR};VELMORA_SHIPPED_DATABASE=${VELMORA_SHIPPED_DATABASE}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()
