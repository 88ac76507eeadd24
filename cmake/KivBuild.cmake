# Shared build rules of the project's deliverables and tests.
include_guard(GLOBAL)

# Rebuilds of an unchanged unit come from the compiler cache where there is one.
# With KIV_PCH, units built on a precompiled header are cached too: the
# header's time stamps and the macros defined around it do not make them
# differ.
option(KIV_PCH "Build the project's units on precompiled headers of the window layer and the test framework" OFF)
find_program(KIV_CCACHE ccache)
if(KIV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${KIV_CCACHE})
  if(KIV_PCH)
    set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KIV_CCACHE})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

set(KIV_WINDOWS ${WIN32})
if(WIN32)
  enable_language(RC)
  # One C++ runtime in the process: every module links the runtime DLLs,
  # which are copied into the program folder, so that strings and lists may
  # be allocated in one module and freed in another.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # ld.lld's PE side knows no --push-state: a whole archive is bracketed
  # by --whole-archive and --no-whole-archive instead.
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(KIV_RUNTIME_DLLS)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${path}")
      foreach(dir /usr/${KIV_MINGW_TRIPLE}/lib /usr/${KIV_MINGW_TRIPLE}/bin)
        if(EXISTS ${dir}/${dll})
          set(path ${dir}/${dll})
        endif()
      endforeach()
    endif()
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      list(APPEND KIV_RUNTIME_DLLS ${path})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${KIV_BIN_DIR})
  file(COPY ${KIV_RUNTIME_DLLS} DESTINATION ${KIV_BIN_DIR})
  # Tests run only where the programs can run: the 64-bit build under Wine.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KIV_RUN_TESTS ON)
    # Each prefix on a display of its own, whatever DISPLAY says: on one
    # display the two screens' window tests would cover each other's windows.
    set(CMAKE_CROSSCOMPILING_EMULATOR env KIV_OWN_DISPLAY=1 ${CMAKE_SOURCE_DIR}/scripts/wine-run
                                      --prefix ${CMAKE_BINARY_DIR}/wineprefix)
    # A second prefix with a display of its own, for window tests that need
    # nothing of the first prefix but a screen (LOCK second_screen).
    set(KIV_SECOND_SCREEN_EMULATOR env KIV_OWN_DISPLAY=1 ${CMAKE_SOURCE_DIR}/scripts/wine-run
                                   --prefix ${CMAKE_BINARY_DIR}/wineprefix-2)
  else()
    set(KIV_RUN_TESTS OFF)
  endif()
elseif(KIV_BENCH)
  # Benchmarks measure the code as it ships: optimised, not instrumented.
  set(KIV_RUN_TESTS OFF)
else()
  set(KIV_RUN_TESTS ON)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # ld.lld links the sanitized test programs in a third of GNU ld's time.
  find_program(KIV_LLD ld.lld)
  if(KIV_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
  if(KIV_FUZZ)
    # Every unit is instrumented for the fuzzer's coverage; only the fuzz
    # programs link its driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

set(KIV_WARNINGS -Wall -Wextra)
# clang's -Wall also warns of an override that hides a base's other
# overloads of the name, as the engine's ports do on purpose (one class
# answering several interfaces); gcc, which builds every unit in the
# Windows trees, asks nothing of the kind at this level.
# Nor does it ask about a field kept for a record's layout and never read,
# or a test assigning an object to itself on purpose.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND KIV_WARNINGS -Wno-overloaded-virtual -Wno-unused-private-field -Wno-self-assign-overloaded)
endif()
if(KIV_WERROR)
  list(APPEND KIV_WARNINGS -Werror)
endif()

# Applies the project's warnings (third-party code is built without them).
function(kiv_project_target target)
  target_compile_options(${target} PRIVATE ${KIV_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY KIV_PROJECT_TARGETS ${target})
endfunction()

# In the tree that also builds the fuzz targets, a unit no fuzz target
# links (a test's own, the test framework) builds without the fuzzer's
# coverage, which about doubles the compile time of a test unit. It keeps
# the sanitizers.
function(kiv_no_fuzz_coverage target)
  if(KIV_FUZZ AND TARGET ${target})
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# kiv_add_program_test(TARGET TIMEOUT seconds [LOCK resource...])
# The test program TARGET as one ctest test of the same name that runs all
# its cases in one process, from the program folder.
function(kiv_add_program_test target)
  cmake_parse_arguments(P "" "TIMEOUT" "LOCK" ${ARGN})
  kiv_screen_of(${target} "${P_LOCK}")
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${KIV_BIN_DIR})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${P_TIMEOUT})
  if(P_LOCK)
    kiv_lock_cost(cost "${P_LOCK}")
    set_tests_properties(${target} PROPERTIES RESOURCE_LOCK "${P_LOCK}" ${cost})
  endif()
endfunction()

# The window tests take turns on a screen: those holding client_windows on
# the first prefix's display, those holding second_screen on the second
# prefix's. Each screen's turns are the longest chain of the Windows test
# run, so a screen's test starts before any other whenever its screen is
# free (ctest starts the costliest ready test first): a turn that waits for
# a free slot lengthens the whole run.
# The tests of another lock (a printer, the crash dumps) take turns too, and
# start next.
set(KIV_SCREEN_LOCKS client_windows second_screen)
function(kiv_lock_cost out locks)  # OUT: "COST n" for a test that takes turns, else nothing
  set(cost)
  foreach(lock ${locks})
    if(lock IN_LIST KIV_SCREEN_LOCKS)
      set(cost COST 1000)
    elseif(NOT cost)
      set(cost COST 500)
    endif()
  endforeach()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()
function(kiv_screen_of target locks)  # runs TARGET under the second prefix when it holds that screen
  if("second_screen" IN_LIST locks AND KIV_SECOND_SCREEN_EMULATOR AND TARGET ${target})
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${KIV_SECOND_SCREEN_EMULATOR}")
  endif()
endfunction()

# kiv_add_gtest(NAME SOURCES a.cpp ... [LIBS x y] [WINDOWS_ONLY] [LOCK resource]
#               [TIMEOUT seconds] [ISOLATED])
# A GoogleTest program. With LOCK, no two of its tests holding the same
# resource run at the same time. The program is one ctest test that runs
# every case and may take five times TIMEOUT (120 s unless given), or one
# test a part where NAME_PARTS lists gtest filters: starting
# a process costs more than most cases do, under Wine and natively alike
# (a sanitized test program takes a third of a second of CPU to start). An
# ISOLATED program, whose cases must not share a process, keeps a test per
# case, each of which may take TIMEOUT.
function(kiv_add_gtest name)
  cmake_parse_arguments(T "WINDOWS_ONLY;ISOLATED" "LOCK;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT KIV_TESTS OR (T_WINDOWS_ONLY AND NOT WIN32))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  kiv_project_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock_main)
  kiv_no_fuzz_coverage(${name})
  if(NOT KIV_RUN_TESTS)
    return()
  endif()
  kiv_screen_of(${name} "${T_LOCK}")
  if(NOT T_ISOLATED AND DEFINED ${name}_PARTS)
    # A long program whose cases fall into parts (given before the call as
    # gtest filters in ${name}_PARTS) runs as one ctest test a part, side by
    # side: each part still starts only one process.
    math(EXPR timeout "${T_TIMEOUT} * 5")
    set(lock)
    if(T_LOCK)
      kiv_lock_cost(cost "${T_LOCK}")
      set(lock RESOURCE_LOCK "${T_LOCK}" ${cost})
    endif()
    set(part_number 0)
    foreach(part ${${name}_PARTS})
      math(EXPR part_number "${part_number} + 1")
      add_test(NAME ${name}.${part_number} COMMAND ${name} --gtest_filter=${part}
               WORKING_DIRECTORY ${KIV_BIN_DIR})
      # A program long enough to be split starts early: its parts are among
      # the longest tests.
      set_tests_properties(${name}.${part_number} PROPERTIES TIMEOUT ${timeout} COST 500 ${lock})
    endforeach()
    return()
  endif()
  if(NOT T_ISOLATED)
    math(EXPR timeout "${T_TIMEOUT} * 5")
    kiv_add_program_test(${name} TIMEOUT ${timeout} LOCK ${T_LOCK})
    return()
  endif()
  set(lock)
  if(T_LOCK)
    kiv_lock_cost(cost "${T_LOCK}")
    set(lock RESOURCE_LOCK ${T_LOCK} ${cost})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT ${T_TIMEOUT} ${lock}
                       WORKING_DIRECTORY ${KIV_BIN_DIR})
endfunction()

enable_testing()
include(GoogleTest)

include(KivPch)
