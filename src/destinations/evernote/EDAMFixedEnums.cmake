# Run after the Thrift compiler (cmake -D header=<EDAM_types.h> -P EDAMFixedEnums.cmake): gives
# every generated enum the fixed underlying type int32_t. The runtime reads an enum field as any
# i32 and casts it; without a fixed type a value past the enumerators' range (an error code the
# service added later, a damaged reply) is undefined behaviour, with one every i32 is a value.
file(READ "${header}" text)
string(REGEX REPLACE "\nenum ([A-Za-z_][A-Za-z0-9_]*) {" "\nenum \\1 : int32_t {" fixed "${text}")
if(fixed STREQUAL text)
  message(FATAL_ERROR "EDAMFixedEnums: no enum found in ${header}")
endif()
file(WRITE "${header}" "${fixed}")
