# One static library per src/ folder; its sources are every .cpp beneath the folder, so adding a
# file needs no CMake edit. PUBLIC names what the library's headers include, PRIVATE what only its
# sources include (scripts/check-layers holds both to the includes).
function(vesk_library name)
  cmake_parse_arguments(ARG "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp ${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.h)
  add_library(vesk_${name} STATIC ${sources})
  target_include_directories(vesk_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vesk_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  vesk_unity(vesk_${name})
endfunction()

# Libraries and test programs compile in batches (unity build): a test file pulls in some 150k lines
# of GoogleTest and Qt headers and a library file tens of thousands, and a batch parses them once.
# 0 compiles every file alone, which rebuilds less after editing one file. Files of one folder share
# one unit, so file-local names (anonymous namespaces, statics) must differ between its files.
set(VESK_UNITY_BATCH 8 CACHE STRING "Source files compiled together in one unit (0: each alone)")

# A file that includes Xlib compiles alone: Xlib's macros (None, Bool, Status...) would break the
# headers of the files after it in a batch. Read when CMake configures.
function(vesk_unity target)
  if(NOT VESK_UNITY_BATCH GREATER 0)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESK_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.cpp$")
      file(STRINGS ${file} xlib REGEX "^#include <X11/")
      if(xlib)
        set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# One test program per library: every .cpp and .h beneath tests/<dir>/, sub-folders included, except
# x11/ sub-folders and sub-folders with a CMakeLists.txt of their own (such as a gallery program).
# Tests run under Qt's offscreen platform. Files in x11/ sub-folders form a second program whose
# every test case runs on a private Xvfb.
function(vesk_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB_RECURSE own_programs CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(sources)
  set(x11_sources)
  foreach(file IN LISTS all_sources)
    file(RELATIVE_PATH relative ${dir} ${file})
    set(skip FALSE)
    foreach(program IN LISTS own_programs)
      get_filename_component(program_dir ${program} DIRECTORY)
      string(FIND "${file}" "${program_dir}/" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    if(relative MATCHES "(^|/)x11/")
      list(APPEND x11_sources ${file})
    else()
      list(APPEND sources ${file})
    endif()
  endforeach()
  if(sources)
    add_executable(vesk_${name}_tests ${sources})
    target_link_libraries(vesk_${name}_tests PRIVATE vesk_${name} vesk_testsupport ${ARG_DEPS})
    target_include_directories(vesk_${name}_tests PRIVATE ${dir})
    vesk_unity(vesk_${name}_tests)
    gtest_discover_tests(vesk_${name}_tests
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 TIMEOUT 300)
  endif()
  if(x11_sources)
    add_executable(vesk_${name}_x11_tests ${x11_sources})
    target_link_libraries(vesk_${name}_x11_tests PRIVATE vesk_${name} vesk_testsupport ${ARG_DEPS})
    target_include_directories(vesk_${name}_x11_tests PRIVATE ${dir})
    vesk_unity(vesk_${name}_x11_tests)
    set_target_properties(vesk_${name}_x11_tests PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb)
    gtest_discover_tests(vesk_${name}_x11_tests
      TEST_PREFIX "${name}.x11."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
                 TIMEOUT 300)
  endif()
endfunction()
