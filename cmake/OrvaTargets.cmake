# Helpers that every folder uses to declare its deliverable, its test executable and its
# benchmark programs the same way.

# orva_add_library(NAME): a shared library deliverable (ZRV01 ...) with its export header
# "<name in lower case>_export.h" (macro ORVA_<NAME>_EXPORT) in the build tree.
function(orva_add_library name)
  add_library(${name} SHARED)
  string(TOUPPER ${name} upper)
  string(TOLOWER ${name} lower)
  generate_export_header(${name}
    BASE_NAME ORVA_${upper}
    EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/include/${lower}_export.h)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include)
endfunction()

# orva_add_tests(NAME SOURCES ... LIBS ... [QT]): one test executable per folder, registered with
# CTest test by test. Every test runs offscreen so windows can be driven without a display. The
# main() of testsupport gives each process a temporary program directory and configuration
# folders of its own, so no test (nor the listing of the tests) touches the user's home.
function(orva_add_tests name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
  if(T_QT)
    # main() builds a QApplication before the tests run.
    target_link_libraries(${name} PRIVATE testsupport_guimain Qt6::Test Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE testsupport_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVA_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}"
               TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY ORVA_TEST_PROGRAMS ${name})
endfunction()

# orva_add_benchmark(NAME SOURCES ... LIBS ...): a Google Benchmark program; never a CTest test.
function(orva_add_benchmark name)
  if(NOT ORVA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
