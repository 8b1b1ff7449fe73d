function runs = multistart_cluster(search, seeds, cluster, workers, folders)
  % MULTISTART_CLUSTER  Run the starts of a multi-start search on the
  % servers of a parallel cluster.
  %
  %   runs = multistart_cluster(search, seeds, cluster, workers, folders)
  %
  % cluster is a connections object of pconnect, or a cell array of server
  % host names, which are then connected with pconnect's defaults and
  % disconnected at the end. workers, when not empty, is the number of
  % processes that run starts on each server (the cluster's "nlocaljobs";
  % otherwise one per processor core of the server). folders is a cell
  % array of folders that each server puts in front of its path, first
  % folder first, when the folder exists there (the folders of vorlin and of
  % the cost function), so that the servers find the same functions as
  % this machine. The starts are
  % spread over the servers by netcellfun; runs is a column struct array
  % in start order (see __vorlin_run_start__).
  %
  % Errors:
  %   vorlin:multistart:serverLost    a server went away (its process ended
  %                                   or its connection broke) before every
  %                                   start returned; the cluster network is
  %                                   closed and no start is returned
  %   vorlin:multistart:serverFailed  a server could not run a start at all
  %                                   (for example it does not find vorlin)
  %   vorlin:multistart:badCluster    cluster is neither of the above
  multistart_require_parallel();
  if iscellstr(cluster)
    connections = pconnect(cluster);
    disconnect = onCleanup(@() close_quietly(connections));
  elseif isa(cluster, "pconnections")
    connections = cluster;
  else
    error("vorlin:multistart:badCluster", ...
          "multistart: Cluster must be a connections object of pconnect or a cell array of host names.");
  end

  info = network_get_info(connections);
  servers = connections(! [info.local_machine]);
  names = {info(! [info.local_machine]).peername};
  if isempty(names)
    error("vorlin:multistart:badCluster", "multistart: the Cluster connections hold no server.");
  end
  if ! isempty(workers)
    network_set(servers, "nlocaljobs", workers);
  end

  % Make this machine's folders known on every server that has them, in
  % the same order of precedence: addpath puts each in front, so the last
  % added comes first.
  add_existing = @(list) cellfun(@(folder) exist(folder, "dir") == 7 && ! isempty(addpath(folder)), list);
  for k = 1:numel(names)
    % With an output, rfeval waits for the answer; without one, the answer
    % would stay queued and be taken for a start's report.
    added = rfeval(add_existing, fliplr(folders(:)'), 1, [], servers(k));
  end

  starts = numel(seeds);
  run_start = @__vorlin_run_start__;
  one_start = @(index, seed) run_start(search, index, seed);
  try
    runs = netcellfun(servers, one_start, num2cell((1:starts)'), num2cell(seeds(:)), ...
                      "UniformOutput", false);
  catch err
    raise_cluster_error(err, names, info(1).network_id);
  end
  runs = multistart_collect(runs, starts);
end

function raise_cluster_error(err, names, network)
  % netcellfun names a server by its index among the servers.
  index = str2double(regexp(err.message, "server with index (\\d+)", "tokens", "once"));
  server = "a server";
  if isscalar(index) && index >= 1 && index <= numel(names)
    server = sprintf("server %s", names{index});
  end
  if ! isempty(strfind(err.message, "communication error")) || ! isempty(strfind(err.message, "not open")) ...
     || ! isempty(strfind(err.message, "network is closed"))
    error("vorlin:multistart:serverLost", ...
          "multistart: %s went away before every start returned; the cluster network is closed (%s)", ...
          server, err.message);
  end
  error("vorlin:multistart:serverFailed", ...
        ["multistart: %s could not run a start (%s). Check that vorlin, its folder and the cost function " ...
         "exist at the same paths there, or load the vorlin package on the server; the server's own report " ...
         "is in its file /tmp/octave_error-<its host name>_%s.log"], server, err.message, network);
end

function close_quietly(connections)
  try
    sclose(connections);
  catch
    % A network that broke is already closed.
  end
end
