function listing = open_descriptors()
  % OPEN_DESCRIPTORS  The open file descriptors of this Octave process, as
  % "number -> target" lines, from /proc/self/fd. The directory handle that
  % reading the listing opens itself is left out.
  fd_dir = sprintf("/proc/%d/fd", getpid());
  names = readdir(fd_dir);
  listing = {};
  for k = 1:numel(names)
    name = names{k};
    if any(strcmp(name, {".", ".."}))
      continue;
    end
    [target, status] = readlink(fullfile(fd_dir, name));
    if status != 0
      continue;  % closed while listing: the listing's own handle
    end
    if strcmp(target, fd_dir) || strncmp(target, "/proc/", 6)
      continue;
    end
    listing{end + 1, 1} = sprintf("%s -> %s", name, target);
  end
  listing = sort(listing);
end
