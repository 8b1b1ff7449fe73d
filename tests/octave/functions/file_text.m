function text = file_text(name)
  % FILE_TEXT  The whole content of the file NAME as one row of characters.
  fid = fopen(name, "r");
  if fid < 0
    error("cannot open %s", name);
  end
  text = fread(fid, Inf, "*char")';
  fclose(fid);
end
