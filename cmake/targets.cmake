# The framework in layers, the dialog layer and the program, bottom up.
# docs/architecture.md says what each layer may use.
#
# A layer is a static library made of whole module folders; sources are found
# by folder, so a new file in a module needs no change here, and a module
# folder listed below builds into its layer as soon as it appears. A layer
# compiles against its own module folders (PRIVATE) and the public headers
# under include/ of its own and the layers it links (PUBLIC): an include of a
# private header of another layer, or of a public header of a layer above,
# finds no file and the build fails.

function(ombrel_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Include folders are trees of links into the sources, one tree per layer.
set(OMBREL_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)
file(REMOVE_RECURSE ${OMBREL_LAYERS_DIR})
set(OMBREL_LAYER_MAP ${OMBREL_LAYERS_DIR}/layers.txt)
file(WRITE ${OMBREL_LAYER_MAP} "")

function(ombrel_link_folder folder tree)
  get_filename_component(parent ${tree}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
endfunction()

function(ombrel_link_headers folder tree)
  get_filename_component(parent ${tree}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/include/${folder} ${tree}/${folder} SYMBOLIC)
endfunction()

# ombrel_layer(<target>
#   MODULES <folders>        all sources below each folder; its headers are private
#   FLAT_MODULES <folders>   the sources directly in each folder only
#   HEADERS <folders>        public header folders under include/
#   USES <layers>            the layers it builds on
#   BORROWS <headers>        single private headers of a lower layer it may use
#   LIBS <libraries>         outside libraries
#   EXCLUDE <regex>)         sources that belong to no layer
function(ombrel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "MODULES;FLAT_MODULES;HEADERS;USES;BORROWS;LIBS")
  set(private ${OMBREL_LAYERS_DIR}/${name}/private)
  set(public ${OMBREL_LAYERS_DIR}/${name}/public)
  file(MAKE_DIRECTORY ${private} ${public})
  set(sources)
  string(REPLACE ";" " " used "${arg_USES}")
  set(map "layer ${name} uses ${used}\n")
  foreach(module IN LISTS arg_MODULES arg_FLAT_MODULES)
    ombrel_link_folder(${module} ${private})
    string(APPEND map "module ${name} ${module}\n")
  endforeach()
  foreach(module IN LISTS arg_MODULES)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${module}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(module IN LISTS arg_FLAT_MODULES)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${module}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(borrowed IN LISTS arg_BORROWS)
    ombrel_link_folder(${borrowed} ${private})
    string(APPEND map "borrows ${name} ${borrowed}\n")
  endforeach()
  foreach(header IN LISTS arg_HEADERS)
    ombrel_link_headers(${header} ${public})
    string(APPEND map "headers ${name} include/${header}\n")
  endforeach()
  file(APPEND ${OMBREL_LAYER_MAP} "${map}")
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PRIVATE ${private} PUBLIC ${public})
  target_link_libraries(${name} PUBLIC ${arg_USES} ${arg_LIBS})
endfunction()

# Core runtime: counted objects, fatal stop, errors, tracing, memory, text
# conversions, time, platform wrappers, file access, threads, string pool.
# In the folders the order is base, trc, err, memory, conv, strings, time,
# ztcspwd, win32, io, thr, strpool, network: each includes only those before it.
ombrel_layer(ztcore
  MODULES std/base std/trc std/err std/memory std/strings std/time std/ztcspwd std/win32 std/io/ztio
    std/thr std/strpool std/network std/curl std/opentracing
  HEADERS std/base std/trc std/err std/memory std/conv std/time std/io std/ztcspwd std/win32 std/thr
    std/strpool std/network
  LIBS ombrel_ssl ombrel_crypto ombrel_boost ZLIB::ZLIB
    advapi32 kernel32 user32 shell32 ole32 rpcrt4 ws2_32 version netapi32 dbghelp secur32)

# Environment: framework start and stop, instance suffix, data roots, host
# facts, trace settings, temporary root; locks, temporary storage,
# configuration and limits; the thread store.
ombrel_layer(ztenv
  MODULES std/hstd std/conf std/limits std/thrstore std/tmstg std/stress
  FLAT_MODULES std/io
  HEADERS std/hstd std/conf std/limits std/thrstore std/tmstg
  BORROWS std/thr/ztautofilesem.h
  USES ztcore)

# Parameter container.
ombrel_layer(ztpar
  MODULES std/par
  HEADERS std/par
  USES ztenv
  BORROWS std/trc/tracestream.h)

# Reporting: the global reporter, the socket reporter, the busy handler.
ombrel_layer(ztrpt
  MODULES std/rpt
  HEADERS std/rpt
  USES ztenv)

# Process start-up and shut-down, crash handling.
ombrel_layer(ztstartup
  MODULES common
  HEADERS common
  USES ztpar ztrpt ztenv)

# The dialog layer over raw Win32.
ombrel_layer(afxlite
  HEADERS
  USES ztcore
  LIBS comctl32 comdlg32 gdi32 user32 shell32 shlwapi)
ombrel_sources(AFXLITE_SOURCES ${PROJECT_SOURCE_DIR}/afxlite/*.cpp)
target_sources(afxlite PRIVATE ${AFXLITE_SOURCES})
# Its headers beside the sources are its interface.
ombrel_link_folder(afxlite ${OMBREL_LAYERS_DIR}/afxlite/public)
file(APPEND ${OMBREL_LAYER_MAP} "module afxlite afxlite\n")

# The program: everything but its entry file is a library the tests link too.
ombrel_layer(ombrel_app
  MODULES rovik/ombrel
  EXCLUDE "/rovik/ombrel/main\\.cpp$"
  USES afxlite ztstartup)

ombrel_sources(OMBREL_MAIN ${PROJECT_SOURCE_DIR}/rovik/ombrel/main.cpp)
ombrel_sources(OMBREL_RC ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.rc)
ombrel_sources(OMBREL_RC_INPUTS ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.ico ${PROJECT_SOURCE_DIR}/rovik/ombrel/*.manifest)
if(OMBREL_MAIN)
  add_executable(ombrel WIN32 ${OMBREL_MAIN} ${OMBREL_RC})
  target_link_libraries(ombrel PRIVATE ombrel_app)
  target_include_directories(ombrel PRIVATE ${OMBREL_LAYERS_DIR}/ombrel_app/private)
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
