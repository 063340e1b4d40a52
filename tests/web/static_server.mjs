// A static server over a folder on a free loopback port, as any web server would serve a site
// folder: the tests' and the page tools' one way to put a built page in a browser.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Answers one request with the file of `dir` it names, or 404 for anything outside it.
export function serveFile(dir, req, res) {
  const root = path.resolve(dir);
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
}

// A listening server over `dir`; its address is http://127.0.0.1:PORT/.
export function serve(dir) {
  const server = http.createServer((req, res) => serveFile(dir, req, res));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
