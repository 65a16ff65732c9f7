# tonvale_add_test(NAME name SOURCES ... LIBS ... LABELS unit|forms|desktop|sound|soak ...
#                  [MAIN gui|widgets|forms|program] [ENVIRONMENT ...] [RESOURCE_LOCK xserver|pulse ...]
#                  [TIMEOUT s] [RUN_SERIAL] [FIXTURES_SETUP ...] [FIXTURES_REQUIRED ...]
#                  [FIXTURES_CLEANUP ...] [WHOLE])
# One GoogleTest executable per topic. ctest lists its cases when it starts (never the build: a
# test main may need the display or the sound servers of the test run) and runs each case as a
# test of its own, named <name>.<Suite>.<Case>, with the given labels and properties. WHOLE runs
# the executable as one test instead, for binaries whose cases share one costly set-up.
# MAIN links the test main of tests/support that starts the application the cases need; without
# it the binary brings its own main (usually GTest::gtest_main in LIBS).
include(GoogleTest)

# Every test command runs through tests/support/isolated.sh, which gives it a home, XDG folders
# and a TMPDIR of its own (under TONVALE_TEST_HOMES when the run sets it, else under the build
# tree). A test whose command is no executable of ours puts ${TONVALE_TEST_LAUNCHER} before it.
set(TONVALE_TEST_LAUNCHER /bin/sh ${PROJECT_SOURCE_DIR}/tests/support/isolated.sh ${PROJECT_BINARY_DIR}/test-homes)
# Every test requires this fixture, whose set-up and clean-up (tests/CMakeLists.txt) check that the
# home of whoever runs the suite and /tmp are as they were before it.
set(TONVALE_OUTSIDE_FIXTURE tonvale_outside)
function(_tonvale_isolate target)
  if(CMAKE_VERSION VERSION_LESS 3.29)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${TONVALE_TEST_LAUNCHER})
  else()
    set_property(TARGET ${target} PROPERTY TEST_LAUNCHER ${TONVALE_TEST_LAUNCHER})
  endif()
endfunction()

function(tonvale_add_test)
  cmake_parse_arguments(T "RUN_SERIAL;WHOLE" "NAME;TIMEOUT;MAIN"
    "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK;FIXTURES_SETUP;FIXTURES_REQUIRED;FIXTURES_CLEANUP" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tonvale_add_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  _tonvale_isolate(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(T_MAIN)
    target_link_libraries(${T_NAME} PRIVATE tonvale_test_main_${T_MAIN})
  endif()
  # Header-only test helpers are included as "support/...".
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE TONVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                TONVALE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  list(APPEND T_FIXTURES_REQUIRED ${TONVALE_OUTSIDE_FIXTURE})
  set(_properties "LABELS [==[${T_LABELS}]==] TIMEOUT ${T_TIMEOUT}")
  foreach(_list IN ITEMS ENVIRONMENT RESOURCE_LOCK FIXTURES_SETUP FIXTURES_REQUIRED FIXTURES_CLEANUP)
    if(T_${_list})
      string(APPEND _properties " ${_list} [==[${T_${_list}}]==]")
    endif()
  endforeach()
  if(T_RUN_SERIAL)
    string(APPEND _properties " RUN_SERIAL ON")
  endif()
  if(T_WHOLE)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    _tonvale_test_properties(${T_NAME} "${T_NAME}" "${_properties}")
  else()
    _tonvale_discover_cases(${T_NAME} ${T_NAME} "" "${_properties}")
  endif()
endfunction()

# tonvale_add_test_run(NAME name TARGET test-executable FILTER gtest-filter LABELS ...
#                      [ENVIRONMENT ...] [RESOURCE_LOCK ...] [TIMEOUT s])
# The cases of an existing test executable that match FILTER, once more under other conditions
# (another environment, say), as tests named <name>.<Suite>.<Case>.
function(tonvale_add_test_run)
  cmake_parse_arguments(R "" "NAME;TARGET;FILTER;TIMEOUT" "LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tonvale_add_test_run(${R_NAME}): unknown arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 300)
  endif()
  set(_properties "LABELS [==[${R_LABELS}]==] TIMEOUT ${R_TIMEOUT} FIXTURES_REQUIRED ${TONVALE_OUTSIDE_FIXTURE}")
  foreach(_list IN ITEMS ENVIRONMENT RESOURCE_LOCK)
    if(R_${_list})
      string(APPEND _properties " ${_list} [==[${R_${_list}}]==]")
    endif()
  endforeach()
  _tonvale_discover_cases(${R_TARGET} ${R_NAME} "${R_FILTER}" "${_properties}")
endfunction()

# ctest includes the properties script after the list of cases, so that list-valued properties
# (labels, environment, locks) reach every case whole. A binary that lists no case is a failure.
function(_tonvale_discover_cases target name filter properties)
  set(_filter)
  if(filter)
    set(_filter TEST_FILTER ${filter})
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${name}."
    TEST_LIST ${name}_CASES
    ${_filter}
    NO_PRETTY_TYPES NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120)
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE ${_script}
    "if(DEFINED ${name}_CASES)\n"
    "  if(${name}_CASES)\n"
    "    set_tests_properties(\${${name}_CASES} PROPERTIES ${properties})\n"
    "  else()\n"
    "    add_test(${name}.NO_CASES_LISTED \"${CMAKE_COMMAND}\" -E false)\n"
    "  endif()\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

function(_tonvale_test_properties target name properties)
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE ${_script} "set_tests_properties(${name} PROPERTIES ${properties})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# The libFuzzer build (TONVALE_LIBFUZZER, clang only). libstdc++ offers std::expected only when
# the compiler announces C++20 concepts in full (__cpp_concepts >= 202002L); clang 16 to 18
# implement everything <expected> needs but still announce 201907L, so the build announces it for
# them when a probe shows that <expected> then works, and stops with a clear message otherwise.
if(TONVALE_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TONVALE_LIBFUZZER needs clang (configure with CC=clang-16 CXX=clang++-16)")
  endif()
  include(CheckCXXSourceCompiles)
  set(_tonvale_expected_probe [=[
#include <expected>
#include <string>
std::expected<std::string, int> make() { return std::string("x"); }
int main() { return make()->size() == 1 ? 0 : 1; }
]=])
  check_cxx_source_compiles("${_tonvale_expected_probe}" TONVALE_HAVE_STD_EXPECTED)
  if(NOT TONVALE_HAVE_STD_EXPECTED)
    set(CMAKE_REQUIRED_DEFINITIONS -D__cpp_concepts=202002L)
    set(CMAKE_REQUIRED_FLAGS -Wno-macro-redefined)
    check_cxx_source_compiles("${_tonvale_expected_probe}" TONVALE_HAVE_STD_EXPECTED_WITH_CONCEPTS)
    unset(CMAKE_REQUIRED_DEFINITIONS)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT TONVALE_HAVE_STD_EXPECTED_WITH_CONCEPTS)
      message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} cannot use libstdc++'s std::expected; "
                          "configure the libFuzzer build with CC=clang-16 CXX=clang++-16")
    endif()
    add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
  endif()
endif()

# In the libFuzzer build, our own libraries that a fuzz target links, directly or through each
# other, get libFuzzer's coverage instrumentation too, so the fuzzer is guided by the code under
# test and not only by its harness.
function(tonvale_fuzz_instrument target)
  if(NOT TONVALE_LIBFUZZER OR NOT TARGET ${target})
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  get_target_property(_imported ${target} IMPORTED)
  if(_imported OR NOT _type MATCHES "^(SHARED|STATIC|MODULE|OBJECT)_LIBRARY$")
    return()
  endif()
  get_property(_done GLOBAL PROPERTY TONVALE_FUZZ_INSTRUMENTED)
  if(target IN_LIST _done)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY TONVALE_FUZZ_INSTRUMENTED ${target})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  get_target_property(_links ${target} LINK_LIBRARIES)
  foreach(_link IN LISTS _links)
    tonvale_fuzz_instrument(${_link})
  endforeach()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With TONVALE_LIBFUZZER it is a libFuzzer binary;
# otherwise it is linked with a replay driver that runs the corpus and a bounded run of
# deterministic mutations, and ctest runs that (label unit).
function(tonvale_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS;ITERATIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_ITERATIONS)
    set(F_ITERATIONS 20000)
  endif()
  if(TONVALE_LIBFUZZER)
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    foreach(_lib IN LISTS F_LIBS)
      tonvale_fuzz_instrument(${_lib})
    endforeach()
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplayDriver.cpp)
    _tonvale_isolate(${F_NAME})
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_CORPUS} --iterations=${F_ITERATIONS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "unit;fuzz" TIMEOUT 300 FIXTURES_REQUIRED ${TONVALE_OUTSIDE_FIXTURE})
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endfunction()
