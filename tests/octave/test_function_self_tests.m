% The self tests (%!test blocks) of every user function next to the module
% pass, as they must in an installed copy.

module_dir = getenv("VORLIN_MODULE_DIR");
for name = {"vorlin_minimize", "vorlin_options", "vorlin_plotbest"}
  expect_equal(which(name{1}), fullfile(module_dir, [name{1} ".m"]), sprintf("where %s is found", name{1}));
  [passed, total] = test(name{1}, "quiet", stdout);
  expect_true(total > 0 && passed == total, "%s: %d of %d self tests passed", name{1}, passed, total);
end
