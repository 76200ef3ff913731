// What a first visit to the page costs on the wire: headless Chromium with an empty
// profile opens the page through a proxy that counts every byte the server sends
// (headers included), until the menus are shown and the service worker holds the page
// for use offline. Prints each request and the total, then the folder's files as they
// are, gzipped and brotli'd.
//   node sizes.mjs [--static] [--goal KB] [--check]
// --static: Python's plain static server (no compression, no isolation headers) in
// place of web/serve.py; --goal: fail when the total is above KB kilobytes (1000 bytes);
// --check: fail when a file that has a compressed copy is sent whole, or more than once.
// Environment as run.mjs: TOLA_PAGE_DIR, TOLA_SOURCE_DIR.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { PageDriver, pageDir, servePage, startBrowser } from './harness.mjs';

const plain = process.argv.includes('--static');
const goalAt = process.argv.indexOf('--goal');
const goal = goalAt > 0 ? Number(process.argv[goalAt + 1]) : null;
const checkCompressed = process.argv.includes('--check');
const HEADERS = 1000;  // what one answer's headers may take, at most
const kb = (n) => (n / 1000).toFixed(1) + ' KB';

const server = await servePage({ plain });
const upstream = new URL(server.url);
const requests = [];  // {line, bytes}
const proxy = net.createServer((client) => {
  const up = net.connect(Number(upstream.port), upstream.hostname);
  let asked = '';
  const request = { line: null, bytes: 0 };
  client.on('data', (d) => {
    up.write(d);
    if (request.line === null) {
      asked += d.toString('latin1');
      const m = /^(\S+ \S+)/.exec(asked);
      if (m && asked.includes('\r\n')) { request.line = m[1]; requests.push(request); }
    }
  });
  up.on('data', (d) => { request.bytes += d.length; client.write(d); });
  const end = () => { client.destroy(); up.destroy(); };
  for (const s of [client, up]) { s.on('error', end); s.on('close', end); }
});
await new Promise((r) => proxy.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${proxy.address().port}/`;

const { browser, close } = await startBrowser();
let status = 0;
try {
  const page = await browser.newPage();
  const d = new PageDriver(page);
  await d.open(url);
  await page.waitForFunction(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const cache = await caches.open('tola-page-' + window.tola.version);
    return (await cache.keys()).length > 0 && !(await navigator.serviceWorker.getRegistration()).installing;
  }, { timeout: 30000, polling: 100 });
  await new Promise((r) => setTimeout(r, 500));  // what is still on its way
  const total = requests.reduce((n, r) => n + r.bytes, 0);
  console.log(`First visit, ${plain ? "Python's plain static server" : 'web/serve.py'}: ${requests.length} requests, ` +
              `${kb(total)} on the wire (headers included)` + (goal ? `, goal ${goal} KB` : ''));
  const byName = new Map();
  for (const r of requests) {
    const name = r.line.split(' ')[1].replace(/\?.*/, '').replace(/^\//, '') || 'index.html';
    const e = byName.get(name) || { count: 0, bytes: 0 };
    byName.set(name, { count: e.count + 1, bytes: e.bytes + r.bytes });
  }
  for (const [name, e] of [...byName].sort((a, b) => b[1].bytes - a[1].bytes))
    console.log(`  ${name.padEnd(22)} ${kb(e.bytes).padStart(9)}${e.count > 1 ? `  (${e.count} requests)` : ''}`);
  console.log('The folder (' + pageDir + '): file, as it is, .gz, .br');
  let sums = [0, 0, 0];
  for (const name of fs.readdirSync(pageDir).filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
    const sizes = ['', '.gz', '.br'].map((s) => {
      const p = path.join(pageDir, name + s);
      return fs.existsSync(p) ? fs.statSync(p).size : fs.statSync(path.join(pageDir, name)).size;
    });
    sums = sums.map((v, i) => v + sizes[i]);
    console.log(`  ${name.padEnd(22)} ${sizes.map((n) => kb(n).padStart(9)).join(' ')}`);
  }
  console.log(`  ${'all'.padEnd(22)} ${sums.map((n) => kb(n).padStart(9)).join(' ')}`);
  if (checkCompressed) {
    for (const [name, e] of byName) {
      const br = path.join(pageDir, name + '.br');
      if (!fs.existsSync(br)) continue;
      const most = fs.statSync(br).size + HEADERS * e.count;
      if (e.bytes > most || (e.count > 1 && fs.statSync(br).size > 10000)) {
        console.error(`${name}: ${e.bytes} bytes in ${e.count} requests, its compressed copy is ${fs.statSync(br).size}`);
        status = 1;
      }
    }
  }
  if (goal !== null && total > goal * 1000) {
    console.error(`a first visit sends ${kb(total)}, more than the goal of ${goal} KB`);
    status = 1;
  }
} catch (e) {
  console.error(e && e.stack || e);
  status = 1;
} finally {
  await close();
  proxy.close();
  await server.stop();
}
process.exit(status);
