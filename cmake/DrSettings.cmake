# SPDX-License-Identifier: GPL-3.0-or-later
# Shared compile settings: one INTERFACE target every library and program links.
add_library(dr_settings INTERFACE)
target_compile_features(dr_settings INTERFACE cxx_std_20)
target_compile_definitions(dr_settings INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CAST_FROM_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(dr_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
endif()

if(DR_SANITIZE)
  target_compile_options(dr_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(dr_settings INTERFACE -fsanitize=address,undefined)
endif()

# dr_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# Builds one Qt Test program and registers it with CTest, always offscreen.
function(dr_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE dr_settings Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.config"
    TIMEOUT 300)
endfunction()

# The program's identity (version, release date, licence) for every target, Qt Core ones
# included: #include "informazioni.h".
string(SUBSTRING "${DR_DATA_RILASCIO}" 0 4 DR_ANNO_COPYRIGHT)
configure_file(${CMAKE_CURRENT_LIST_DIR}/informazioni.h.in ${PROJECT_BINARY_DIR}/generati/informazioni.h @ONLY)
target_include_directories(dr_settings INTERFACE ${PROJECT_BINARY_DIR}/generati)
