# tonvale_add_test(NAME name SOURCES ... LIBS ... LABELS unit|forms|desktop|sound [ENVIRONMENT ...]
#                  [RESOURCE_LOCK xserver|pulse] [TIMEOUT s])
# One GoogleTest executable per topic; ctest runs it as one test carrying the given labels.
function(tonvale_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE TONVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                TONVALE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_RESOURCE_LOCK)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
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
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_CORPUS} --iterations=${F_ITERATIONS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()
