# Flags shared by every target of the project (not by third-party code).
add_library(ruvo_options INTERFACE)
target_compile_options(ruvo_options INTERFACE -Wall -Wextra)
if(RUVO_WERROR)
  target_compile_options(ruvo_options INTERFACE -Werror)
endif()
if(RUVO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(ruvo_options INTERFACE ${_san})
  target_link_options(ruvo_options INTERFACE ${_san})
endif()
if(RUVO_TSAN)
  if(RUVO_SANITIZE)
    message(FATAL_ERROR "RUVO_TSAN and RUVO_SANITIZE cannot be combined: use two build trees")
  endif()
  set(_tsan -fsanitize=thread -fno-omit-frame-pointer)
  # asio orders its handler calls with standalone fences, which ThreadSanitizer does not model
  # and GCC warns about; its handoffs between threads also pass its scheduler's mutex, which
  # ThreadSanitizer does see, so the warning is silenced rather than asio's code changed.
  target_compile_options(ruvo_options INTERFACE ${_tsan} -Wno-tsan)
  target_link_options(ruvo_options INTERFACE ${_tsan})
endif()
target_include_directories(ruvo_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# ruvo_library(name SOURCES... [DEPS ...]): a static library of one module.
function(ruvo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ruvo_options ${A_DEPS})
endfunction()

# ruvo_test(name SOURCES... [DEPS ...]): one GoogleTest binary registered with CTest. A target
# that RUVO_TEST_TARGETS leaves out is still defined (so lines that add to it keep working) but
# neither built by default nor registered.
function(ruvo_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(_selected ON)
  if(NOT RUVO_TEST_TARGETS STREQUAL "all" AND NOT name IN_LIST RUVO_TEST_TARGETS)
    set(_selected OFF)
  endif()
  if(_selected)
    add_executable(${name} ${A_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ruvo_options ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(_selected)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()
