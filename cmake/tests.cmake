# Unit tests, black-box tests of ombrel.exe, the agent test driver, helper
# programs for child-process tests and benchmarks. Each runs under Wine.

include(GoogleTest)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(OMBREL_TEST_LIBS ombrel_app afxlite ztstartup ztrpt ztpar ztenv ztcore)

# The agent test driver: a library for the tests and a command-line tool.
ombrel_sources(AGENTDRV_SOURCES ${PROJECT_SOURCE_DIR}/tests/driver/*.cpp)
list(FILTER AGENTDRV_SOURCES EXCLUDE REGEX "/tests/driver/main\\.cpp$")
if(AGENTDRV_SOURCES)
  add_library(agentdrv STATIC ${AGENTDRV_SOURCES})
  target_include_directories(agentdrv PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_link_libraries(agentdrv PUBLIC advapi32 user32 kernel32 gdi32 comctl32)
  list(APPEND OMBREL_TEST_LIBS agentdrv)
  ombrel_sources(AGENTDRV_MAIN ${PROJECT_SOURCE_DIR}/tests/driver/main.cpp)
  if(AGENTDRV_MAIN)
    add_executable(agentdrv_cli ${AGENTDRV_MAIN})
    set_target_properties(agentdrv_cli PROPERTIES OUTPUT_NAME agentdrv)
    target_link_libraries(agentdrv_cli PRIVATE agentdrv)
  endif()
endif()

# One GoogleTest program per folder.
function(ombrel_test_exe name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RESOURCE_LOCK;DESKTOP_TESTS" "")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  set(lock)
  if(arg_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${arg_RESOURCE_LOCK})
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${OMBREL_TEST_LIBS} ombrel_gsoap gmock gtest_main)
  if(TARGET ombrel)
    add_dependencies(${name} ombrel)
  endif()
  # Heavy stress tests (named *_Stress, or listed for their group) load the
  # machine: they take the agent tests' lock, so no timing check runs beside them.
  set(heavy "*_Stress")
  if(arg_DESKTOP_TESTS)
    string(APPEND heavy ":${arg_DESKTOP_TESTS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-${heavy}" PROPERTIES TIMEOUT 300 ${lock})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "${heavy}" PROPERTIES TIMEOUT 300 RESOURCE_LOCK desktop)
endfunction()

# Groups whose tests hold files across processes run alone, like the agent tests.
set(OMBREL_DESKTOP_LOCK_GROUPS io_holders io_locks)
# Per group: the tests (a test filter) that start many busy processes.
set(OMBREL_DESKTOP_TESTS_trc "TraceFileTest.Processes*:TraceProcesses.*")

file(GLOB unit_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*)
foreach(dir IN LISTS unit_dirs)
  if(IS_DIRECTORY ${dir})
    get_filename_component(group ${dir} NAME)
    ombrel_sources(group_sources ${dir}/*.cpp)
    if(group_sources AND group IN_LIST OMBREL_DESKTOP_LOCK_GROUPS)
      ombrel_test_exe(unit_${group} ${group_sources} RESOURCE_LOCK desktop)
    elseif(group_sources)
      ombrel_test_exe(unit_${group} ${group_sources} DESKTOP_TESTS "${OMBREL_DESKTOP_TESTS_${group}}")
    endif()
  endif()
endforeach()

ombrel_sources(AGENT_TEST_SOURCES ${PROJECT_SOURCE_DIR}/tests/agent/*.cpp)
if(AGENT_TEST_SOURCES)
  # Windows of one test must not cover or steal the focus of another's, and
  # the timing checks want an unloaded machine: one at a time.
  ombrel_test_exe(agent_tests ${AGENT_TEST_SOURCES} RESOURCE_LOCK desktop)
endif()

# Helper programs started by tests as child processes.
file(GLOB helper_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/helpers/*.cpp)
set(OMBREL_HELPERS)
foreach(src IN LISTS helper_sources)
  get_filename_component(helper ${src} NAME_WE)
  add_executable(${helper} ${src})
  target_include_directories(${helper} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_link_libraries(${helper} PRIVATE ${OMBREL_TEST_LIBS})
  list(APPEND OMBREL_HELPERS ${helper})
endforeach()
if(OMBREL_HELPERS)
  foreach(exe IN LISTS unit_dirs)
    get_filename_component(group ${exe} NAME)
    if(TARGET unit_${group})
      add_dependencies(unit_${group} ${OMBREL_HELPERS})
    endif()
  endforeach()
  if(TARGET agent_tests)
    add_dependencies(agent_tests ${OMBREL_HELPERS})
  endif()
endif()

# The stored forms' fuzz harness (binary and XML): CTest runs 20,000 inputs, scripts/fuzz as
# many as asked. CPU-heavy, so it keeps off the desktop tests' lane.
ombrel_sources(FUZZ_SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/*.cpp)
if(FUZZ_SOURCES)
  add_executable(parbin_fuzz ${FUZZ_SOURCES})
  target_include_directories(parbin_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  target_link_libraries(parbin_fuzz PRIVATE ${OMBREL_TEST_LIBS})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME parbin_fuzz_20000 COMMAND parbin_fuzz 20000 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(parbin_fuzz_20000 PROPERTIES TIMEOUT 300 RESOURCE_LOCK desktop)
endif()

# Benchmarks: one program per folder, not run by CTest.
file(GLOB bench_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*)
foreach(dir IN LISTS bench_dirs)
  if(IS_DIRECTORY ${dir})
    get_filename_component(bench ${dir} NAME)
    ombrel_sources(bench_sources ${dir}/*.cpp)
    if(bench_sources)
      add_executable(bench_${bench} ${bench_sources})
      target_include_directories(bench_${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
      target_link_libraries(bench_${bench} PRIVATE ${OMBREL_TEST_LIBS})
    endif()
  endif()
endforeach()

# The layering: no include of a layer the includer does not build on, no
# cycle between module folders or between layers.
add_test(NAME build_layers_hold
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/build/check-layers.py ${PROJECT_SOURCE_DIR} ${OMBREL_LAYER_MAP})

# The shipped program itself: format, imports and resources.
if(TARGET ombrel)
  # The crash event reaches the real event-log calls. Wine's debug channels
  # of a GUI program go to the Linux standard error it inherits, which only
  # a test outside Wine can read. The Debug key is machine-wide: _Serial.
  add_test(NAME ombrel_crash_event_reaches_the_event_log_Serial
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/eventlog-probe ${PROJECT_SOURCE_DIR}/cmake/wine-run
      $<TARGET_FILE:ombrel>)
  add_test(NAME ombrel_exe_is_pe32_with_system_imports
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/check-exe $<TARGET_FILE:ombrel>)
endif()
# Denials that only a non-root user meets, in a Wine prefix of uid 65534.
# The first run boots that prefix, as heavy as a stress test: it takes the
# agent tests' lock too.
if(TARGET io_denied_child)
  add_test(NAME io_permanent_denials_as_uid_65534
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/io-nobody $<TARGET_FILE_DIR:io_denied_child>
      ${CMAKE_BINARY_DIR}/wine-nobody)
  set_tests_properties(io_permanent_denials_as_uid_65534 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    RESOURCE_LOCK desktop)
endif()
if(TARGET bench_trace)
  target_link_libraries(bench_trace PRIVATE ombrel_spdlog)
endif()
if(TARGET bench_parbin)
  target_link_libraries(bench_parbin PRIVATE ombrel_nlohmann)
endif()

# The stand-in dump tool beside ombrel.exe, for the crash tests (not shipped).
if(TARGET ztdumper)
  target_link_options(ztdumper PRIVATE -municode)
  target_link_libraries(ztdumper PRIVATE dbghelp shell32)
endif()
# The real event-log calls. Wine stores no event but shows each call on the
# Linux standard error of the program, which only a test outside Wine reads.
if(TARGET eventlog_child)
  # A hosted instance logs under its instance suffix, not the event source.
  add_test(NAME eventlog_hosted_instance_logs_under_its_suffix
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/eventlog-expect ${PROJECT_SOURCE_DIR}/cmake/wine-run 0
      "OpenEventLogW \\(\\(null\\),L\"hostedinst1\"\\)"
      "ReportEventW \\([0-9A-Fa-f]*,0x0002,0x0001,0x00000007,00000000,0x0001,0x00000032,"
      "warn:eventlog:ReportEventW L\"Child event\""
      -- $<TARGET_FILE:eventlog_child> hostedinst1)
  add_test(NAME eventlog_main_instance_logs_under_the_event_source
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/eventlog-expect ${PROJECT_SOURCE_DIR}/cmake/wine-run 0
      "OpenEventLogW \\(\\(null\\),L\"ztcorvanta\"\\)"
      "ReportEventW \\([0-9A-Fa-f]*,0x0002,0x0001,0x00000007,00000000,0x0001,"
      -- $<TARGET_FILE:eventlog_child>)
endif()
# The program's report of a blocking-applications request it cannot show.
if(TARGET ombrel AND TARGET agentdrv_cli)
  add_test(NAME ombrel_blocking_failure_reaches_the_event_log
    COMMAND ${PROJECT_SOURCE_DIR}/tests/build/eventlog-expect ${PROJECT_SOURCE_DIR}/cmake/wine-run 0
      "OpenEventLogW \\(\\(null\\),L\"ztcorvanta\"\\)"
      "ReportEventW \\([0-9A-Fa-f]*,0x0002,0x0001,0x00000003,00000000,0x0001,"
      "warn:eventlog:ReportEventW L\"Could not display blocking processes info. #"
      -- $<TARGET_FILE:agentdrv_cli> run --mode 2 --value ZTRVK_PMBP_CAPTION:sz:Patch --timeout 60000)
  set_tests_properties(ombrel_blocking_failure_reaches_the_event_log PROPERTIES RESOURCE_LOCK desktop)
endif()
