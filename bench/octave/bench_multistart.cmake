# The multi-start benchmark: cmake --build <dir> --target run_multistart_bench
# prints the speed-up of a multi-start search in worker processes against
# one worker, on a cost of about 1 ms per evaluation.
if(COMMAND run_octave_bench_script)
  run_octave_bench_script(run_multistart_bench bench_multistart)
endif()
