% Every ```matlab block of the README runs as it stands, in the order of the
% README, in a fresh octave-cli started in a folder laid out like the root
% of the repository (build/ is the build tree, octave/ the sources), with
% nothing on the path that the README does not add itself.

readme = fileread(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "README.md"));
blocks = regexp(readme, "```matlab\n(.*?)```", "tokens");
expect_true(numel(blocks) >= 3, "matlab blocks found in the README: %d", numel(blocks));
expect_true(! isempty(strfind(blocks{1}{1}, "vorlin_minimize(")), "the first block uses the front end");

mkdir("root");
module_dir = getenv("VORLIN_MODULE_DIR");
[status, text] = system(sprintf("ln -s '%s' root/build && ln -s '%s' root/octave", fileparts(module_dir), ...
                                fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave")));
expect_equal(status, 0, ["linking the folders: " text]);
fid = fopen("root/readme_blocks.m", "w");
for k = 1:numel(blocks)
  fprintf(fid, "%s\nprintf('README BLOCK %d DONE\\n');\n", blocks{k}{1}, k);
end
fclose(fid);
[status, output] = system(sprintf("cd root && '%s' --no-gui --norc --no-history --quiet --eval \"source('readme_blocks.m');\" 2>&1", ...
                                  getenv("VORLIN_OCTAVE_CLI")));
for k = 1:numel(blocks)
  expect_true(! isempty(strfind(output, sprintf("README BLOCK %d DONE", k))), ...
              "README block %d did not run to its end:\n%s\n--- output ---\n%s", k, blocks{k}{1}, output);
end
expect_equal(status, 0, "the exit status of the README session");
expect_true(exist("root/best_cost.png", "file") == 2, "the plot block wrote its PNG");
