function rethrow_fun_error (err)
  % RETHROW_FUN_ERROR  Passes on an error raised during a module call that
  % evaluated fun. The module's refusal of one of fun's outputs keeps its
  % identifier vorlin:funOutput and loses the module's "vorlin: " prefix;
  % every other error (fun's own included) goes on unchanged.
  if (strcmp (err.identifier, 'vorlin:funOutput'))
    error ('vorlin:funOutput', '%s', regexprep (err.message, '^vorlin: ', ''));
  end
  rethrow (err);
end
