function folder = multistart_private_path()
  % MULTISTART_PRIVATE_PATH  The folder of the multi-start helpers, which are
  % private to vorlin's Octave functions. Puts it, and the folder of those
  % functions, at the end of the path, behind the module, so that tests
  % reach the helpers directly.
  functions_folder = canonicalize_file_name(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave"));
  folder = fullfile(functions_folder, "private");
  addpath(functions_folder, "-end");
  addpath(folder, "-end");
end
