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
target_include_directories(ruvo_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# ruvo_library(name SOURCES... [DEPS ...]): a static library of one module.
function(ruvo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ruvo_options ${A_DEPS})
endfunction()

# ruvo_test(name SOURCES... [DEPS ...]): one GoogleTest binary registered with CTest.
function(ruvo_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ruvo_options ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
