function folder = multistart_private_path()
  % MULTISTART_PRIVATE_PATH  The folder of the multi-start helpers, which are
  % private to vorlin's Octave functions; tests put it on the path to reach
  % them directly.
  folder = fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private");
  folder = canonicalize_file_name(folder);
end
