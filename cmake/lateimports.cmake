# Libraries that ombrel.exe loads at the first call of one of their functions
# (rovik/lateimports): the stubs are linked ahead of every library into the
# program and into the test of the stubs, nowhere else.
add_library(ombrel_lateimports OBJECT ${PROJECT_SOURCE_DIR}/rovik/lateimports/lateimports.cpp)
target_include_directories(ombrel_lateimports PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
foreach(target IN ITEMS ombrel unit_lateimports)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:ombrel_lateimports>)
endforeach()
