% Every code block of the README runs as it stands, in the order of the
% README, in a fresh octave-cli started in a folder laid out like the root
% of the repository (a copy of its files, and build/octave linked to the
% build tree's module folder), with its own HOME (so that the package block installs into the
% test's folder only) and nothing on the path that the README does not add
% itself. The ```matlab blocks run as they are; the lines of the ```sh
% blocks run through system(), except the two commands that build and test
% everything (run_example.sh and run_tests.sh), which are what this suite is
% part of.

source_root = canonicalize_file_name(fullfile(getenv("VORLIN_TEST_DIR"), "..", ".."));
readme = fileread(fullfile(source_root, "README.md"));
blocks = regexp(readme, "```(matlab|sh)\n(.*?)```", "tokens");
kinds = cellfun(@(b) b{1}, blocks, "UniformOutput", false);
expect_true(sum(strcmp(kinds, "matlab")) >= 3, "matlab blocks found in the README");
first_matlab = blocks{find(strcmp(kinds, "matlab"), 1)}{2};
expect_true(! isempty(strfind(first_matlab, "vorlin_minimize(")), "the first block uses the front end");

% The root: a copy of every entry of the repository, and build/octave.
mkdir("root");
mkdir("home");
entries = dir(source_root);
for k = 1:numel(entries)
  name = entries(k).name;
  if any(strcmp(name, {".", "..", ".git", "build"})) || ! isempty(regexp(name, "^build", "once"))
    continue;
  end
  [status, text] = system(sprintf("cp -R '%s' 'root/%s'", fullfile(source_root, name), name));
  expect_equal(status, 0, ["copying " name ": " text]);
end
mkdir("root/build");
[status, text] = system(sprintf("ln -s '%s' root/build/octave", getenv("VORLIN_MODULE_DIR")));
expect_equal(status, 0, ["linking the module folder: " text]);

fid = fopen("root/readme_blocks.m", "w");
fprintf(fid, "setenv('VORLIN_BUILD_DIR', fullfile(pwd, 'build'));\n");
% As root, pkg install installs for every user: the package block installs
% into this folder instead, with a copy of the global package list, so that
% the packages installed on the machine stay loadable and untouched.
fprintf(fid, "copyfile(pkg('global_list'), fullfile(pwd, 'pkg_global_list'));\n");
fprintf(fid, "pkg('prefix', fullfile(pwd, 'pkg_prefix'), fullfile(pwd, 'pkg_archprefix'));\n");
fprintf(fid, "pkg('local_list', fullfile(pwd, 'pkg_local_list'));\n");
fprintf(fid, "pkg('global_list', fullfile(pwd, 'pkg_global_list'));\n");
for k = 1:numel(blocks)
  if strcmp(kinds{k}, "matlab")
    fprintf(fid, "%s\n", blocks{k}{2});
  else
    for line = strsplit(strtrim(blocks{k}{2}), "\n")
      command = strtrim(regexprep(line{1}, "#.*$", ""));
      if isempty(command) || ! isempty(regexp(command, "run_(example|tests)\\.sh", "once"))
        continue;
      end
      fprintf(fid, "if system('%s') != 0, error('the README command failed: %s'); end\n", ...
              strrep(command, "'", "''"), strrep(command, "'", "''"));
    end
  end
  fprintf(fid, "printf('README BLOCK %d DONE\\n');\n", k);
end
fclose(fid);
[status, output] = system(sprintf(["cd root && HOME='%s' '%s' --no-gui --norc --no-history --quiet ", ...
                                   "--eval \"source('readme_blocks.m');\" 2>&1"], ...
                                  canonicalize_file_name("home"), getenv("VORLIN_OCTAVE_CLI")));
for k = 1:numel(blocks)
  expect_true(! isempty(strfind(output, sprintf("README BLOCK %d DONE", k))), ...
              "README block %d did not run to its end:\n%s\n--- output ---\n%s", k, blocks{k}{2}, output);
end
expect_equal(status, 0, "the exit status of the README session");
expect_true(exist("root/best_cost.png", "file") == 2, "the plot block wrote its PNG");
expect_true(exist("root/pkg_prefix", "dir") == 7, "the package block installed into the test's own prefix");
