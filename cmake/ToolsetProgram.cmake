# Every program, each added by add_toolset_program: a target that builds them all, on which the
# example and the tests that span the programs depend, and the list of their names in the order
# they are added (the global property TOOLSET_PROGRAMS), which the installation reads.
add_custom_target(toolset_programs)

# add_toolset_program(<name> <entry source> LIBRARIES <libs...> [DEFINITIONS <defs...>])
# One deliverable: its entry, compiled for this program alone, linked with the tool's logic.
function(add_toolset_program name entry)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${name} ${entry})
  add_dependencies(toolset_programs ${name})
  set_property(GLOBAL APPEND PROPERTY TOOLSET_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  if(TOOLSET_STATIC)
    # The programs need nothing from libstdc++ at run time; linking everything in
    # spares them the dynamic loader's work, which dominates a run of a few milliseconds.
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# add_bilingual_programs(<name> <entry source> LIBRARIES <libs...>)
# Both builds of a bilingual tool from the same sources: <name> with Japanese messages by
# default, <name>a with romanized ones.
function(add_bilingual_programs name entry)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  add_toolset_program(${name} ${entry} LIBRARIES ${ARG_LIBRARIES} DEFINITIONS DEFAULT_ROMANIZED=0)
  add_toolset_program(${name}a ${entry} LIBRARIES ${ARG_LIBRARIES} DEFINITIONS DEFAULT_ROMANIZED=1)
endfunction()

# toolset_test_code(<target>)
# Code that only the tests run: compiled quickly (no optimisation in a release build, where the
# test code's compile time dominates the build and its speed does not matter), and linked
# without whole-program optimisation. The libraries it links keep their optimised code.
# clang makes no fat LTO objects: its libraries hold only bitcode, which the link of the test
# code then has to compile (with the whole-program option at link time alone).
function(toolset_test_code target)
  set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION OFF)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>)
  if(CMAKE_INTERPROCEDURAL_OPTIMIZATION AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -fno-lto)
  elseif(CMAKE_INTERPROCEDURAL_OPTIMIZATION AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_link_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_IPO})
  endif()
endfunction()

# add_toolset_tests(<name> SOURCES <files...> LIBRARIES <libs...> [PROGRAMS <programs run...>]
#                   [LABELS <labels of every test...>])
function(add_toolset_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;PROGRAMS;LABELS" ${ARGN})
  if(NOT TOOLSET_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # Only the programs (toolset_programs) go to bin/; each test program stays beside its unit.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  toolset_test_code(${name})
  # GoogleTest and the standard headers, parsed once for every test program; and the program's
  # sources compiled as one (a unity build), so that the templates they share, GoogleTest's
  # above all, are compiled once for the program instead of once a file: it takes a fifth less
  # time. Names at file scope (in the unnamed namespace too) must differ between the files of
  # one test program.
  target_precompile_headers(${name} REUSE_FROM testing_support)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  if(ARG_PROGRAMS)
    add_dependencies(${name} ${ARG_PROGRAMS})
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Under emulation every start of a test program takes a large part of a second: each test
    # program is one test that runs all its cases, instead of one test per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  else()
    # Each case of a parameterised suite is named by the suite's name generator alone, not by its
    # printed value as well: CTest names stay short ASCII identifiers.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
