# Precompiled headers (KIV_PCH). Most of a window unit's compile time goes to
# the window layer's headers (and with them <windows.h>), a good part of a
# test unit's to the test framework's. With KIV_PCH those are compiled once
# per tree, each kind into the header of one holder program, and every
# project target reuses the header of its kind:
#   kiv_pch_afx        targets that see the window layer's headers;
#   kiv_pch_gtest      test programs;
#   kiv_pch_afx_gtest  test programs that see the window layer's headers.
# A target sees the window layer's headers when afx reaches it through
# usage requirements. Targets are matched at the end of the configuration,
# when every one has been made. A unit that must not
# start with these headers sets SKIP_PRECOMPILE_HEADERS. The native tree
# (clang) builds its test programs on the test framework's header.
include_guard(GLOBAL)

if(NOT KIV_PCH)
  return()
endif()

# kiv_pch_links(TARGET OUT): whether TARGET reaches afx, and gtest, through
# what it links (OUT_afx, OUT_gtest).
function(kiv_pch_links target out)
  set(afx OFF)
  set(gtest OFF)
  set(seen)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending)
  endif()
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "^\\$<" OR NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item STREQUAL "afx")
      set(afx ON)
    elseif(item MATCHES "^(gtest|gmock|gtest_main|gmock_main)$")
      set(gtest ON)
    endif()
    get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out}_afx ${afx} PARENT_SCOPE)
  set(${out}_gtest ${gtest} PARENT_SCOPE)
endfunction()

# <winsock2.h> before <windows.h>, as units that use sockets include it.
set(KIV_PCH_AFX_HEADERS <winsock2.h> <afxwin.h> <afxext.h> <afxcmn.h> <afxdialogex.h>)
set(KIV_PCH_GTEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
set(KIV_PCH_STD_HEADERS <string> <vector> <memory> <functional> <map>)

# kiv_pch_holder(NAME HEADERS...): the program whose header is reused. A
# program, as position-independent code is compiled differently for programs
# and libraries in the native tree; there only programs reuse it. It takes
# the window layer's include folder, not the layer itself, so that the layer
# may build on it too.
function(kiv_pch_holder name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  target_compile_options(${name} PRIVATE ${KIV_WARNINGS})
  kiv_no_fuzz_coverage(${name})
  foreach(header ${ARGN})
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

function(kiv_pch_share)
  get_property(targets GLOBAL PROPERTY KIV_PROJECT_TARGETS)
  list(REMOVE_DUPLICATES targets)
  if(TARGET afx)
    get_target_property(afx_include afx INTERFACE_INCLUDE_DIRECTORIES)
    kiv_pch_holder(kiv_pch_afx ${KIV_PCH_AFX_HEADERS} ${KIV_PCH_STD_HEADERS})
    target_include_directories(kiv_pch_afx PRIVATE ${afx_include})
  endif()
  if(KIV_TESTS)
    kiv_pch_holder(kiv_pch_gtest ${KIV_PCH_GTEST_HEADERS} ${KIV_PCH_STD_HEADERS})
    target_link_libraries(kiv_pch_gtest PRIVATE GTest::gmock)
    if(TARGET afx)
      kiv_pch_holder(kiv_pch_afx_gtest ${KIV_PCH_AFX_HEADERS} ${KIV_PCH_GTEST_HEADERS} ${KIV_PCH_STD_HEADERS})
      target_include_directories(kiv_pch_afx_gtest PRIVATE ${afx_include})
      target_link_libraries(kiv_pch_afx_gtest PRIVATE GTest::gmock)
    endif()
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" OR
       (NOT WIN32 AND NOT type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    kiv_pch_links(${target} links)
    if(target STREQUAL "afx")
      set(links_afx ON)
    endif()
    set(holder)
    if(links_afx AND links_gtest AND TARGET kiv_pch_afx_gtest)
      set(holder kiv_pch_afx_gtest)
    elseif(links_afx AND TARGET kiv_pch_afx)
      set(holder kiv_pch_afx)
    elseif(links_gtest AND TARGET kiv_pch_gtest)
      set(holder kiv_pch_gtest)
    endif()
    if(holder)
      # Built as its holder is (test programs build without the fuzzer's
      # coverage in the native tree).
      kiv_no_fuzz_coverage(${target})
      target_precompile_headers(${target} REUSE_FROM ${holder})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kiv_pch_share)
