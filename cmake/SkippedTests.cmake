# Skipped tests and their reasons. CTest's summary names the tests it skipped but not why; the
# build folder's CTestCustom.cmake, which CTest reads before a run, has it run
# testing/skipped_tests.sh after the tests, which prints each skipped test with its reason from
# CTest's log of the run.
if(TOOLSET_TESTS)
  get_filename_component(summary ${CMAKE_CURRENT_LIST_DIR}/../testing/skipped_tests.sh ABSOLUTE)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CTestCustom.cmake CONTENT [[
# Made by the build (cmake/SkippedTests.cmake): each skipped test named with its reason after
# CTest's summary.
set(CTEST_CUSTOM_POST_TEST "sh \"@summary@\" \"@PROJECT_BINARY_DIR@\"")
]] @ONLY)
endif()

# toolset_test_may_skip(<test>...)
# Tests that skip, where something they need is missing, by printing a line
# "SKIPPED: <reason>" and ending with status 77. CTest counts them as skipped by the status; the
# line marks the skip in CTest's log too (which records no status), where the summary of
# skipped tests finds it. GoogleTest's cases need nothing of this: gtest_discover_tests marks
# theirs.
function(toolset_test_may_skip)
  set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE 77 SKIP_REGULAR_EXPRESSION "SKIPPED: ")
endfunction()
