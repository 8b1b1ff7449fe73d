function expect_equal(observed, expected, what)
  % EXPECT_EQUAL  Fail with a readable message unless OBSERVED equals
  % EXPECTED exactly (same class of comparison as isequal; NaNs match).
  if ! isequaln(observed, expected)
    error("%s:\n  observed: %s\n  expected: %s", what, disp_text(observed), disp_text(expected));
  end
end

function text = disp_text(value)
  if ischar(value)
    text = ["'" strrep(strrep(value, "\n", "\\n"), "\t", "\\t") "'"];
  else
    text = strtrim(disp(value));
    text = strrep(text, "\n", "; ");
  end
end
