// The page's worker: runs kisscut, compiled to WebAssembly, on the files the
// page hands it, reads what the run left (kisscut_web.cpp lays out its
// report), decodes names and messages from their encodings and puts the
// outputs into one zip, so that a large sheet never holds up the page.

const decoders = [new TextDecoder('shift_jis'), new TextDecoder('utf-8')];
const encoder = new TextEncoder();

async function compile() {
  const url = new URL('kisscut.wasm', import.meta.url);
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch {
    // A server that does not say application/wasm: compile the bytes.
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url.pathname}: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

async function instantiate(module) {
  const { exports } = await WebAssembly.instantiate(module, {});
  exports._initialize();
  return exports;
}

// The module, fetched and compiled once, and the instance the runs share:
// each run frees the last one's memory and reuses it. A run that traps (it
// ran out of memory) leaves its instance to be replaced.
const loadStart = performance.now();
const compiled = compile();
let core = compiled.then(instantiate);

// Reads the report's numbers, bytes and names in order.
class Reader {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.at = 0;
  }
  number() {
    const value = this.view.getUint32(this.at, true);
    this.at += 4;
    return value;
  }
  flag() {
    return this.number() !== 0;
  }
  data() {
    const size = this.number();
    const bytes = this.bytes.subarray(this.at, this.at + size);
    this.at += size;
    return bytes;
  }
  // A name: the text its bytes stand for in its encoding, and a key to look
  // it up by.
  name() {
    const bytes = this.data();
    const encoding = this.number();
    return { encoding, text: decoders[encoding].decode(bytes), key: `${encoding}:${bytes.join(',')}` };
  }
}

// The messages as far as kept, and how many of their bytes were left out.
function readMessages(reader) {
  const bytes = reader.data();
  let text = '';
  let start = 0;
  for (let n = reader.number(); n > 0; n--) {
    const end = reader.number();
    text += decoders[reader.number()].decode(bytes.subarray(start, end));
    start = end;
  }
  return { text, leftOut: reader.number() };
}

function readCel(reader) {
  if (!reader.flag()) return null;
  const name = reader.name();
  const written = reader.flag();
  const [left, top, right, bottom, xOffset, yOffset] = Array.from({ length: 6 }, () => reader.number());
  const placed = reader.flag();
  const x = reader.number();
  const y = reader.number();
  return { name, written, bounds: { left, top, right, bottom }, xOffset, yOffset, placed: placed ? { x, y } : null };
}

function readFrame(reader) {
  const [x0, y0, x1, y1] = Array.from({ length: 4 }, () => reader.number());
  const tooSmall = reader.flag();
  const partnerOffset = reader.number();
  return { x0, y0, x1, y1, tooSmall, partnerOffset, cel: readCel(reader), partner: readCel(reader) };
}

// The outputs in the order written, each under its path, which a run
// writes once; each cel's output found by its name.
function readOutputs(reader) {
  const outputs = [];
  const byName = new Map();
  for (let n = reader.number(); n > 0; n--) {
    const name = reader.name();
    const path = decoders[name.encoding].decode(reader.data());
    const keep = reader.flag();
    const bytes = reader.data();
    byName.set(name.key, outputs.push({ name: path, keep, bytes }) - 1);
  }
  return { outputs, outputOf: (cel) => byName.get(cel.name.key) ?? -1 };
}

function readReport(bytes) {
  const reader = new Reader(bytes);
  const status = reader.number();
  const sheet = reader.flag() ? { name: reader.name().text, opened: reader.flag() } : null;
  const { text: messages, leftOut: messagesLeftOut } = readMessages(reader);
  const { outputs, outputOf } = readOutputs(reader);
  const frames = Array.from({ length: reader.number() }, () => readFrame(reader));
  const erasedLeftOut = reader.number();
  for (const frame of frames) {
    for (const cel of [frame.cel, frame.partner]) {
      if (!cel) continue;
      cel.output = outputOf(cel);
      cel.name = cel.name.text;
    }
  }
  return { status, sheet, messages, messagesLeftOut, outputs, frames, erasedLeftOut };
}

// Writes `bytes` into the instance's memory at `at`.
function write(exports, at, bytes) {
  new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
}

// Runs kisscut with `args` (a command line's, argument 0 first) on `files`,
// each a name and its bytes, in the top directory. Once the instance is
// there, the run goes from its beginning to its report without waiting, so
// that no other request's run comes between.
async function run(files, args, english) {
  const exports = await core;
  try {
    exports.kisscut_begin();
    for (const { name, bytes } of files) {
      const encoded = encoder.encode(name);
      write(exports, exports.kisscut_scratch(encoded.length), encoded);
      write(exports, exports.kisscut_file(encoded.length, bytes.length), bytes);
    }
    const line = encoder.encode(args.map((arg) => `${arg}\0`).join(''));
    write(exports, exports.kisscut_scratch(line.length), line);
    const start = performance.now();
    exports.kisscut_run(line.length, english ? 1 : 0);
    const runMs = performance.now() - start;
    const size = exports.kisscut_report();
    const report = new Uint8Array(exports.memory.buffer, exports.kisscut_report_bytes(), size).slice();
    return { result: readReport(report), report, runMs };
  } catch (error) {
    core = compiled.then(instantiate);
    throw error;
  }
}

async function read(file) {
  return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
}

// What the list names as its sheet, and whether it is among the files: a
// run of the list alone, every other file there but empty, stops as soon as
// it has asked for its sheet.
async function inspect({ list, others }) {
  const files = [await read(list), ...others.map((name) => ({ name, bytes: new Uint8Array() }))];
  const { result } = await run(files, ['kisscut', list.name], false);
  return { answer: { sheet: result.sheet }, transfer: [] };
}

// The outputs as one zip, each stored as it is: cels are small, and
// compressing thousands of them one by one would keep the user waiting.
async function zipOf(outputs) {
  const { zipSync } = await import('./fflate.js');
  // No prototype: an output may be named __proto__.
  const entries = Object.create(null);
  for (const output of outputs) entries[output.name] = output.bytes;
  return zipSync(entries, { level: 0 });
}

async function convert({ files, args, english, zipName }) {
  const start = performance.now();
  const { result, report, runMs } = await run(await Promise.all(files.map(read)), args, english);
  const zipStart = performance.now();
  const zip = result.outputs.length ? await zipOf(result.outputs) : null;
  const end = performance.now();
  const timings = { runMs, zipMs: end - zipStart, workerMs: end - start };
  const answer = { ...result, zip: zip && { name: zipName, bytes: zip }, timings };
  return { answer, transfer: zip ? [report.buffer, zip.buffer] : [report.buffer] };
}

const requests = { inspect, convert };

onmessage = async ({ data: { id, kind, ...request } }) => {
  try {
    const { answer, transfer } = await requests[kind](request);
    postMessage({ id, answer }, transfer);
  } catch (error) {
    postMessage({ id, error: String(error) });
  }
};

core.then(
  () => postMessage({ ready: true, loadMs: performance.now() - loadStart }),
  (error) => postMessage({ ready: false, error: String(error) }),
);
