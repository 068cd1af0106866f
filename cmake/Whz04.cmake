# Shared build settings and helpers.

set(WHZ04_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(WHZ04_WERROR)
  list(APPEND WHZ04_WARNINGS -Werror)
endif()

if(WHZ04_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(WHZ04_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(WHZ04_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT WHZ04_SANITIZER STREQUAL "")
  message(FATAL_ERROR "WHZ04_SANITIZER must be empty, address or thread")
endif()

# Every program and resource folder lands in one bin/ folder, so that the program finds
# skin/, DefaultData/, Font/ and SDK/ beside its executable in the build tree.
set(WHZ04_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${WHZ04_BIN_DIR})

# whz04_library(name SOURCES ... [LIBS ...] [QT])
function(whz04_library name)
  cmake_parse_arguments(L "QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${WHZ04_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_LIBS} Threads::Threads)
endfunction()

# whz04_test(name SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [TIMEOUT s] [WRAPPER cmd...])
# One CTest entry per test program. Tests find their fixtures through WHZ04_SOURCE_DIR.
# WRAPPER runs the test program through a command (for example a private D-Bus session).
function(whz04_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${WHZ04_WARNINGS})
  target_compile_definitions(${name} PRIVATE WHZ04_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             WHZ04_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
