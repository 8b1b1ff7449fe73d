# The Octave module: vorlin.mex, built by mkoctfile --mex from the gateway
# sources against Octave's installed headers, linked with the engine and the
# random source, and placed with its help file vorlin.m in one folder of the
# build tree (VORLIN_MODULE_DIR). Octave prefers a .mex file over a .m file of
# the same name in one folder, so calling vorlin runs the module while
# `help vorlin` reads the help text of vorlin.m.

find_program(VORLIN_MKOCTFILE NAMES mkoctfile)
find_program(VORLIN_OCTAVE_CLI NAMES octave-cli)
if(NOT VORLIN_MKOCTFILE)
  message(STATUS "mkoctfile not found: the Octave module vorlin.mex is not built")
  return()
endif()

set(VORLIN_MODULE_DIR ${CMAKE_BINARY_DIR}/octave)
set(VORLIN_MODULE ${VORLIN_MODULE_DIR}/vorlin.mex)
set(VORLIN_HELP_FILE ${VORLIN_MODULE_DIR}/vorlin.m)
set(VORLIN_MODULE_MAP ${PROJECT_SOURCE_DIR}/gateway/vorlin.map)
file(MAKE_DIRECTORY ${VORLIN_MODULE_DIR})

# The gateway's own sources (gateway/CMakeLists.txt), compiled by mkoctfile;
# the engine, the random source and the option table come as the libraries
# built with the rest of the tree. The headers the gateway includes: its own
# and the engine's public contract.
set(VORLIN_MODULE_SOURCES ${VORLIN_GATEWAY_SOURCES})
file(GLOB VORLIN_MODULE_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/gateway/*.h
     ${PROJECT_SOURCE_DIR}/engine/*.h)

# The module is compiled with the flags of the rest of the build, so that its
# numbers are those of the engine library: the same optimisation, no
# contraction into fused multiply-adds, no fast-math, no tuning to the build
# machine. Hidden visibility and the version script leave mexFunction as the
# only export. mkoctfile adds -pthread and -fopenmp through XTRA_CXXFLAGS;
# the module uses no OpenMP, so only -pthread is kept.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _vorlin_build_type)
list(JOIN VORLIN_FP_FLAGS " " _vorlin_fp_flags)  # the flags of the engine library
set(_vorlin_mex_cxxflags
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_vorlin_build_type}} -std=c++17 ${_vorlin_fp_flags} -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra")
string(STRIP "${_vorlin_mex_cxxflags}" _vorlin_mex_cxxflags)
string(REGEX REPLACE " +" " " _vorlin_mex_cxxflags "${_vorlin_mex_cxxflags}")

add_custom_command(
  OUTPUT ${VORLIN_MODULE}
  COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${_vorlin_mex_cxxflags}" "XTRA_CXXFLAGS=-pthread"
          ${VORLIN_MKOCTFILE} --mex -o ${VORLIN_MODULE}
          -I${PROJECT_SOURCE_DIR}/gateway -I${PROJECT_SOURCE_DIR}/engine
          ${VORLIN_MODULE_SOURCES}
          $<TARGET_FILE:vorlin_options> $<TARGET_FILE:qox_engine> $<TARGET_FILE:vorlin_random>
          $<TARGET_FILE:vorlin_evolution> -lm
          -Wl,--version-script=${VORLIN_MODULE_MAP}
  DEPENDS ${VORLIN_MODULE_SOURCES} ${VORLIN_MODULE_HEADERS} ${VORLIN_MODULE_MAP}
          qox_engine vorlin_random vorlin_options vorlin_evolution
  WORKING_DIRECTORY ${VORLIN_MODULE_DIR}
  COMMENT "Building the Octave module vorlin.mex with mkoctfile"
  VERBATIM)

add_custom_command(
  OUTPUT ${VORLIN_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/octave/vorlin.m ${VORLIN_HELP_FILE}
  DEPENDS ${PROJECT_SOURCE_DIR}/octave/vorlin.m
  COMMENT "Placing the help file vorlin.m next to vorlin.mex"
  VERBATIM)

# The Octave front end (vorlin_minimize and its companions, with their
# private helpers) is placed next to the module, as in an installed copy.
file(GLOB VORLIN_FRONT_END_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/octave/*.m
     ${PROJECT_SOURCE_DIR}/octave/private/*.m)
list(REMOVE_ITEM VORLIN_FRONT_END_FILES ${PROJECT_SOURCE_DIR}/octave/vorlin.m)
set(VORLIN_FRONT_END_COPIES)
foreach(_source IN LISTS VORLIN_FRONT_END_FILES)
  file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR}/octave ${_source})
  set(_copy ${VORLIN_MODULE_DIR}/${_relative})
  add_custom_command(
    OUTPUT ${_copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_source} ${_copy}
    DEPENDS ${_source}
    VERBATIM)
  list(APPEND VORLIN_FRONT_END_COPIES ${_copy})
endforeach()

# A front-end file removed from the sources leaves the build folder too, so
# that no test there can call what a fresh build lacks.
file(GLOB _placed ${VORLIN_MODULE_DIR}/*.m ${VORLIN_MODULE_DIR}/private/*.m)
foreach(_file IN LISTS _placed)
  file(RELATIVE_PATH _relative ${VORLIN_MODULE_DIR} ${_file})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/octave/${_relative})
    file(REMOVE ${_file})
  endif()
endforeach()

add_custom_target(vorlin_octave_module ALL DEPENDS ${VORLIN_MODULE} ${VORLIN_HELP_FILE} ${VORLIN_FRONT_END_COPIES})

# The Octave benchmark builds a MEX file of its own.
if(VORLIN_BUILD_BENCH)
  include(${PROJECT_SOURCE_DIR}/bench/octave/bench_octave.cmake)
endif()
