function name = null_device ()
  % NULL_DEVICE  The file that discards what is written to it.
  if (ispc ())
    name = 'NUL';
  else
    name = '/dev/null';
  end
end
