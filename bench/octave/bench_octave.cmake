# The Octave benchmark: a bare MEX loop of mexCallMATLAB calls (the host's
# floor), built with the module's flags, and a target that runs
# bench_overhead.m against it and the module. Included by
# cmake/octave_module.cmake once the module target exists.
set(VORLIN_BENCH_OCTAVE_DIR ${CMAKE_BINARY_DIR}/bench/octave)
set(VORLIN_BARE_CALL_LOOP ${VORLIN_BENCH_OCTAVE_DIR}/bare_call_loop.mex)
file(MAKE_DIRECTORY ${VORLIN_BENCH_OCTAVE_DIR})

add_custom_command(
  OUTPUT ${VORLIN_BARE_CALL_LOOP}
  COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${_vorlin_mex_cxxflags}" "XTRA_CXXFLAGS=-pthread"
          ${VORLIN_MKOCTFILE} --mex -o ${VORLIN_BARE_CALL_LOOP}
          ${PROJECT_SOURCE_DIR}/bench/octave/bare_call_loop.cpp
          -Wl,--version-script=${VORLIN_MODULE_MAP}
  DEPENDS ${PROJECT_SOURCE_DIR}/bench/octave/bare_call_loop.cpp ${VORLIN_MODULE_MAP}
  WORKING_DIRECTORY ${VORLIN_BENCH_OCTAVE_DIR}
  COMMENT "Building the Octave benchmark's bare_call_loop.mex"
  VERBATIM)
add_custom_target(vorlin_octave_bench_module ALL DEPENDS ${VORLIN_BARE_CALL_LOOP})

# run_octave_bench_script(TARGET SCRIPT [DEPENDS ...]): a target that runs
# SCRIPT (a .m file of bench/octave) in octave-cli with the module and the
# benchmark's own MEX folder on the path, in the benchmark's build folder.
function(run_octave_bench_script target script)
  if(NOT VORLIN_OCTAVE_CLI)
    return()
  endif()
  add_custom_target(${target}
    COMMAND ${VORLIN_OCTAVE_CLI} --no-gui --norc --no-history --quiet --eval
            "addpath('${PROJECT_SOURCE_DIR}/bench/octave'); addpath('${VORLIN_BENCH_OCTAVE_DIR}'); addpath('${VORLIN_MODULE_DIR}'); ${script}"
    DEPENDS vorlin_octave_module ${ARGN}
    WORKING_DIRECTORY ${VORLIN_BENCH_OCTAVE_DIR}
    USES_TERMINAL
    VERBATIM)
endfunction()

# cmake --build <dir> --target run_octave_bench      (module against the bare loop)
run_octave_bench_script(run_octave_bench bench_overhead vorlin_octave_bench_module)
# cmake --build <dir> --target run_front_end_bench   (vorlin_minimize against the host's floor)
run_octave_bench_script(run_front_end_bench bench_front_end vorlin_octave_bench_module)
# cmake --build <dir> --target run_fixed_cost_bench  (what a call costs besides its evaluations, part by part)
run_octave_bench_script(run_fixed_cost_bench bench_fixed_cost)
# cmake --build <dir> --target run_evaluate_call_bench   (one-point evaluations through the record)
run_octave_bench_script(run_evaluate_call_bench bench_evaluate_call)
# cmake --build <dir> --target run_constrained_bench  (a constrained call per evaluation)
run_octave_bench_script(run_constrained_bench bench_constrained)
