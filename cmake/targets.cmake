# The program, its framework and the dialog layer. Sources are found by folder,
# so adding a file to a module needs no change here.

function(ombrel_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A library whose folder is still empty builds from one empty file.
file(WRITE ${CMAKE_BINARY_DIR}/empty.cpp "")
function(ombrel_library name)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${CMAKE_BINARY_DIR}/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
endfunction()

# The framework.
ombrel_sources(ZTSTD_SOURCES ${PROJECT_SOURCE_DIR}/std/*.cpp ${PROJECT_SOURCE_DIR}/common/*.cpp)
ombrel_library(ztstd ${ZTSTD_SOURCES})
target_include_directories(ztstd PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
target_link_libraries(ztstd PUBLIC ombrel_crypto ombrel_boost ZLIB::ZLIB
  advapi32 kernel32 user32 shell32 ole32 rpcrt4 ws2_32 version netapi32 dbghelp secur32)

# The dialog layer over raw Win32.
ombrel_sources(AFXLITE_SOURCES ${PROJECT_SOURCE_DIR}/afxlite/*.cpp)
ombrel_library(afxlite ${AFXLITE_SOURCES})
target_link_libraries(afxlite PUBLIC ztstd comctl32 comdlg32 gdi32 user32 shell32 shlwapi)

# The program: everything but its entry file is a library the tests link too.
ombrel_sources(OMBREL_APP_SOURCES ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.cpp)
list(FILTER OMBREL_APP_SOURCES EXCLUDE REGEX "/rovik/ombrel/main\\.cpp$")
ombrel_library(ombrel_app ${OMBREL_APP_SOURCES})
target_link_libraries(ombrel_app PUBLIC afxlite ztstd)

ombrel_sources(OMBREL_MAIN ${PROJECT_SOURCE_DIR}/rovik/ombrel/main.cpp)
ombrel_sources(OMBREL_RC ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.rc)
ombrel_sources(OMBREL_RC_INPUTS ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.ico ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.manifest)
if(OMBREL_MAIN)
  add_executable(ombrel WIN32 ${OMBREL_MAIN} ${OMBREL_RC})
  target_link_libraries(ombrel PRIVATE ombrel_app)
  target_link_options(ombrel PRIVATE -municode -mwindows)
  if(OMBREL_RC)
    set_property(SOURCE ${OMBREL_RC} APPEND PROPERTY OBJECT_DEPENDS ${OMBREL_RC_INPUTS})
  endif()
  # The shipped program carries no debug sections (they are most of its size
  # and cost start-up time); they stay beside it in ombrel.debug, linked by name.
  add_custom_command(TARGET ombrel POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:ombrel> $<TARGET_FILE_DIR:ombrel>/ombrel.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_DIR:ombrel>/ombrel.debug $<TARGET_FILE:ombrel>
    VERBATIM)
endif()
