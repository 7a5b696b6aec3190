#!/usr/bin/env node
// A fake language-model server for tests. It speaks the wire formats of Ollama (/api/chat streamed as
// JSON lines or one-shot, /api/tags, /api/show) and LM Studio (/v1/chat/completions as server-sent
// events or one-shot, /v1/models) on a loopback address, plays scripted answers with delays and
// faults, and logs every request. No dependencies beyond Node itself.
//
//   node server.mjs [--host 127.0.0.1] [--port 0] [--script steps.json]
//
// Prints one line {"port":N,"host":"..."} once listening, and stops at the end of its stdin.
// Control endpoints (never logged):
//   POST /__fake/script   a step or a list of steps (or {"steps":[...]}) appended to the queue
//   POST /__fake/reset    empties the queue, the request log and the gates
//   POST /__fake/release  {"gate": name}: answers held at that gate go on, and later ones pass
//   GET  /__fake/requests the request log: [{method, path, url, headers, body, connection}]
//   GET  /__fake/stats    {"connections": accepted so far, "open": open now, not counting the asker's}
// A request takes the first queued step whose `path` is absent or equal to its path; without one it
// gets the built-in answer of its route. Step fields, all optional:
//   path, status, headers, location (sets the Location header)
//   bodyIncludes  the step only answers a request whose body contains this text
//   reply        the assistant text, written in the route's format (chat routes); pieces: its tokens
//   body | bodyBase64 | bodySize (+ fill, one character)   a raw body instead
//   splitAt      byte offsets at which the wire body is cut into separate network writes
//   segments | segmentsBase64   explicit writes instead
//   chunkDelayMs (default 40) between writes; headDelayMs before the head
//   gate         a name: the answer waits before its head until the gate is released
//   contentLength  true: send one Content-Length body instead of chunked writes
//   fault        "close-before-head" | "stall-before-head" | "stall-after-head" | "close-mid-body"
//                | "exit-before-head": the whole server stops once the request is read, before any
//                answer (listener and every connection closed, the process ends), as a model server
//                that is shut down while a request waits; later requests are refused
import http from 'node:http';
import fs from 'node:fs';

const options = { host: '127.0.0.1', port: 0, script: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  options[key] = process.argv[i + 1];
}
const loopback = /^(127\.\d+\.\d+\.\d+|::1|localhost)$/;
if (!loopback.test(options.host)) {
  console.error(`refusing to listen on a non-loopback address: ${options.host}`);
  process.exit(2);
}

const OLLAMA_MODEL = 'llama3.1:8b';
const LMSTUDIO_MODEL = 'qwen2.5-7b-instruct';
const DEFAULT_REPLY = 'Hello from the fake model.';

let queue = [];
let requests = [];
// Gate name -> {released, waiters}: lets a test hold an answer until it says so.
let gates = new Map();

function gateOf(name) {
  if (!gates.has(name)) gates.set(name, { released: false, waiters: [] });
  return gates.get(name);
}

function passGate(name) {
  const gate = gateOf(name);
  return gate.released ? Promise.resolve() : new Promise((resolve) => gate.waiters.push(resolve));
}
let accepted = 0;
let open = 0;

function addSteps(value) {
  const steps = Array.isArray(value) ? value : Array.isArray(value?.steps) ? value.steps : [value];
  queue.push(...steps);
}
if (options.script) addSteps(JSON.parse(fs.readFileSync(options.script, 'utf8')));

function takeStep(path, body) {
  const text = body.toString('utf8');
  const index = queue.findIndex((s) => (s.path === undefined || s.path === path)
    && (s.bodyIncludes === undefined || text.includes(s.bodyIncludes)));
  return index < 0 ? null : queue.splice(index, 1)[0];
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function piecesOf(step, fallback) {
  if (Array.isArray(step.pieces)) return step.pieces;
  const text = step.reply ?? fallback;
  return text.match(/\S+\s*|\s+/g) ?? [text];
}

// The wire body of a chat answer as a list of writes (one per line or event).
function chatWrites(route, streaming, step) {
  const created = '2026-01-01T00:00:00Z';
  const reply = step.reply ?? DEFAULT_REPLY;
  if (route === 'ollama') {
    if (!streaming) {
      return [JSON.stringify({ model: OLLAMA_MODEL, created_at: created,
        message: { role: 'assistant', content: reply }, done: true, done_reason: 'stop' })];
    }
    const lines = piecesOf(step, reply).map((p) => JSON.stringify({ model: OLLAMA_MODEL, created_at: created,
      message: { role: 'assistant', content: p }, done: false }) + '\n');
    lines.push(JSON.stringify({ model: OLLAMA_MODEL, created_at: created, message: { role: 'assistant', content: '' },
      done: true, done_reason: 'stop', eval_count: lines.length }) + '\n');
    return lines;
  }
  if (!streaming) {
    return [JSON.stringify({ id: 'chatcmpl-1', object: 'chat.completion', model: LMSTUDIO_MODEL,
      choices: [{ index: 0, message: { role: 'assistant', content: reply }, finish_reason: 'stop' }] })];
  }
  const events = piecesOf(step, reply).map((p) => 'data: ' + JSON.stringify({ id: 'chatcmpl-1',
    object: 'chat.completion.chunk', choices: [{ index: 0, delta: { content: p }, finish_reason: null }] }) + '\n\n');
  events.push('data: [DONE]\n\n');
  return events;
}

// The built-in answer of a route: {status, headers, writes}.
function routeAnswer(req, path, body, step) {
  let parsed = {};
  try { parsed = body.length ? JSON.parse(body.toString('utf8')) : {}; } catch { parsed = {}; }
  if (req.method === 'GET' && path === '/api/tags') {
    return json(200, { models: [{ name: OLLAMA_MODEL, model: OLLAMA_MODEL, details: { parameter_size: '8.0B' } }] });
  }
  if (req.method === 'POST' && path === '/api/show') {
    return json(200, { details: { parameter_size: '8.0B' }, model_info: { 'general.architecture': 'llama' } });
  }
  if (req.method === 'POST' && path === '/api/chat') {
    const streaming = parsed.stream !== false;
    return { status: 200, writes: chatWrites('ollama', streaming, step),
      headers: { 'Content-Type': streaming ? 'application/x-ndjson' : 'application/json; charset=utf-8' } };
  }
  if (req.method === 'GET' && path === '/v1/models') {
    return json(200, { object: 'list', data: [{ id: LMSTUDIO_MODEL, object: 'model' }] });
  }
  if (req.method === 'POST' && path === '/v1/chat/completions') {
    const streaming = parsed.stream === true;
    return { status: 200, writes: chatWrites('lmstudio', streaming, step),
      headers: { 'Content-Type': streaming ? 'text/event-stream' : 'application/json' } };
  }
  if (path === '/redirect') {
    const to = new URL(req.url, 'http://fake').searchParams.get('to') ?? '/api/tags';
    return { status: 302, headers: { Location: to, 'Content-Type': 'text/plain' }, writes: ['Found'] };
  }
  return json(404, { error: `not found: ${path}` });
}

function json(status, value) {
  return { status, headers: { 'Content-Type': 'application/json; charset=utf-8' }, writes: [JSON.stringify(value)] };
}

// Cuts the concatenated writes at the given byte offsets.
function cut(buffer, offsets) {
  const parts = [];
  let start = 0;
  for (const at of [...offsets].sort((a, b) => a - b)) {
    if (at > start && at < buffer.length) {
      parts.push(buffer.subarray(start, at));
      start = at;
    }
  }
  parts.push(buffer.subarray(start));
  return parts;
}

async function answer(req, res, path, body) {
  const step = takeStep(path, body) ?? {};
  const base = routeAnswer(req, path, body, step);
  const raw = ['body', 'bodyBase64', 'bodySize', 'segments', 'segmentsBase64'].some((k) => step[k] !== undefined);
  const status = step.status ?? (raw ? 200 : base.status);
  const headers = { ...base.headers, ...(step.headers ?? {}) };
  if (step.location) headers.Location = step.location;

  let writes;
  if (step.segmentsBase64) writes = step.segmentsBase64.map((s) => Buffer.from(s, 'base64'));
  else if (step.segments) writes = step.segments.map((s) => Buffer.from(s, 'utf8'));
  else if (step.bodyBase64 !== undefined) writes = [Buffer.from(step.bodyBase64, 'base64')];
  else if (step.body !== undefined) writes = [Buffer.from(typeof step.body === 'string' ? step.body : JSON.stringify(step.body), 'utf8')];
  else if (step.bodySize !== undefined) writes = [Buffer.alloc(step.bodySize, step.fill ?? 'a')];
  else writes = base.writes.map((w) => Buffer.from(w, 'utf8'));
  if (step.splitAt) writes = cut(Buffer.concat(writes), step.splitAt);

  const socket = res.socket;
  socket.setNoDelay(true);
  if (step.gate !== undefined) await passGate(String(step.gate));
  if (step.headDelayMs) await sleep(step.headDelayMs);
  if (step.fault === 'close-before-head') return socket.destroy();
  if (step.fault === 'exit-before-head') return stop();
  if (step.fault === 'stall-before-head') return;

  const whole = step.contentLength || (writes.length === 1 && !step.fault);
  if (whole) {
    const all = Buffer.concat(writes);
    res.writeHead(status, { ...headers, 'Content-Length': all.length });
    return res.end(all);
  }
  res.writeHead(status, headers);
  res.flushHeaders();
  const delay = step.chunkDelayMs ?? 40;
  if (step.fault === 'stall-after-head') {
    if (writes.length > 1) res.write(writes[0]);
    return;
  }
  for (let i = 0; i < writes.length; i++) {
    if (i > 0 && delay > 0) await sleep(delay);
    if (socket.destroyed) return;
    if (writes[i].length) res.write(writes[i]);
  }
  if (step.fault === 'close-mid-body') {
    await sleep(delay);
    return socket.destroy();
  }
  res.end();
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks);
    const path = new URL(req.url, 'http://fake').pathname;
    if (path.startsWith('/__fake/')) return control(req, res, path, body);
    requests.push({ method: req.method, path, url: req.url, headers: req.headers,
      body: body.toString('utf8'), connection: req.socket.fakeId });
    answer(req, res, path, body).catch((e) => {
      console.error(e);
      res.socket?.destroy();
    });
  });
});

function control(req, res, path, body) {
  const send = (status, value) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(value));
  };
  try {
    if (req.method === 'POST' && path === '/__fake/script') {
      addSteps(JSON.parse(body.toString('utf8')));
      return send(200, { queued: queue.length });
    }
    if (req.method === 'POST' && path === '/__fake/reset') {
      queue = [];
      requests = [];
      for (const gate of gates.values()) gate.waiters.forEach((resolve) => resolve());
      gates = new Map();
      return send(200, {});
    }
    if (req.method === 'POST' && path === '/__fake/release') {
      const gate = gateOf(String(JSON.parse(body.toString('utf8')).gate));
      gate.released = true;
      gate.waiters.splice(0).forEach((resolve) => resolve());
      return send(200, {});
    }
    if (req.method === 'GET' && path === '/__fake/requests') return send(200, requests);
    if (req.method === 'GET' && path === '/__fake/stats') return send(200, { connections: accepted, open: open - 1 });
  } catch (e) {
    return send(400, { error: String(e) });
  }
  send(404, { error: 'unknown control' });
}

server.on('connection', (socket) => {
  socket.fakeId = ++accepted;
  open++;
  socket.on('close', () => open--);
});
server.keepAliveTimeout = 30000;

server.listen(Number(options.port), options.host, () => {
  process.stdout.write(JSON.stringify({ port: server.address().port, host: options.host }) + '\n');
});

function stop() {
  server.close();
  server.closeAllConnections?.();
  process.exit(0);
}
process.stdin.on('end', stop);
process.stdin.on('error', stop);
process.stdin.resume();
