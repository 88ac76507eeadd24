# The program folder a user takes to a Windows machine (Windows trees only):
# package/program holds exactly the deliverables, the DLLs they load and the
# files they read beside them (pictures, the prompt sound, the manual); package/outside the stand-ins
# of the outside libraries with the printer driver's folders, which a real
# installation replaces with the real ones. Laid out on every build of the
# tree, and by scripts/package.sh for both architectures.
include_guard(GLOBAL)

set(KIV_DELIVERABLES kivprotocol conference ridure plax Brovix Papyra KIVPrinterAgent printersetup
    Filtrum Flexora reelo)
# The engine binds the voice, video and module libraries through its import
# table; the client loads ImageOle.dll by name; printersetup binds the
# printer's installer, which takes the driver from 32bit\ or 64bit\.
set(KIV_STAND_INS lumatrix sonarel parcello tallyra deskcast moviro capturo gimbalo ImageOle
    KIVPrinterInstaller)
set(KIV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(files)
foreach(target ${KIV_DELIVERABLES})
  list(APPEND files $<TARGET_FILE_NAME:${target}>)
endforeach()
set(stand_ins)
foreach(target ${KIV_STAND_INS})
  list(APPEND stand_ins $<TARGET_FILE_NAME:${target}>)
endforeach()
# Runs on every build: it takes a moment, and copying afresh leaves nothing
# stale behind.
add_custom_target(kiv_package ALL
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/package.py
          --bin ${KIV_BIN_DIR} --out ${KIV_PACKAGE_DIR}
          --deliverables ${files} --stand-ins ${stand_ins}
          --beside skin faces sound "KIV视频会议软件终端使用手册1.0.chm" --stand-in-beside 32bit 64bit
  COMMENT "Laying out the program folder in ${KIV_PACKAGE_DIR}"
  VERBATIM)
add_dependencies(kiv_package ${KIV_DELIVERABLES} ${KIV_STAND_INS} client_pictures ridure_pictures brovix_skin)
