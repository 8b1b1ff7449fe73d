function h = front_end_handles(centre)
  % FRONT_END_HANDLES  Handles of each kind to costs whose lowest point is
  % CENTRE in every component: a subfunction (cost and validity), a nested
  % function (cost only) that sees CENTRE from its enclosing function.
  h.subfunction = @sub_cost;
  h.nested = @nested_cost;
  function c = nested_cost(x)
    c = sum((x - centre) .^ 2);
  end
end

function [c, valid] = sub_cost(x)
  c = sum((x - 0.25) .^ 2);
  valid = true;
end
