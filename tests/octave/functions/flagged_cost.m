function [cost, valid] = flagged_cost(x, g, unusable, kind)
  % FLAGGED_COST  The cost G(x) with a validity flag. Where UNUSABLE(x)
  % holds, the point is spoilt as KIND says: 'invalid' (flag false and a
  % tempting cost 10 lower), 'nan' (a NaN cost) or 'huge' (a cost of -1e18).
  cost = g(x);
  valid = true;
  if nargin > 2 && unusable(x)
    switch kind
      case "invalid"
        cost = cost - 10;
        valid = false;
      case "nan"
        cost = NaN;
      case "huge"
        cost = -1e18;
    end
  end
end
