function expect_error_id(call, identifier, fragment)
  % EXPECT_ERROR_ID  Run CALL, which must fail with IDENTIFIER and a message
  % that contains FRAGMENT.
  try
    call();
  catch err
    if ! strcmp(err.identifier, identifier) || isempty(strfind(err.message, fragment))
      error("expected [%s] with '%s'\n  but got [%s] '%s'\n  from %s", identifier, fragment, err.identifier, ...
            err.message, func2str(call));
    end
    return;
  end
  error("expected the error [%s], but the call succeeded: %s", identifier, func2str(call));
end
