function expect_vorlin_error(call, expected)
  % EXPECT_VORLIN_ERROR  Run CALL, which must fail with the module's message
  % EXPECTED. Octave shows a module's error as "vorlin: <message>".
  try
    call();
  catch err
    if ! strcmp(err.message, ["vorlin: " expected])
      error("expected the error [vorlin: %s]\n  but got [%s]\n  from %s", expected, err.message, func2str(call));
    end
    return;
  end
  error("expected the error [vorlin: %s], but the call succeeded: %s", expected, func2str(call));
end
