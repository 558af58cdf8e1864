# The tests of the Windows build, included from tests/CMakeLists.txt. The
# test support has Windows versions of its POSIX parts; the test files that
# need POSIX calls of their own are listed apart until they are ported.
include(GoogleTest)

add_library(test_support STATIC support/temp_dir.cc support/win32_temp_dir.cc
            support/win32_run_process.cc support/run_in.cc support/file_fault_disk.cc
            support/gettext_tools.cc)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(test_support PUBLIC GTest::gtest vox_test_kit)

# Under wine, a path of the build machine is found on drive Z:.
set(VOX_TEST_PATH_PREFIX "Z:" CACHE STRING "Prefix that makes a build path a path of the test machine")

function(vox_runs_programs target)
  target_compile_definitions(${target} PRIVATE
    VOXREP_PATH="${VOX_TEST_PATH_PREFIX}$<TARGET_FILE:VOXrep>"
    VOXAPPLY_PATH="${VOX_TEST_PATH_PREFIX}$<TARGET_FILE:VOXapply>"
    VOXSWAP_PATH="${VOX_TEST_PATH_PREFIX}$<TARGET_FILE:VOXswap>"
    VOXCLEAN_PATH="${VOX_TEST_PATH_PREFIX}$<TARGET_FILE:VOXclean>"
    VOX_VERSION="${PROJECT_VERSION}"
    VOX_SOURCE_DIR="${VOX_TEST_PATH_PREFIX}${PROJECT_SOURCE_DIR}")
  add_dependencies(${target} VOXrep VOXapply VOXswap VOXclean)
endfunction()

# Test files that call POSIX functions themselves (open, fork, chmod,
# symlink, sockets, setrlimit, utimensat in FileFaultDisk) and so do not
# build for Windows yet.
set(VOX_POSIX_ONLY_TESTS
    disk_test faulty_disk_test)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*_test.cc)
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*_test.cc)
# What only Windows has: console control events, the Win32 names and errors.
file(GLOB WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*_test.cc)
foreach(source ${UNIT_TESTS} ${E2E_TESTS} ${WINDOWS_TESTS})
  get_filename_component(name ${source} NAME_WE)
  if(name IN_LIST VOX_POSIX_ONLY_TESTS)
    continue()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE test_support rep_lib apply_lib swap_lib clean_lib
                        GTest::gtest_main)
  vox_runs_programs(${name})
  # Listed before each run rather than after the build: wine starts slowly.
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endforeach()
