function expect_true(condition, what, varargin)
  % EXPECT_TRUE  Fail with the message WHAT (a printf format) unless
  % CONDITION holds.
  if ! (islogical(condition) || isnumeric(condition)) || isempty(condition) || ! all(condition(:))
    error(what, varargin{:});
  end
end
