# The SOAP runtime behind the XML form of the parameter container: its source
# comes from scripts/setup (never from the repository), the serializers are
# generated at build time by the host soapcpp2 from the binding header, and
# cmake/gsoap-rewrite.py routes every error the runtime sets and every socket
# it makes through the framework's hooks. Compiled once, into the
# parameter-container layer.

if(NOT EXISTS ${OMBREL_GSOAP}/stdsoap2.cpp)
  message(FATAL_ERROR "gSOAP runtime not found in ${OMBREL_GSOAP}: run scripts/setup")
endif()
find_program(OMBREL_SOAPCPP2 soapcpp2 REQUIRED)
find_program(OMBREL_PYTHON3 python3 REQUIRED)

set(OMBREL_GSOAP_GEN ${CMAKE_BINARY_DIR}/gsoap)
set(OMBREL_GSOAP_BINDING ${PROJECT_SOURCE_DIR}/std/par/gsoap/ztparsoap.gsoap)
set(OMBREL_GSOAP_OUTPUTS
  ${OMBREL_GSOAP_GEN}/stdsoap2.cpp ${OMBREL_GSOAP_GEN}/stdsoap2.h
  ${OMBREL_GSOAP_GEN}/soapC.cpp ${OMBREL_GSOAP_GEN}/soapH.h ${OMBREL_GSOAP_GEN}/soapStub.h)
add_custom_command(
  OUTPUT ${OMBREL_GSOAP_OUTPUTS}
  COMMAND ${OMBREL_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/gsoap-rewrite.py
    ${OMBREL_GSOAP_GEN} ${OMBREL_GSOAP} ${OMBREL_SOAPCPP2} ${OMBREL_GSOAP_BINDING}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/gsoap-rewrite.py ${OMBREL_GSOAP_BINDING}
    ${OMBREL_GSOAP}/stdsoap2.cpp ${OMBREL_GSOAP}/stdsoap2.h
  COMMENT "Generating the SOAP serializers and rewriting the runtime"
  VERBATIM)
add_custom_target(ombrel_gsoap_sources DEPENDS ${OMBREL_GSOAP_OUTPUTS})

# What every user of the runtime's headers compiles with: the layout of the
# context depends on these. No global namespace table: each context is given
# the XML form's own.
add_library(ombrel_gsoap INTERFACE)
target_include_directories(ombrel_gsoap SYSTEM INTERFACE ${OMBREL_GSOAP_GEN} ${PROJECT_SOURCE_DIR}/std/par/gsoap)
target_compile_definitions(ombrel_gsoap INTERFACE WITH_SOAPDEFS_H WITH_C_LOCALE HAVE_STRTOD_L WITH_NONAMESPACES)
add_dependencies(ombrel_gsoap ombrel_gsoap_sources)

add_library(ztgsoap OBJECT ${OMBREL_GSOAP_GEN}/stdsoap2.cpp ${OMBREL_GSOAP_GEN}/soapC.cpp)
target_link_libraries(ztgsoap PRIVATE ombrel_gsoap)
# Third-party code: its warnings are not ours to fix.
target_compile_options(ztgsoap PRIVATE -w)

target_sources(ztpar PRIVATE $<TARGET_OBJECTS:ztgsoap>)
target_link_libraries(ztpar PRIVATE ombrel_gsoap)
