// The data package of a page whose program has no data files: only the folder it starts in.
Module['preRun'].push(function () {
  Module['FS_createPath']('/', 'data', true, true);
});
