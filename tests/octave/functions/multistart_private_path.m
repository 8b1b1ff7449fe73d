function folder = multistart_private_path()
  % MULTISTART_PRIVATE_PATH  The folder of the multi-start helpers, which are
  % private to vorlin's Octave functions in the module folder. Puts it at
  % the end of the path, so that tests reach the helpers directly.
  folder = fullfile(getenv("VORLIN_MODULE_DIR"), "private");
  addpath(folder, "-end");
end
