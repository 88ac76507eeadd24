# ld.lld links the Windows images: a test program of the x86_64 tree in
# about 0.3 s, where GNU ld takes 10 to 15 s, and the test programs are
# many. gcc's cross driver was configured with a fixed linker and finds
# ld.lld only under "/usr/bin/<triple>-ld.lld" (scripts/setup.sh puts it
# there); without it the driver would quietly fall back to GNU ld, so this
# says so and keeps GNU ld.
if(EXISTS /usr/bin/${KIV_MINGW_TRIPLE}-ld.lld)
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=lld)
  endforeach()
else()
  message(WARNING "/usr/bin/${KIV_MINGW_TRIPLE}-ld.lld is missing (scripts/setup.sh adds it): linking with GNU ld, much more slowly")
endif()
