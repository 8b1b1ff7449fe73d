function err = expect_error_matching(call, identifier, pattern)
  % EXPECT_ERROR_MATCHING  Run CALL, which must fail with the error IDENTIFIER and
  % a message that matches the regular expression PATTERN (when given).
  % Returns the error.
  try
    call();
  catch err
    if ! strcmp(err.identifier, identifier)
      error("expected the error %s\n  but got %s: %s\n  from %s", identifier, err.identifier, err.message, func2str(call));
    end
    if nargin > 2 && isempty(regexp(err.message, pattern, "once"))
      error("the message of %s does not match [%s]:\n  %s", identifier, pattern, err.message);
    end
    return;
  end
  error("expected the error %s, but the call succeeded: %s", identifier, func2str(call));
end
