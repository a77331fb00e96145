# One static library per source folder, all linked into libpyZovista.so, and one
# GoogleTest binary per test folder.
#
# A module sees only its own headers and those of the modules it depends on: each
# module's headers are linked into an include root of its own in the build tree,
# which it passes on to the modules that link it. An include that climbs to a module
# not below it fails to compile.

set_property(GLOBAL PROPERTY ZV_ENGINE_MODULES "")
set(ZV_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/zvinclude)

# zv_module_headers(<target> <folder under sources/>)
# Links the folder's headers into the target's include root.
function(zv_module_headers target folder)
  set(root ${ZV_INCLUDE_ROOTS}/${target})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sources/${folder}/*.h)
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
endfunction()

# zv_module_sources(<target> <folder under sources/>)
# Adds a subfolder's sources and headers to a module.
function(zv_module_sources target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sources/${folder}/*.cpp)
  target_sources(${target} PRIVATE ${sources})
  zv_module_headers(${target} ${folder})
endfunction()

# zv_add_module(<folder under sources/> [NAME name] [DEPS targets...])
# Makes zv_<name> (default: the last folder component) from the folder's *.cpp
# files (not recursive).
function(zv_add_module folder)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  get_filename_component(leaf ${folder} NAME)
  if(ARG_NAME)
    set(leaf ${ARG_NAME})
  endif()
  set(target zv_${leaf})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sources/${folder}/*.cpp)
  # A fresh root each time, so that a header that moved away is no longer seen here.
  file(REMOVE_RECURSE ${ZV_INCLUDE_ROOTS}/${target})
  zv_module_headers(${target} ${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    zv_use_precompiled_headers(${target} engine)
    target_include_directories(${target} PUBLIC ${ZV_INCLUDE_ROOTS}/${target})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY ZV_ENGINE_MODULES ${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${ZV_INCLUDE_ROOTS}/${target})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The shared library that hosts load: every module, whole.
function(zv_add_engine_library)
  get_property(modules GLOBAL PROPERTY ZV_ENGINE_MODULES)
  set(stub ${CMAKE_BINARY_DIR}/generated/pyZovistaLibrary.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// The engine's code lives in the linked modules.\n")
  endif()
  add_library(pyZovista SHARED ${stub})
  target_link_libraries(pyZovista PRIVATE -Wl,--whole-archive ${modules} -Wl,--no-whole-archive)
  target_link_options(pyZovista PRIVATE -Wl,--no-undefined)
endfunction()

# zv_add_test_module(<folder under tests/> [NAME name] [DEPS targets...] [LABELS labels...] [LOCK resource]
#                    [ALONE names...] [PROCESSORS n] [COST n] [SUITES_APART])
# Makes test_<last folder component> from the folder's *.cpp files and the shared
# test helpers. The program's tests run in batches that share a process, at most
# ZV_TEST_BATCH_SIZE tests each (ZV_GL_TEST_BATCH_SIZE for OpenGL tests), in the
# order the program lists them: a suite's tests stay together and small suites
# share a batch (one CTest test per batch, named after its suites, see
# tests/support/test_batches.py); a suite or test named under ALONE runs in a
# process of its own; with SUITES_APART a batch holds one suite's tests only.
# A test of PROCESSORS n holds n of ctest's slots (all of them on a machine of fewer
# cores): each starts several engine processes that draw continuously, and with
# fewer cores than processes their frames come too far apart for what they wait for.
# COST n sets the start order that ctest keeps for a program's batches (it learns
# from earlier runs only the costs that no program set): higher first.
set(ZV_TEST_BATCH_SIZE 20 CACHE STRING "Tests that share a process")
# An OpenGL test builds an engine of its own: fewer of them share a process.
set(ZV_GL_TEST_BATCH_SIZE 8 CACHE STRING "OpenGL tests that share a process")
function(zv_add_test_module folder)
  cmake_parse_arguments(ARG "SUITES_APART" "NAME;LOCK;PROCESSORS;COST" "DEPS;LABELS;ALONE" ${ARGN})
  get_filename_component(leaf ${folder} NAME)
  if(ARG_NAME)
    set(leaf ${ARG_NAME})
  endif()
  set(target test_${leaf})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  add_executable(${target} ${sources})
  zv_use_precompiled_headers(${target} tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zv_testmain zv_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Without the costs of an earlier run (a fresh clone) ctest starts the tests of
  # higher cost first: the long ones and the ones that take turns on a lock begin
  # early, and the many short unit tests fill the slots at the end.
  set(cost 0)
  set(batch ${ZV_TEST_BATCH_SIZE})
  if("gl" IN_LIST ARG_LABELS)
    set(cost 2)
    set(batch ${ZV_GL_TEST_BATCH_SIZE})
  endif()
  # A fixed resource such as a well-known port: the binary's tests never overlap.
  # OpenGL tests need no lock: each process has its own context on a display that
  # stays up between clients (scripts/test starts it with -noreset).
  if(ARG_LOCK)
    set(cost 5)
  endif()
  # A slow test has its process to itself, within the per-test time-out.
  if("slow" IN_LIST ARG_LABELS)
    set(cost 30)
    set(batch 1)
  endif()
  # Tests that hold several slots come first, one taking over the slots of the one
  # before: among tests of one slot they would start only when that many slots
  # happened to be free together, at the very end.
  if(ARG_PROCESSORS)
    set(cost 60)
  endif()
  # Batches that run for minutes start among the first, so that the last minutes of
  # the suite are left to short tests: started in the order of the list, they would
  # start last and run on alone.
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  # The program's name is a label too: `ctest -L test_core_gl` runs its tests.
  list(JOIN ARG_LABELS "," labels)
  string(APPEND labels ",${target}")

  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(discover ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/test_batches.py discover
    --binary $<TARGET_FILE:${target}> --out ${ctest_file} --batch-size ${batch} --labels ${labels} --cost ${cost}
    --workdir ${CMAKE_BINARY_DIR} --environment ZV_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures)
  if(ARG_LOCK)
    list(APPEND discover --lock ${ARG_LOCK})
  endif()
  if(ARG_ALONE)
    list(APPEND discover --alone ${ARG_ALONE})
  endif()
  if(ARG_PROCESSORS)
    list(APPEND discover --processors ${ARG_PROCESSORS})
  endif()
  if(ARG_SUITES_APART)
    list(APPEND discover --suites-apart)
  endif()
  # The tests are listed as soon as the program is linked, beside the other build
  # steps; ctest lists them again when it starts only where that list is missing or
  # older than the program (a build stopped in between) or than the batch script.
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${discover} VERBATIM)
  list(JOIN discover " " command)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(NOT EXISTS \"$<TARGET_FILE:${target}>\")
  add_test(${target}_NOT_BUILT ${CMAKE_COMMAND} -E false)
  return()
endif()
if(NOT EXISTS \"${ctest_file}\" OR NOT \"${ctest_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\"
   OR NOT \"${ctest_file}\" IS_NEWER_THAN \"${include_file}\"
   OR NOT \"${ctest_file}\" IS_NEWER_THAN \"${CMAKE_SOURCE_DIR}/tests/support/test_batches.py\")
  execute_process(COMMAND ${command} RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    add_test(${target}_NOT_LISTED ${CMAKE_COMMAND} -E false)
    return()
  endif()
endif()
include(\"${ctest_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
