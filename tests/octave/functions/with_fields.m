function s = with_fields(s, varargin)
  % WITH_FIELDS  The struct S with the fields given as name, value pairs set
  % (as they are: no check, unlike vorlin_options).
  for k = 1:2:numel(varargin)
    s.(varargin{k}) = varargin{k + 1};
  end
end
