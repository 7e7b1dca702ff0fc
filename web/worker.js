// The page's worker: runs kisscut, compiled to WebAssembly, on the files the
// page hands it, reads what the run left (kisscut_web.cpp lays out its
// report), decodes names and messages from their encodings, puts the
// outputs into one zip under names every system can unpack, and draws the
// sheet and the doll, so that no sheet, however large, holds up the page.
// It keeps the arrangement the page's playfield changes: the configuration
// read, changed and written back by the core, and each earlier text for
// undo.
import { celAtlas, drawDoll } from './doll.js';
import { fileNameOf, foldAsciiCase, saveInto } from './folder.js';
import { zipRefusals } from './zipnames.js';

const decoders = [new TextDecoder('shift_jis'), new TextDecoder('utf-8')];
const exactDecoders = [new TextDecoder('shift_jis', { fatal: true }), new TextDecoder('utf-8', { fatal: true })];
const encoder = new TextEncoder();

// The bytes of a name, each a character of its own: a key that tells names
// apart by their bytes.
function byteString(bytes) {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return text;
}

const isAscii = (key) => /^[\x00-\x7f]*$/.test(key);

// The text `bytes` (whose byteString is `key`) stand for in `encoding`, and
// whether every byte stands for a character there. ASCII reads alike in both
// encodings.
function decode(bytes, key, encoding) {
  if (isAscii(key)) return { text: key, exact: true };
  const text = decoders[encoding].decode(bytes);
  try {
    exactDecoders[encoding].decode(bytes);
    return { text, exact: true };
  } catch {
    return { text, exact: false };
  }
}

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
    const key = byteString(bytes);
    return { encoding, text: decode(bytes, key, encoding).text, key: `${encoding}:${key}` };
  }
}

// The messages as far as kept, how many of their bytes were left out, and
// the text of any stretch of their bytes (textOf).
function readMessages(reader) {
  const bytes = reader.data();
  const stretches = Array.from({ length: reader.number() }, () => ({ end: reader.number(), encoding: reader.number() }));
  const leftOut = reader.number();
  // The bytes from `from` to `to`, each stretch of them in its encoding.
  const textOf = (from, to) => {
    let first = 0;
    for (let last = stretches.length; first < last;) {
      const middle = (first + last) >> 1;
      if (stretches[middle].end <= from) first = middle + 1;
      else last = middle;
    }
    let text = '';
    for (let at = from, n = first; at < to && n < stretches.length; n++) {
      const end = Math.min(stretches[n].end, to);
      text += decoders[stretches[n].encoding].decode(bytes.subarray(at, end));
      at = end;
    }
    return text;
  };
  return { text: textOf(0, bytes.length), textOf, leftOut };
}

// The reason of an output that was written (kisscut_web.cpp).
const kWritten = 0;

function readCel(reader) {
  if (!reader.flag()) return null;
  const name = reader.name();
  const written = reader.number() === kWritten;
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

// The outputs written, in order, each under its path, which a run writes
// once; each cel's output found by its name. Paths and names are told
// apart by their bytes, never by the text they decode to.
function readOutputs(reader) {
  const outputs = [];
  const byName = new Map();
  for (let n = reader.number(); n > 0; n--) {
    const name = reader.name();
    const written = reader.number() === kWritten;
    const keep = reader.flag();
    if (!written) continue;
    const pathBytes = reader.data();
    const path = byteString(pathBytes);
    const bytes = reader.data();
    const { text, exact } = decode(pathBytes, path, name.encoding);
    byName.set(name.key, outputs.push({ name: text, exact, pathBytes, keep, bytes }) - 1);
  }
  return { outputs, outputOf: (cel) => byName.get(cel.name.key) ?? -1 };
}

function readReport(bytes) {
  const reader = new Reader(bytes);
  const status = reader.number();
  const sheet = reader.flag() ? { name: reader.name().text, opened: reader.flag() } : null;
  const { text: messages, textOf, leftOut: messagesLeftOut } = readMessages(reader);
  const { outputs, outputOf } = readOutputs(reader);
  const frames = Array.from({ length: reader.number() }, () => readFrame(reader));
  const erasedLeftOut = reader.number();
  for (const frame of frames) frame.notes = [];
  for (let n = reader.number(); n > 0; n--) {
    const frame = reader.number();
    frames[frame].notes.push(textOf(reader.number(), reader.number()).trimEnd());
  }
  for (const frame of frames) {
    for (const cel of [frame.cel, frame.partner]) {
      if (!cel) continue;
      cel.output = outputOf(cel);
      cel.name = cel.name.text;
    }
  }
  const configuration = reader.flag() ? readContinued(reader, textOf) : null;
  return { status, sheet, messages, messagesLeftOut, outputs, frames, erasedLeftOut, configuration };
}

// What the run made of the configuration given: the line it cannot be read
// at (0 when read), its bytes, and the lines of the messages on it.
function readContinued(reader, textOf) {
  reader.name();
  const line = reader.number();
  const bytes = reader.data().slice();
  const notes = Array.from({ length: reader.number() }, () => textOf(reader.number(), reader.number()).trimEnd());
  return { line, bytes, notes };
}

// Writes `bytes` into the instance's memory at `at`.
function write(exports, at, bytes) {
  new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
}

// The options of kisscut_convert (kisscut_web.h).
const kFixedBoxes = 1;
const kConfiguration = 2;

// Writes `bytes` into the scratch and returns their size.
function scratch(exports, bytes) {
  write(exports, exports.kisscut_scratch(bytes.length), bytes);
  return bytes.length;
}

// Converts `inputs` (the cel name file's name, then the sheet's, if any)
// with `options` ({fixed, cnf}) among `files`, each a name and its bytes, in
// the top directory, continuing `configuration` ({name, bytes}) when there
// is one; no output is written as one of the paths `refused` (their bytes).
// Once the instance is there, the run goes from its beginning to its report
// without waiting, so that no other request's run comes between.
async function run(files, inputs, options, english, refused = [], configuration = null) {
  const exports = await core;
  try {
    exports.kisscut_begin();
    for (const { name, bytes } of files) {
      const size = scratch(exports, encoder.encode(name));
      write(exports, exports.kisscut_file(size, bytes.length), bytes);
    }
    if (configuration) {
      const size = scratch(exports, encoder.encode(configuration.name));
      write(exports, exports.kisscut_configuration(size, configuration.bytes.length), configuration.bytes);
    }
    for (const input of inputs) exports.kisscut_input(scratch(exports, encoder.encode(input)));
    for (const path of refused) exports.kisscut_refuse(scratch(exports, path));
    const start = performance.now();
    const flags = (options.fixed ? kFixedBoxes : 0) | (options.cnf ? kConfiguration : 0);
    exports.kisscut_convert(flags, english ? 1 : 0);
    const runMs = performance.now() - start;
    const size = exports.kisscut_report();
    const report = new Uint8Array(exports.memory.buffer, exports.kisscut_report_bytes(), size).slice();
    return { result: readReport(report), runMs };
  } catch (error) {
    core = compiled.then(instantiate);
    throw error;
  }
}

// Converts as `run` does, leaving out every output the zip may not hold:
// the run is made again with their paths refused, until it writes none.
// Returns the last run, and why each output was left out ({name, problem,
// like}, `like` the name of the output it would be taken for).
async function runForZip(files, inputs, options, english, configuration) {
  const refused = [];
  const leftOut = [];
  for (;;) {
    const last = await run(files, inputs, options, english, refused.map((output) => output.pathBytes), configuration);
    const { outputs } = last.result;
    const refusals = zipRefusals(outputs);
    if (refusals.size === 0) return { ...last, leftOut };
    for (const [index, { problem, like }] of refusals) {
      refused.push(outputs[index]);
      leftOut.push({ name: outputs[index].name, problem, like: like < 0 ? null : outputs[like].name });
    }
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
  const { result } = await run(files, [list.name], {}, false);
  return { answer: { sheet: result.sheet }, transfer: [] };
}

// The frames of `sheet` given alone, found by a run with an empty cel name
// file named `listName`: each takes its automatic name. With them the
// sheet's picture, to name them on.
async function scan({ sheet, listName }) {
  const given = await read(sheet);
  const { result } = await run([given, { name: listName, bytes: new Uint8Array() }], [listName, sheet.name], {}, false);
  const picture = result.frames.length ? await pictureOf(given) : null;
  const frames = result.frames.slice(0, kMarked);
  const unmarked = result.frames.length - frames.length + result.erasedLeftOut;
  return { answer: { status: result.status, frames, sheet: picture, unmarked }, transfer: [picture].filter(Boolean) };
}

// The outputs as one zip, each stored as it is: cels are small, and
// compressing thousands of them one by one would keep the user waiting.
async function zipOf(outputs) {
  const { zipSync } = await import('./fflate.js');
  // No prototype: an output may be named __proto__.
  const entries = Object.create(null);
  for (const output of outputs) entries[output.name] = output.bytes;
  return new Blob([zipSync(entries, { level: 0 })], { type: 'application/zip' });
}

// The given file the run read as its sheet: the one of its name, else the
// only one of its name in other case, as the run looks a name up.
function sheetRead(files, result) {
  if (!result.sheet?.opened) return null;
  const name = fileNameOf(result.sheet.name);
  const inOtherCase = files.filter((file) => foldAsciiCase(file.name) === foldAsciiCase(name));
  return files.find((file) => file.name === name) ?? (inOtherCase.length === 1 ? inOtherCase[0] : null);
}

// `make()`'s picture, or null when it gives none or fails: a picture the
// browser cannot make never costs the conversion.
async function picture(make) {
  try {
    const image = await make();
    return image && (await createImageBitmap(image));
  } catch {
    return null;
  }
}

// The page marks this many frames at most on the sheet, and counts the rest.
const kMarked = 10000;

// The picture of the sheet `file` ({name, bytes}), or null.
const pictureOf = (file) => picture(() => new Blob([file.bytes]));

// What the last conversion wrote, and its inputs, for saving into a folder.
let last = { outputs: [], inputs: [] };

// ---------------------------------------------------------------- the arrangement

// The number of sets a configuration has (cnf.h).
const kSets = 10;

// Reads `bytes` into the core's arrangement: null, or why not and where.
function readArrangement(exports, bytes) {
  const reason = exports.kisscut_arrangement_read(scratch(exports, bytes));
  return reason === 0 ? null : { reason, line: exports.kisscut_arrangement_line() };
}

function arrangementBytes(exports, size) {
  return new Uint8Array(exports.memory.buffer, exports.kisscut_arrangement_bytes(), size).slice();
}

// The arrangement's layout (kisscut_web.cpp): the playfield, the cels in
// the order listed, each its object and name, and every object's position
// on each set (two numbers, -1 for none).
function readLayout(exports) {
  const reader = new Reader(arrangementBytes(exports, exports.kisscut_arrangement_layout()));
  const given = reader.flag();
  const [width, height, objects] = [reader.number(), reader.number(), reader.number()];
  const cels = Array.from({ length: reader.number() }, () => ({
    object: reader.number(), name: byteString(reader.data()), sets: reader.number(),
  }));
  const positions = new Int32Array(2 * kSets * objects);
  for (let at = 0; at < positions.length; at += 2) {
    const placed = reader.flag();
    const [x, y] = [reader.number(), reader.number()];
    positions.set(placed ? [x, y] : [-1, -1], at);
  }
  return { playfield: given ? { width, height } : null, objects, cels, positions };
}

// A name for the arrangement kept in the browser: the list's name and its
// cels' names, folded into a number, and whether the cels are fixed boxes,
// which places them otherwise.
function keyOf(list, names, fixed) {
  let [low, high] = [0x811c9dc5, 0x01000193];
  for (const char of `${fixed ? '-O-' : ''}${list}\n${names.join('\n')}`) {
    low = Math.imul(low ^ char.charCodeAt(0), 0x01000193);
    high = Math.imul(high ^ low, 0x5bd1e995);
  }
  return `kisscut-arrangement:${list}:${names.length}:${(low >>> 0).toString(16)}${(high >>> 0).toString(16)}`;
}

// The arrangement the playfield shows: the configuration's text now and
// the run's own, the texts before each change and those undone, the run's
// outputs (the configuration's among them), and each cel's place in the
// atlas by its name.
let arranged = null;

// The text `change(exports)` makes of the arrangement, or null when it
// changes nothing.
async function changed(change) {
  const exports = await core;
  readArrangement(exports, arranged.text);
  if (!change(exports)) return null;
  return arrangementBytes(exports, exports.kisscut_arrangement_write());
}

// What the page needs of the arrangement now: its cels in order, each as
// [object, place in the atlas] and with the sets it shows on (bit k for
// set k), the positions, the zip and the configuration with it, and
// whether there is a change to undo or redo.
async function offered() {
  const exports = await core;
  readArrangement(exports, arranged.text);
  const { cels, positions } = readLayout(exports);
  const order = new Int32Array(2 * cels.length);
  cels.forEach((cel, i) => order.set([cel.object, arranged.places.get(cel.name) ?? -1], 2 * i));
  const sets = Uint16Array.from(cels, (cel) => cel.sets);
  const outputs = arranged.outputs.map((output, i) => (i === arranged.cnf ? { ...output, bytes: arranged.text } : output));
  return {
    order, sets, positions, zip: await zipOf(outputs), cnf: new Blob([arranged.text]),
    text: byteString(arranged.text), canUndo: arranged.done.length > 0, canRedo: arranged.undone.length > 0,
  };
}

// Changes the arrangement with `change`, which undo takes back.
async function changeBy(change) {
  const text = await changed(change);
  if (text) {
    arranged.done.push(arranged.text);
    arranged.undone = [];
    arranged.text = text;
  }
  return text !== null;
}

// Steps back to the text `from` last holds, keeping the one left in `to`.
function step(from, to) {
  if (from.length === 0) return false;
  to.push(arranged.text);
  arranged.text = from.pop();
  return true;
}

const textBytes = (text) => Uint8Array.from(text, (char) => char.charCodeAt(0));

// The page's changes of the arrangement. `load` takes a text kept in the
// browser, as the arrangement to start from, when the core reads it; `copy`
// gives a set the positions of another; neither is undone.
const changes = {
  move: ({ set, object, x, y }) => changeBy((exports) => exports.kisscut_arrangement_move(set, object, x, y)),
  forward: ({ object }) => changeBy((exports) => exports.kisscut_arrangement_forward(object)),
  back: ({ object }) => changeBy((exports) => exports.kisscut_arrangement_back(object)),
  reset: () => changeBy((exports) => readArrangement(exports, arranged.starter) === null),
  undo: () => step(arranged.done, arranged.undone),
  redo: () => step(arranged.undone, arranged.done),
  copy: async ({ from, to }) => {
    const text = await changed((exports) => (exports.kisscut_arrangement_copy(from, to), true));
    arranged.text = text;
    return true;
  },
  load: async ({ text }) => {
    const bytes = textBytes(text);
    if (readArrangement(await core, bytes) !== null) return false;
    arranged.text = bytes;
    return true;
  },
};

async function arrange({ change, ...request }) {
  const done = await changes[change](request);
  const answer = { done, ...(done ? await offered() : {}) };
  return { answer, transfer: [] };
}

// The playfield of the configuration `outputs[cnf]`, when the core reads
// it and it gives the playfield's size, with the cels it names: its size,
// its colour, the atlas and its pixels, each cel's place and name, and what
// `offered` gives, the zip holding `outputs` (the run's, the cel name file
// the page wrote, the configuration continued). A cel is found among the
// run's outputs by its name, ASCII case folded, as viewers find it. Null
// for any other run.
async function playfieldOf(result, outputs, cnf, list, fixed) {
  if (cnf < 0) return null;
  const exports = await core;
  const starter = outputs[cnf].bytes;
  if (readArrangement(exports, starter) !== null) return null;
  const { playfield, cels } = readLayout(exports);
  if (!playfield) return null;
  const written = new Map(result.outputs.map((output, i) => [foldAsciiCase(byteString(output.pathBytes)), i]));
  const outputOf = (cel) => written.get(foldAsciiCase(cel.name));
  const atlas = celAtlas(result.outputs, cels.map((cel) => outputOf(cel) ?? -1));
  if (!atlas.image) return null;
  arranged = {
    text: starter, starter, done: [], undone: [], outputs, cnf,
    places: new Map(cels.map((cel, i) => [cel.name, i])),
  };
  const names = cels.map((cel) => {
    const output = outputOf(cel);
    return output === undefined ? cel.name : result.outputs[output].name;
  });
  const bitmap = await createImageBitmap(atlas.image);
  return {
    ...playfield, background: atlas.background, bitmap, alpha: atlas.image.data, places: atlas.places, names,
    key: keyOf(list, cels.map((cel) => cel.name), fixed), cnfName: outputs[cnf].name, ...(await offered()),
  };
}

// The configuration given as the page offers it ({name, bytes}, and the
// bytes given, which saving into a folder may write over), and what the
// run made of it: as continued when the run read it, else as given, with
// the line it cannot be read at and the run's messages on it.
function continuedOf(result, { name, bytes }) {
  const continued = result.configuration;
  return {
    output: { name, exact: true, keep: true, given: bytes, bytes: continued?.line === 0 ? continued.bytes : bytes },
    shown: continued && { name, line: continued.line, notes: continued.notes },
  };
}

// Converts `inputs` among `files`, continuing `configuration` (a file) when
// there is one; `written`, when there, is the cel name file the page wrote
// ({name, bytes}, the first input), which goes into the zip with the
// outputs and is saved as one, never over a file there. The configuration
// given goes into the zip after them, as continued or as it was given.
async function convert({ files, inputs, options, english, zipName, written = null, configuration = null }) {
  const start = performance.now();
  const given = await Promise.all(files.map(read));
  if (written) given.push(written);
  const cnfGiven = configuration && (await read(configuration));
  const { result, runMs, leftOut } = await runForZip(given, inputs, options, english, cnfGiven);
  arranged = null;
  const zipStart = performance.now();
  const continued = cnfGiven && continuedOf(result, cnfGiven);
  const offered = [...result.outputs];
  if (written) offered.push({ ...written, exact: true, keep: true });
  if (continued) offered.push(continued.output);
  // The configuration arranged: the one given when the run read it, else the starter one.
  const starter = result.outputs.findIndex((output) => output.keep);
  const arrangeable = continued ? (continued.shown?.line === 0 ? offered.length - 1 : -1) : starter;
  const playfield = await playfieldOf(result, offered, arrangeable, inputs[0], options.fixed);
  const zip = playfield?.zip ?? (result.outputs.length ? await zipOf(offered) : null);
  const zipMs = performance.now() - zipStart;
  const sheetFile = sheetRead(given, result);
  last = { outputs: offered, inputs: [...(written ? [] : [inputs[0]]), ...(sheetFile ? [sheetFile.name] : [])] };
  const sheet = sheetFile && (await pictureOf(sheetFile));
  const size = sheet && { width: sheet.width, height: sheet.height };
  const dollDrawn = !playfield && result.outputs.length;
  const doll = dollDrawn ? await picture(() => drawDoll(result.outputs, result.frames, size)) : null;
  const marks = result.frames.slice(0, kMarked);
  const answer = {
    status: result.status,
    messages: result.messages,
    messagesLeftOut: result.messagesLeftOut,
    outputCount: result.outputs.length,
    zipCount: result.outputs.length && offered.length,
    leftOut,
    zip: zip && { name: zipName, blob: zip },
    sheetRead: sheetFile !== null,
    sheet,
    marks,
    unmarked: result.frames.length - marks.length + result.erasedLeftOut,
    doll,
    playfield,
    continued: continued?.shown ?? null,
    timings: { runMs, zipMs, workerMs: performance.now() - start },
  };
  const moved = playfield ? [playfield.bitmap, playfield.alpha.buffer] : [];
  return { answer, transfer: [sheet, doll, ...moved].filter(Boolean) };
}

// Saves the last conversion's outputs into `folder` (folder.js); answers
// with what became of the first `listed` of them, and how many more there are.
async function save({ folder, listed }) {
  // The configuration as arranged; like the command line, never over one there.
  const arrangedAs = (output, i) => (i === arranged?.cnf ? { ...output, bytes: arranged.text } : output);
  const outputs = last.outputs.map(arrangedAs);
  const results = await saveInto(folder, outputs, last.inputs);
  return { answer: { listed: results.slice(0, listed), more: Math.max(0, results.length - listed) }, transfer: [] };
}

const requests = { inspect, scan, convert, save, arrange };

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
