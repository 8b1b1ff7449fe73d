# The multi-start benchmark: cmake --build <dir> --target run_multistart_bench
# prints the speed-up of a multi-start search in worker processes against
# one worker, on a cost of about 1 ms per evaluation.
if(TARGET vorlin_octave_module AND VORLIN_OCTAVE_CLI)
  set(_multistart_bench_dir ${CMAKE_BINARY_DIR}/bench/octave/multistart)
  file(MAKE_DIRECTORY ${_multistart_bench_dir})
  add_custom_target(run_multistart_bench
    COMMAND ${VORLIN_OCTAVE_CLI} --no-gui --norc --no-history --quiet --eval
            "addpath('${PROJECT_SOURCE_DIR}/bench/octave'); addpath('${VORLIN_MODULE_DIR}'); bench_multistart"
    DEPENDS vorlin_octave_module
    WORKING_DIRECTORY ${_multistart_bench_dir}
    USES_TERMINAL
    VERBATIM)
endif()
