function silently(call)
  % SILENTLY  Run CALL with what it prints captured and dropped; its errors
  % pass through.
  evalc("call();");
end
