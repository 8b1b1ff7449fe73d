function text = option_listing()
  % OPTION_LISTING  What vorlin('set') lists: the 23 persistent options.
  text = evalc("vorlin('set')");
end
