% vorlin_plot draws a trace file, runs read by vorlin_trace and an output
% struct with a history; without a display it writes a valid PNG file.

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave"), "-end");
unsetenv("DISPLAY");
unsetenv("WAYLAND_DISPLAY");

vorlin("reset");
vorlin("set", "qox_out_file", "plotted.log");
vorlin("set", "limit_generated", 1500);
vorlin("minimize", "bowl_cost", [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);
vorlin("minimize", "bowl_cost", [0.2; 0.6; -1], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);
runs = vorlin_trace("plotted.log");

% A run cut short still plots.
text = file_text("plotted.log");
fid = fopen("cut.log", "w");
fwrite(fid, text(1:round(0.8 * numel(text))));
fclose(fid);

%   what,                       call,                                                     file written
cases = {
  "a trace file by name",      @() vorlin_plot("plotted.log"),                           "plotted.png"
  "runs, one of them chosen",  @() vorlin_plot(runs, "Runs", 2, "File", "second.png"),   "second.png"
  "a file cut short",          @() vorlin_plot("cut.log", "File", "cut.png"),            "cut.png"
  "a history only",            @() vorlin_plot(struct("history", [1 4; 20 1; 300 0.25])), "vorlin_plot.png"
  "a history and its trace",   @() vorlin_plot(struct("history", [1 4; 20 1], "traceFile", "plotted.log"), ...
                                               "File", "both.png"),                      "both.png"
  "a history with costs <= 0", @() vorlin_plot(struct("history", [1 1; 5 0; 9 -2]), "File", "negative.png"), "negative.png"
};
for k = 1:rows(cases)
  [what, call, expected] = cases{k, :};
  [fig, png] = call();
  expect_equal(png, expected, sprintf("%s: the PNG file named", what));
  [width, height] = png_header(expected);
  expect_true(width >= 400 && height >= 300, "%s: image of %d x %d", what, width, height);
  expect_true(isfigure(fig) && strcmp(get(fig, "visible"), "off"), "%s: an invisible figure", what);
  close(fig);
end

% Without outputs, a headless figure is closed once written.
before = numel(get(0, "children"));
vorlin_plot("plotted.log", "File", "closed.png");
expect_equal(numel(get(0, "children")), before, "figures left open by a headless plot");
png_header("closed.png");

% The cost panel uses logarithmic axes for positive costs, linear ones
% otherwise.
fig = vorlin_plot("plotted.log", "File", "axes.png");
axes_handles = findobj(fig, "type", "axes", "-not", "tag", "legend");
yscales = sort(get(axes_handles, "yscale"));
expect_equal(yscales, {"log"; "log"}, "y scales for positive costs and temperatures");
close(fig);
fig = vorlin_plot(struct("history", [1 1; 5 0]), "File", "linear.png");
titles = arrayfun(@(a) get(get(a, "title"), "string"), findobj(fig, "type", "axes", "-not", "tag", "legend"), ...
                  "UniformOutput", false);
cost_axes = findobj(fig, "type", "axes", "-not", "tag", "legend")(strcmp(titles, "best cost"));
expect_equal(get(cost_axes, "yscale"), "linear", "the y scale for a cost of 0");
close(fig);

% A trace file that is gone leaves the history plotted, with a warning.
lastwarn("");
fig = vorlin_plot(struct("history", [1 2; 3 1], "traceFile", "gone.log"), "File", "gone.png");
[~, id] = lastwarn();
expect_equal(id, "vorlin:plot:noTrace", "the warning for a missing trace");
close(fig);

%   call,                                                   identifier
bad_calls = {
  @() vorlin_plot(),                                        "vorlin:plot:usage"
  @() vorlin_plot(42),                                      "vorlin:plot:badSource"
  @() vorlin_plot(struct("history", [1 2 3])),              "vorlin:plot:badHistory"
  @() vorlin_plot(struct("history", zeros(0, 2))),          "vorlin:plot:nothing"
  @() vorlin_plot("plotted.log", "Runs", 3),                "vorlin:plot:badRuns"
  @() vorlin_plot("plotted.log", "Runs", 0.5),              "vorlin:plot:badRuns"
  @() vorlin_plot("plotted.log", "Colour", 1),              "vorlin:plot:badOption"
  @() vorlin_plot("plotted.log", "File"),                   "vorlin:plot:badOption"
  @() vorlin_plot("plotted.log", "File", ""),               "vorlin:plot:badFile"
  @() vorlin_plot("no_such.log"),                           "vorlin:trace:cannotOpen"
};
expect_error_identifiers(bad_calls);
