# The Evernote client's EDAM code: EDAM.thrift compiled by the Thrift compiler at build time into
# the static library vesk_edam (clients for the destination, processors for the tests' fake).
# Headers are included as "edam/UserStore.h" and so on. Its enums get a fixed underlying type, so
# that any i32 a reply holds is a value of them.
pkg_check_modules(THRIFT REQUIRED IMPORTED_TARGET thrift)
find_program(THRIFT_COMPILER thrift REQUIRED)

set(edam_idl ${CMAKE_CURRENT_LIST_DIR}/EDAM.thrift)
set(edam_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/edam)
set(edam_sources
  ${edam_dir}/EDAM_constants.cpp ${edam_dir}/EDAM_types.cpp
  ${edam_dir}/UserStore.cpp ${edam_dir}/NoteStore.cpp)
set(edam_headers
  ${edam_dir}/EDAM_constants.h ${edam_dir}/EDAM_types.h
  ${edam_dir}/UserStore.h ${edam_dir}/NoteStore.h)
add_custom_command(
  OUTPUT ${edam_sources} ${edam_headers}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${edam_dir}
  COMMAND ${THRIFT_COMPILER} --gen cpp:no_skeleton,pure_enums,moveable_types
          -out ${edam_dir} ${edam_idl}
  COMMAND ${CMAKE_COMMAND} -D header=${edam_dir}/EDAM_types.h
          -P ${CMAKE_CURRENT_LIST_DIR}/EDAMFixedEnums.cmake
  DEPENDS ${edam_idl} ${CMAKE_CURRENT_LIST_DIR}/EDAMFixedEnums.cmake
  COMMENT "Generating the EDAM client from EDAM.thrift"
  VERBATIM)
add_library(vesk_edam STATIC ${edam_sources} ${edam_headers})
target_include_directories(vesk_edam SYSTEM PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(vesk_edam PUBLIC PkgConfig::THRIFT)
# Generated code: not ours to warn about.
target_compile_options(vesk_edam PRIVATE -w)
set_target_properties(vesk_edam PROPERTIES AUTOMOC OFF AUTORCC OFF)
target_link_libraries(vesk_destinations PUBLIC vesk_edam)

# The service's built-in application credentials, given when Vesk is built for a registration of
# its own; a build without them uses the user defaults EvernoteConsumerKey and
# EvernoteConsumerSecret only.
set(VESK_EVERNOTE_CONSUMER_KEY "" CACHE STRING "Evernote API consumer key built into Vesk")
set(VESK_EVERNOTE_CONSUMER_SECRET "" CACHE STRING "Evernote API consumer secret built into Vesk")
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/EvernoteServiceSettings.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS
  VESK_EVERNOTE_CONSUMER_KEY="${VESK_EVERNOTE_CONSUMER_KEY}"
  VESK_EVERNOTE_CONSUMER_SECRET="${VESK_EVERNOTE_CONSUMER_SECRET}")
target_link_libraries(vesk_destinations PRIVATE Curl::Headers)
