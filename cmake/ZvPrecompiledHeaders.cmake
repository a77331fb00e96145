# Precompiled headers for the test build (sanitized, in unity batches).
#
# Nearly every batch includes the same standard library and glm headers, and their
# parsing is half of a batch's compile time at -O0. The engine's modules share one
# precompiled set of them, the test programs another (with GoogleTest): the two
# compile with different flags, and GCC uses a precompiled header only under the
# flags and macros it was made with (a target whose differ parses the headers as
# text, as before).
#
# The plain build that scripts/check-includes configures has no batches and no
# precompiled headers, so that a file that forgets an include still fails there.
# The optimised build has none either: at -O2, GCC 12 reports its false array-bounds
# warnings inside the standard library's string code when that code comes from a
# precompiled header, where it keeps them quiet for the library's own headers.

set(ZV_PRECOMPILED_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <fstream> <functional> <iterator> <limits> <map> <memory> <mutex> <optional> <set>
  <sstream> <stdexcept> <string> <thread> <utility> <vector>
  <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/mat4x4.hpp> <glm/geometric.hpp>
  <glm/gtc/matrix_transform.hpp> <glm/gtc/type_ptr.hpp>)

# The target that makes a set: a stub of `kind`'s own type, so that its flags are
# those of the targets that reuse it (position-independent code for libraries,
# position-independent executables for programs).
function(zv_precompiled_header_donor donor kind)
  set(stub ${CMAKE_BINARY_DIR}/generated/${donor}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int main() { return 0; }\n")
  endif()
  if(kind STREQUAL "library")
    add_library(${donor} STATIC ${stub})
  else()
    add_executable(${donor} ${stub})
  endif()
  set_target_properties(${donor} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${donor} PRIVATE ${ZV_PRECOMPILED_STANDARD_HEADERS} ${ARGN})
endfunction()

# zv_use_precompiled_headers(<target> engine|tests)
# The donor of a set is made in the folder of the first target that asks for it and
# so compiles with that folder's options, as every later target of that kind does.
function(zv_use_precompiled_headers target kind)
  if(NOT CMAKE_UNITY_BUILD OR NOT ZV_SANITIZE)
    return()
  endif()
  set(donor zv_precompiled_${kind})
  if(NOT TARGET ${donor})
    if(kind STREQUAL "engine")
      zv_precompiled_header_donor(${donor} library)
    else()
      zv_precompiled_header_donor(${donor} program <gtest/gtest.h>)
      # GoogleTest's headers read the macros that its targets define.
      target_link_libraries(${donor} PRIVATE GTest::gtest)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
