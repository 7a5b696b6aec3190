#!/usr/bin/env node
// A fake of our update service for tests: answers "/api/desktop/update" on a loopback address and
// serves the offered package, slowly and in pieces so that a download shows progress. No
// dependencies beyond Node itself.
//
//   node server.mjs [--host 127.0.0.1] [--port 0]
//
// Prints one line {"port":N,"host":"..."} once listening, and stops at the end of its stdin.
// Control endpoints:
//   POST /__fake/offer  {version, notes?, pub_date?, packageBase64, signatureBase64, tamper?, chunkSize?,
//                        chunkDelayMs?}  offer a version (tamper: flip one byte of the package as served)
//   POST /__fake/offer  null   offer nothing (answer 204)
//   GET  /__fake/requests      [{method, path}] of every request seen
import http from 'node:http';

const options = { host: '127.0.0.1', port: 0 };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!/^(127\.\d+\.\d+\.\d+|::1)$/.test(options.host)) {
  console.error(`refusing to listen on a non-loopback address: ${options.host}`);
  process.exit(2);
}

let offer = null;
const requests = [];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function readBody(req) {
  return new Promise((resolve) => {
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => resolve(Buffer.concat(parts).toString('utf8')));
  });
}

const server = http.createServer(async (req, res) => {
  const path = new URL(req.url, 'http://x').pathname;
  if (path === '/__fake/offer' && req.method === 'POST') {
    offer = JSON.parse(await readBody(req));
    res.writeHead(200, { 'Content-Type': 'application/json' }).end('null');
    return;
  }
  if (path === '/__fake/requests') {
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(requests));
    return;
  }
  requests.push({ method: req.method, path });
  const base = `http://${options.host}:${server.address().port}`;
  if (path === '/api/desktop/update') {
    if (!offer) return res.writeHead(204).end();
    const answer = {
      version: offer.version,
      notes: offer.notes ?? null,
      pub_date: offer.pub_date ?? '2026-12-01T09:00:00Z',
      url: `${base}/packages/tallowind-${offer.version}`,
      signature: offer.signatureBase64,
    };
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer));
    return;
  }
  if (offer && path === `/packages/tallowind-${offer.version}`) {
    const pkg = Buffer.from(offer.packageBase64, 'base64');
    if (offer.tamper) pkg[pkg.length >> 1] ^= 0x01;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': pkg.length });
    const size = offer.chunkSize ?? 5;
    for (let at = 0; at < pkg.length; at += size) {
      res.write(pkg.subarray(at, at + size));
      await sleep(offer.chunkDelayMs ?? 150);
    }
    res.end();
    return;
  }
  res.writeHead(404).end('not found');
});

server.listen(Number(options.port), options.host, () => {
  console.log(JSON.stringify({ port: server.address().port, host: options.host }));
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
