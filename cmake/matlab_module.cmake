# MATLAB's MEX module, built with matlab_add_mex when CMake finds MATLAB
# (nothing happens, and nothing is printed, when it does not). The same
# sources and floating-point flags as the Octave module; the result is
# build/matlab/vorlin.<mexext>, next to a copy of the help file vorlin.m.
# Untested: no MATLAB was available when this was written.
option(VORLIN_BUILD_MATLAB "Build the MATLAB module when CMake finds MATLAB" ON)
if(NOT VORLIN_BUILD_MATLAB)
  return()
endif()
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(NOT Matlab_FOUND)
  return()
endif()

# The source lists of engine/CMakeLists.txt and gateway/CMakeLists.txt.
set(_vorlin_matlab_sources ${VORLIN_MODULE_ALL_SOURCES})
set(VORLIN_MATLAB_DIR ${CMAKE_BINARY_DIR}/matlab)
# R2017b: the separate-complex API (mxGetPr, mxIsComplex) that the gateway uses.
matlab_add_mex(NAME vorlin_matlab_module MODULE SRC ${_vorlin_matlab_sources} OUTPUT_NAME vorlin R2017b)
target_include_directories(vorlin_matlab_module PRIVATE ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/gateway)
target_compile_options(vorlin_matlab_module PRIVATE ${VORLIN_FP_FLAGS})
set_target_properties(vorlin_matlab_module PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VORLIN_MATLAB_DIR}
                      RUNTIME_OUTPUT_DIRECTORY ${VORLIN_MATLAB_DIR})
add_custom_command(TARGET vorlin_matlab_module POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/octave/vorlin.m
                           ${VORLIN_MATLAB_DIR}/vorlin.m
                   VERBATIM)
message(STATUS "MATLAB found (${Matlab_ROOT_DIR}): building build/matlab/vorlin.${Matlab_MEX_EXTENSION}")
