// Keeps the site in a cache named by the build's version (sw.js?v=VERSION), so that after one
// visit the pages start without the network. What the game's page needs is cached before the
// worker takes over; the files the build lists as "later" (the other pages', source maps,
// licences) are cached the first time they are fetched. A new build registers a new version:
// its files are cached before it takes over, and the older caches of this folder go.
// The list of files is the build's own (files.json), never written by hand.
'use strict';
var version = new URL(self.location.href).searchParams.get('v') || 'unversioned';
var prefix = 'site ' + self.registration.scope + ' ';
var cacheName = prefix + version;

self.addEventListener('install', function (event) {
  event.waitUntil(fetch('files.json?v=' + encodeURIComponent(version), { cache: 'no-store' })
    .then(function (response) {
      if (!response.ok) throw new Error('files.json: HTTP ' + response.status);
      return response.json();
    })
    .then(function (list) {
      var later = list.later || [];
      var first = Object.keys(list.files).filter(function (name) { return later.indexOf(name) < 0; });
      var names = ['./', 'files.json'].concat(first);
      return caches.open(cacheName).then(function (cache) {
        return cache.addAll(names.map(function (name) { return new Request(name, { cache: 'reload' }); }));
      });
    })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) { return key.indexOf(prefix) === 0 && key !== cacheName; })
      .map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

// A file of this version's list, fetched once it is asked for, is kept with the rest.
function fetchAndKeep(cache, request, name) {
  return fetch(request).then(function (response) {
    if (!response.ok) return response;
    return cache.match('files.json').then(function (listed) {
      return listed ? listed.json() : null;
    }).then(function (list) {
      if (list && Object.prototype.hasOwnProperty.call(list.files, name)) {
        return cache.put(new Request(name), response.clone()).then(function () { return response; });
      }
      return response;
    }, function () { return response; });
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.indexOf(self.registration.scope) !== 0) return;
  var name = request.url.slice(self.registration.scope.length).replace(/[?#].*$/, '');
  // The file list says which build is current: from the network when there is one.
  if (name === 'files.json') {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(cacheName).then(function (cache) { return cache.match('files.json'); })
        .then(function (cached) { return cached || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (cached) {
      return cached || fetchAndKeep(cache, request, name);
    });
  }));
});
