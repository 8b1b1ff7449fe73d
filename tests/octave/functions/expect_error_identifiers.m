function expect_error_identifiers(calls)
  % EXPECT_ERROR_IDENTIFIERS  Run every call of CALLS, a two-column cell
  % array {call, identifier; ...}: each call must fail, with its identifier.
  for k = 1:rows(calls)
    [call, expected] = calls{k, :};
    failed = false;
    try
      call();
    catch err
      failed = true;
      observed = err.identifier;
    end
    if ! failed
      error("expected the error %s, but the call succeeded: %s", expected, func2str(call));
    end
    expect_equal(observed, expected, sprintf("identifier of the error from %s", func2str(call)));
  end
end
