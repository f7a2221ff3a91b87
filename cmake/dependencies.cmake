# Dependencies prepared by scripts/setup: zlib and Boost from Debian's packages,
# OpenSSL libcrypto cross-built from Debian's source package, GoogleTest from
# the sources the googletest package installs.

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(OMBREL_OPENSSL ${OMBREL_DEPS}/openssl)
# One of OpenSSL's static libraries as an imported target.
function(ombrel_import_openssl target file links what)
  if(NOT EXISTS ${OMBREL_OPENSSL}/lib/${file})
    message(FATAL_ERROR "${what} not found in ${OMBREL_OPENSSL}: run scripts/setup")
  endif()
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${OMBREL_OPENSSL}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${OMBREL_OPENSSL}/include
    INTERFACE_LINK_LIBRARIES "${links}")
endfunction()
ombrel_import_openssl(ombrel_crypto libcrypto.a "ws2_32;crypt32;gdi32" "OpenSSL")
# libssl only for starting OpenSSL with its error strings (the crypto module).
ombrel_import_openssl(ombrel_ssl libssl.a ombrel_crypto "OpenSSL's libssl")

# Boost is header-only here: a folder that holds only a link to the host's boost headers.
add_library(ombrel_boost INTERFACE)
target_include_directories(ombrel_boost SYSTEM INTERFACE ${OMBREL_DEPS}/boost-include)

set(OMBREL_GSOAP ${OMBREL_DEPS}/gsoap)

# spdlog, header-only, only for the trace benchmark's comparison.
add_library(ombrel_spdlog INTERFACE)
target_include_directories(ombrel_spdlog SYSTEM INTERFACE ${OMBREL_DEPS}/spdlog-include)
target_compile_definitions(ombrel_spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)

# nlohmann::json, header-only, only for the binary-form benchmark's comparison.
add_library(ombrel_nlohmann INTERFACE)
target_include_directories(ombrel_nlohmann SYSTEM INTERFACE ${OMBREL_DEPS}/nlohmann-include)
