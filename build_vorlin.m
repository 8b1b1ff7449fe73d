function build_vorlin(varargin)
% BUILD_VORLIN  Build the vorlin module with MATLAB's mex.
%
%   build_vorlin           builds octave/vorlin.<mexext> next to octave/vorlin.m
%   build_vorlin('-v')     the same, with mex's verbose output (any further
%                          arguments are passed on to mex)
%
% Run it from anywhere in MATLAB; it finds the sources next to this file.
% The module is compiled from engine/ and gateway/ with the floating-point
% flags of package/fp_flags (the flags of every other build) and the
% separate-complex API (-R2017b) that the gateway uses. Afterwards
%   addpath(fullfile(<repository>, 'octave'))
% makes vorlin(...) run the module and `help vorlin` show its help.
%
% Untested: no MATLAB was available when this script was written. It is
% meant for g++ or clang++ (Linux, macOS); with Microsoft's compiler it
% asks for /std:c++17 and /fp:precise.
%
% Example:
%   build_vorlin
%   addpath(fullfile(pwd, 'octave'));
%   vorlin('set')

root = fileparts(mfilename('fullpath'));
fp_flags = read_flags(fullfile(root, 'package', 'fp_flags'));

files = [dir(fullfile(root, 'engine', '**', '*.cpp')); dir(fullfile(root, 'gateway', '**', '*.cpp'))];
if isempty(files)
  error('vorlin:build:noSources', 'build_vorlin: no sources found under %s', root);
end
sources = fullfile({files.folder}, {files.name});
headers = [dir(fullfile(root, 'engine', '**', '*.h')); dir(fullfile(root, 'gateway', '**', '*.h'))];
includes = strcat('-I', unique({headers.folder}));

if ispc()
  % Microsoft's compiler: precise floating point, which contracts nothing.
  flags = {'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise', 'OPTIMFLAGS=/O2 /DNDEBUG'};
else
  % The optimisation of the CMake build (RelWithDebInfo), without mex's
  % other defaults.
  flags = {['CXXFLAGS=$CXXFLAGS -std=c++17 ' fp_flags ' -fvisibility=hidden -fvisibility-inlines-hidden'], ...
           'CXXOPTIMFLAGS=-O2 -DNDEBUG'};
end

out_dir = fullfile(root, 'octave');
mex('-R2017b', '-output', 'vorlin', '-outdir', out_dir, includes{:}, flags{:}, varargin{:}, sources{:});
fprintf('build_vorlin: built %s\n', fullfile(out_dir, ['vorlin.' mexext()]));
end

% The flags of a flags file: every line that is not empty and does not
% begin with #, joined by blanks.
function flags = read_flags(file)
text = fileread(file);
lines = regexp(text, '\r?\n', 'split');
keep = ~cellfun(@isempty, lines) & ~strncmp(lines, '#', 1);
flags = strjoin(lines(keep), ' ');
end
