// The page: the set's files picked or dropped, the cel name file and its
// sheet told apart, the conversion run in the worker as the command line
// would run it, and what it gave shown and offered as a zip or saved into a
// folder; the doll arranged on the playfield, every change offered at once
// in the zip and the configuration and kept in the browser. Whatever takes
// long runs in the worker; what the page itself does for a conversion is
// bounded, or done a part at a time.
import { canSaveIntoFolder, foldAsciiCase } from './folder.js';
import { listNameFor, namesToConvert, showNaming } from './naming.js';
import { fittingZoom, kSets, kZooms, showPlayfield } from './playfield.js';
import { showPicture, showSheet } from './sheet.js';
import { english, text } from './texts.js';

const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------- the worker

const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
const pending = new Map();
let nextRequest = 0;

const workerReady = new Promise((resolve, reject) => {
  worker.addEventListener('message', ({ data }) => {
    if (!('ready' in data)) return;
    performance.mark('kisscut-ready');
    // The worker's own part: the core fetched, compiled and instantiated.
    if (data.ready) performance.measure('kisscut-load', { end: performance.now(), duration: data.loadMs });
    data.ready ? resolve() : reject(new Error(data.error));
  });
});

worker.addEventListener('message', ({ data }) => {
  if (!pending.has(data.id)) return;
  const { resolve, reject } = pending.get(data.id);
  pending.delete(data.id);
  data.error ? reject(new Error(data.error)) : resolve(data.answer);
});

// Asks the worker for `kind` ("inspect", "convert" or "save"); resolves to
// its answer.
async function ask(kind, request) {
  await workerReady;
  const id = nextRequest++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, kind, ...request });
  });
}

// ---------------------------------------------------------------- the set

const given = new Map();  // every file given, by name, in the order given
let answeredSheet = null; // the file given for a sheet the list names but was not there, or names not
let inspection = null;    // what the chosen list names as its sheet: {sheet: {name, opened} | null}
const textLike = new WeakMap();

// True when `file` may be a cel name file: its start holds no 0 byte, which
// every sheet's header has.
async function looksLikeText(file) {
  if (!textLike.has(file)) {
    const start = new Uint8Array(await file.slice(0, 4096).arrayBuffer());
    textLike.set(file, !start.includes(0));
  }
  return textLike.get(file);
}

function chosenList() {
  return given.get($('list').value) ?? null;
}

// A configuration given (.CNF, ASCII case ignored) is continued, never
// taken for a cel name file or a sheet.
const isConfiguration = (name) => foldAsciiCase(name).endsWith('.cnf');
const setFiles = () => [...given.keys()].filter((name) => !isConfiguration(name));

// The configuration the run continues: the one named as the run would name
// its own for the cel name file `listName`, else the first given; null
// when none was given.
function chosenConfiguration(listName) {
  const names = [...given.keys()].filter(isConfiguration);
  const dot = listName.lastIndexOf('.');
  const own = foldAsciiCase(`${dot > 0 ? listName.slice(0, dot) : listName}.cnf`);
  const name = names.find((candidate) => foldAsciiCase(candidate) === own) ?? names[0];
  return name === undefined ? null : given.get(name);
}

// How the run comes to its sheet: named by the list and there (the one-name
// form), given in answer to the page or chosen among the files (the
// two-name form), or not at all yet: then the page asks for it. Without a
// list the sheet is chosen among the files, and its frames named on the page.
function sheetWay() {
  const list = chosenList();
  if (!list) return setFiles().length ? { way: 'alone', others: setFiles() } : { way: 'none' };
  const named = inspection?.sheet;
  if (named?.opened) return { way: 'named', text: text('sheetNamed', named.name, list.name) };
  if (answeredSheet && given.has(answeredSheet) && answeredSheet !== list.name) {
    return { way: 'given', file: given.get(answeredSheet) };
  }
  if (named) return { way: 'wanted', text: text('wanted', list.name, named.name) };
  const others = setFiles().filter((name) => name !== list.name);
  if (others.length) return { way: 'chosen', others };
  return { way: 'wanted', text: text('wantedAny', list.name) };
}

// The file given as the sheet for a two-name run, when the run takes one.
function chosenSheet() {
  const { way, file } = sheetWay();
  if (way === 'given') return file;
  if (way === 'chosen' || way === 'alone') return given.get($('sheet').value) ?? null;
  return null;
}

async function addFiles(files, asSheet = false) {
  for (const file of files) given.set(file.name, file);
  if (asSheet && files.length) answeredSheet = files[0].name;
  await refresh();
}

function showGiven() {
  $('given').hidden = given.size === 0;
  $('given-files').replaceChildren(
    ...[...given.values()].map((file) => {
      const item = document.createElement('li');
      item.textContent = `${file.name} (${file.size.toLocaleString()} B)`;
      return item;
    }),
  );
}

// Offers `names` in `select`, keeping its choice when it is still there,
// else taking `preferred`.
function offer(select, names, preferred) {
  const kept = names.includes(select.value) ? select.value : preferred;
  select.replaceChildren(
    ...names.map((name) => {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      return option;
    }),
  );
  select.value = kept ?? '';
}

async function chooseList() {
  const names = setFiles();
  const lists = [];
  for (const name of names) if (await looksLikeText(given.get(name))) lists.push(name);
  offer($('list'), names, lists[0]);
  $('list-line').hidden = names.length === 0;
  $('no-list').hidden = names.length === 0 || lists.length > 0;
}

// What the chosen list names as its sheet; null without a list.
async function inspect() {
  const list = chosenList();
  if (!list) return null;
  const others = [...given.keys()].filter((name) => name !== list.name);
  return ask('inspect', { list, others });
}

// Shows which file is the sheet, offers a choice, or asks for it.
async function showSheetChoice() {
  const choice = sheetWay();
  const select = $('sheet');
  if (choice.way === 'chosen' || choice.way === 'alone') {
    const sheets = [];
    for (const name of choice.others) if (!(await looksLikeText(given.get(name)))) sheets.push(name);
    offer(select, choice.others, sheets[0] ?? choice.others[0]);
  }
  const shown = { named: choice.text, given: choice.file?.name, chosen: '', alone: '' }[choice.way];
  $('sheet-named').textContent = shown ?? '';
  select.hidden = choice.way !== 'chosen' && choice.way !== 'alone';
  $('sheet-line').hidden = shown === undefined;
  $('wanted').hidden = choice.way !== 'wanted';
  $('wanted-text').textContent = choice.way === 'wanted' ? choice.text : '';
}

// Shows the files given and what they are; the conversion waits until the
// last change has been looked at.
let changes = 0;
async function refresh() {
  const change = ++changes;
  $('convert').disabled = true;
  showGiven();
  await chooseList();
  const found = await inspect();
  if (change !== changes) return;
  inspection = found;
  await showSheetChoice();
  const alone = sheetWay().way === 'alone' ? chosenSheet() : null;
  const listName = alone && listNameFor(alone.name, [...given.keys()]);
  const scan = alone && (await ask('scan', { sheet: alone, listName }).catch(() => null));
  if (change !== changes) return;
  await showNaming(alone, scan);
  showConfigurationGiven();
  $('convert').disabled = !chosenList() && !alone;
}

// Names the configuration the run will continue, if any.
function showConfigurationGiven() {
  const list = chosenList()?.name ?? (chosenSheet() && listNameFor(chosenSheet().name, [...given.keys()]));
  const configuration = list && chosenConfiguration(list);
  $('cnf-given').hidden = !configuration;
  $('cnf-given').textContent = configuration ? text('cnfGiven', shownName(configuration.name)) : '';
}

// ---------------------------------------------------------------- the conversion

// The zip is named after the cel name file: SET.TXT gives SET.zip.
function zipNameFor(list) {
  const dot = list.lastIndexOf('.');
  return `${dot > 0 ? list.slice(0, dot) : list}.zip`;
}

let zipUrl = null;

// What the run is given: the chosen list, or the one the page writes from
// the names given on it; null when those names cannot stand.
function runInputs() {
  const sheet = chosenSheet();
  const list = chosenList();
  if (list) return { inputs: [list.name, ...(sheet ? [sheet.name] : [])], listName: list.name, written: null };
  const written = namesToConvert(listNameFor(sheet.name, [...given.keys()]), sheet.name);
  return written && { inputs: [written.name, sheet.name], listName: written.name, written };
}

async function convert() {
  const asked = runInputs();
  if (!asked) return;
  const button = $('convert');
  button.disabled = true;
  button.textContent = text('converting');
  performance.mark('kisscut-convert');
  try {
    const result = await ask('convert', {
      files: setFiles().map((name) => given.get(name)),
      configuration: chosenConfiguration(asked.listName),
      inputs: asked.inputs,
      options: { fixed: $('fixed').checked, cnf: $('cnf').checked },
      english,
      zipName: zipNameFor(asked.listName),
      written: asked.written,
    });
    performance.measure('kisscut-conversion', 'kisscut-convert');
    for (const [name, ms] of Object.entries(result.timings)) performance.measure(`kisscut-${name}`, { end: performance.now(), duration: ms });
    await showResult(result, asked.written);
  } catch (error) {
    showStopped(error);
  } finally {
    bringResultIntoView();
    button.disabled = false;
    button.textContent = text('convert');
    document.body.dataset.conversions = Number(document.body.dataset.conversions) + 1;
  }
}

// ---------------------------------------------------------------- the playfield

// The playfield shown, with the zip's name and the count of outputs, the
// name the arrangement is kept under in the browser and the
// configuration's; null when the run wrote no configuration to arrange.
let arrangement = null;
let cnfUrl = null;
let arranging = Promise.resolve();
let waiting = 0;  // changes asked for and not yet answered

function showCnfFile(blob) {
  const link = $('cnf-file');
  if (cnfUrl) URL.revokeObjectURL(cnfUrl);
  cnfUrl = blob ? URL.createObjectURL(blob) : null;
  if (!blob) {
    link.removeAttribute('href');
    return;
  }
  link.href = cnfUrl;
  link.download = arrangement.cnfName;
  link.textContent = text('cnfFile', arrangement.cnfName);
}

// Offers the arrangement as the worker has it: in the zip and the
// configuration alone, kept in the browser once changed, and shown once no
// other change waits for its answer.
function offerArrangement(answer, changed = true) {
  showZip({ name: arrangement.zipName, blob: answer.zip }, arrangement.outputCount);
  showCnfFile(answer.cnf);
  $('undo').disabled = !answer.canUndo;
  $('redo').disabled = !answer.canRedo;
  try {
    if (changed) localStorage.setItem(arrangement.key, answer.text);
  } catch {
    // A browser that keeps nothing, or not this much: the zip still has it.
  }
  if (waiting === 0) arrangement.view.update(answer);
}

// Asks the worker for a change of the arrangement, after those asked
// before; a move counted in <body data-moves> once the zip and the
// configuration offer it.
function arrange(request, counted = true) {
  waiting++;
  arranging = arranging.then(async () => {
    let answer;
    try {
      answer = await ask('arrange', request);
    } finally {
      waiting--;
    }
    if (!answer.done || !arrangement) return;
    offerArrangement(answer);
    if (counted) document.body.dataset.moves = Number(document.body.dataset.moves) + 1;
  }).catch((error) => showStopped(error));
  return arranging;
}

const pressed = (selector, value, key) => {
  for (const button of document.querySelectorAll(selector)) {
    button.setAttribute('aria-pressed', String(button.dataset[key] === String(value)));
  }
};

function zoomTo(zoom) {
  arrangement.view.zoomTo(zoom);
  pressed('[data-zoom]', zoom, 'zoom');
}

function showSet(set) {
  if (arrangement.view.set !== set) {
    const from = arrangement.view.set;
    if (arrangement.view.showSet(set)) arrange({ change: 'copy', from, to: set }, false);
  }
  pressed('[data-set]', set, 'set');
}

function depth(change) {
  const object = arrangement?.view.selected ?? -1;
  if (object >= 0) arrange({ change, object });
}

// Shows the playfield of a conversion, starting from the arrangement the
// browser kept for the same set, when there is one the core reads and no
// configuration was given to continue from.
async function showArrangement(field, zip, outputCount, continued) {
  $('arranging').hidden = $('playfield').hidden = !field;
  arrangement = null;
  if (!field) {
    showCnfFile(null);
    return;
  }
  const view = showPlayfield($('doll'), $('doll-selection'), $('doll-status'), field,
    (object, x, y) => arrange({ change: 'move', set: view.set, object, x, y }));
  arrangement = { view, key: field.key, cnfName: field.cnfName, zipName: zip.name, outputCount };
  showSet(0);
  zoomTo(fittingZoom(field.width, $('doll-view').clientWidth - 2));
  let kept = null;
  try {
    kept = localStorage.getItem(field.key);
  } catch {
    // nothing kept
  }
  offerArrangement(field, false);
  if (kept !== null && kept !== field.text && !continued) await arrange({ change: 'load', text: kept }, false);
}

function listenToPlayfield() {
  const sets = Array.from({ length: kSets }, (_, set) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.set = button.textContent = String(set);
    button.onclick = () => showSet(set);
    return button;
  });
  $('sets').replaceChildren(...sets);
  const zooms = kZooms.map((zoom) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.zoom = String(zoom);
    button.textContent = `${zoom}×`;
    button.onclick = () => zoomTo(zoom);
    return button;
  });
  $('zooms').replaceChildren(...zooms);
  $('undo').onclick = () => arrange({ change: 'undo' });
  $('redo').onclick = () => arrange({ change: 'redo' });
  $('forward').onclick = () => depth('forward');
  $('back').onclick = () => depth('back');
  $('reset').onclick = () => {
    if (confirm(text('resetQuestion'))) arrange({ change: 'reset' });
  };
  $('doll').addEventListener('keydown', (event) => {
    const change = { PageUp: 'forward', PageDown: 'back' }[event.key];
    if (!change) return;
    event.preventDefault();
    depth(change);
  });
  document.addEventListener('keydown', (event) => {
    if (!arrangement || !(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    const change = key === 'y' || (key === 'z' && event.shiftKey) ? 'redo' : key === 'z' ? 'undo' : null;
    if (!change) return;
    event.preventDefault();
    arrange({ change });
  });
}

function statusText(status) {
  if (status === 0) return text('status0');
  if (status === 12) return text('status12');
  return text('statusOther', status);
}

function showZip(zip, count) {
  const link = $('zip');
  if (zipUrl) URL.revokeObjectURL(zipUrl);
  zipUrl = zip ? URL.createObjectURL(zip.blob) : null;
  link.hidden = !zip;
  if (!zip) {
    link.removeAttribute('href');
    link.removeAttribute('download');
    return;
  }
  link.href = zipUrl;
  link.download = zip.name;
  link.textContent = count === 1 ? text('zipOfOne', zip.name) : text('zip', zip.name, count);
}

// A name as the page writes it: control characters and those that change
// the direction of text written as their code points, never as they act.
function shownName(name) {
  return name.replace(/[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/gu,
    (c) => `<U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
}

// Says which outputs the zip does not hold, and why.
function showLeftOutOfZip(leftOut) {
  $('zip-left-out').hidden = leftOut.length === 0;
  $('zip-left-out').replaceChildren(
    ...leftOut.map(({ name, problem, like }) => {
      const item = document.createElement('li');
      item.textContent = text('zipLeftOut', shownName(name), text(problem, like === null ? '' : shownName(like)));
      return item;
    }),
  );
}

// Shows `messages` a block of lines at a time: the browser lays out only
// the blocks in view (style.css), however much a run said.
const kLinesABlock = 200;
function showMessages(messages) {
  const lines = messages.split(/(?<=\n)/);
  const blocks = [];
  for (let at = 0; at < lines.length; at += kLinesABlock) {
    const part = lines.slice(at, at + kLinesABlock);
    const block = document.createElement('span');
    block.textContent = part.join('');
    block.style.containIntrinsicBlockSize = `auto ${part.length}lh`;
    blocks.push(block);
  }
  $('messages').replaceChildren(...blocks);
}

// Scrolls the result into view and takes the focus to its status line, so
// that a screen reader reads it next.
function bringResultIntoView() {
  const status = $('status');
  status.scrollIntoView({ block: 'start' });
  status.focus({ preventScroll: true });
}

// Shows what the conversion gave: first what it wrote, offered whatever
// becomes of the pictures; then the doll and the sheet with its frames.
// `written` is the cel name file the page wrote, if any.
async function showResult(result, written) {
  $('result').hidden = false;
  $('status').textContent = statusText(result.status);
  $('list-written').hidden = !written || !result.zip;
  $('list-written').textContent = written ? text('listWritten', shownName(written.name)) : '';
  showMessages(result.messages);
  showLeftOut('messages-left-out', 'messagesLeftOut', result.messagesLeftOut);
  showLeftOut('frames-left-out', 'unmarked', result.unmarked);
  showZip(result.zip, result.zipCount);
  showLeftOutOfZip(result.leftOut);
  $('save-folder').hidden = !canSaveIntoFolder || result.outputCount === 0;
  $('saved').hidden = true;
  $('sheet-view').hidden = !result.sheetRead;
  $('doll-view').hidden = result.outputCount === 0;
  showContinued(result.continued);
  await showArrangement(result.playfield, result.zip, result.outputCount, result.continued !== null);
  try {
    if (result.sheet) await showSheet($('sheet-picture'), result.sheet, result.marks);
    shown('sheet-picture', 'sheet-not-shown', result.sheet !== null);
    if (result.doll) showPicture($('doll-picture'), result.doll);
    shown('doll-picture', 'no-doll', result.doll !== null || result.playfield !== null);
    if (result.playfield) $('doll-picture').closest('.scroll').hidden = true;
  } catch {
    shown('sheet-picture', 'sheet-not-shown', false);
    shown('doll-picture', 'no-doll', false);
  }
}

// Says what the run made of the configuration given ({name, line, notes},
// null when none was given or the run stopped before it): continued, or
// not to be read, and the run's messages on it.
function showContinued(continued) {
  $('continued').hidden = !continued;
  $('continued-status').textContent = !continued ? ''
    : text(continued.line === 0 ? 'cnfContinued' : 'cnfNotRead', shownName(continued.name));
  $('continued-notes').replaceChildren(
    ...(continued?.notes ?? []).map((note) => {
      const item = document.createElement('li');
      item.textContent = note;
      return item;
    }),
  );
}

// Shows the picture `id` in its box when it was drawn, else the note `none`.
function shown(id, none, drawn) {
  $(id).closest('.scroll').hidden = !drawn;
  $(none).hidden = drawn;
}

// Says how much the page left out of what the run said or met, if any.
function showLeftOut(id, key, count) {
  $(id).hidden = count === 0;
  $(id).textContent = count ? text(key, count.toLocaleString()) : '';
}

function showStopped(error) {
  $('result').hidden = false;
  $('status').textContent = text('stopped', error.message);
  $('messages').textContent = '';
  showLeftOut('messages-left-out', 'messagesLeftOut', 0);
  showZip(null, 0);
  showLeftOutOfZip([]);
  $('save-folder').hidden = true;
  $('list-written').hidden = true;
  $('sheet-view').hidden = $('doll-view').hidden = true;
  showContinued(null);
  arrangement = null;
  showCnfFile(null);
}

// The page lists this many of what became of the outputs saved, and counts
// the rest.
const kSavedListed = 1000;

async function saveIntoFolder() {
  let folder;
  try {
    folder = await window.showDirectoryPicker({ id: 'kisscut', mode: 'readwrite' });
  } catch {
    return;  // no folder picked
  }
  const { listed, more } = await ask('save', { folder, listed: kSavedListed });
  const texts = { written: 'saved', exists: 'kept', anInput: 'anInput' };
  const reasons = {
    writtenBefore: 'whyWrittenBefore', readOnly: 'whyReadOnly', notAFile: 'whyNotAFile', outsideSet: 'whyOutsideSet',
    noDirectory: 'whyNoDirectory', noFileName: 'whyNoFileName',
  };
  const lines = listed.map(({ name, result }) => {
    const item = document.createElement('li');
    const why = reasons[result] ? text(reasons[result]) : result;
    item.textContent = texts[result] ? text(texts[result], shownName(name)) : text('notSaved', shownName(name), why);
    return item;
  });
  if (more > 0) {
    lines.push(document.createElement('li'));
    lines.at(-1).textContent = text('savedMore', more.toLocaleString());
  }
  $('saved').replaceChildren(...lines);
  $('saved').hidden = false;
}

// ---------------------------------------------------------------- the page

function fillTexts() {
  document.documentElement.lang = english ? 'en' : 'ja';
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = text(element.dataset.text);
  for (const element of document.querySelectorAll('[data-label]')) {
    element.setAttribute('aria-label', text(element.dataset.label));
  }
  document.title = text('title');
  const footer = $('footer');
  footer.textContent = text('footer', footer.dataset.version);
}

function listenForDrops() {
  const drop = $('drop');
  // A file dropped anywhere is taken, never opened by the browser instead.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    addFiles([...event.dataTransfer.files]);
  });
}

fillTexts();
listenForDrops();
listenToPlayfield();
$('files').addEventListener('change', (event) => {
  addFiles([...event.target.files]);
  event.target.value = '';
});
$('wanted-file').addEventListener('change', (event) => {
  addFiles([...event.target.files], true);
  event.target.value = '';
});
$('clear').addEventListener('click', () => {
  given.clear();
  answeredSheet = null;
  refresh();
});
$('list').addEventListener('change', () => {
  answeredSheet = null;
  refresh();
});
$('sheet').addEventListener('change', () => (sheetWay().way === 'alone' ? refresh() : showSheetChoice()));
$('show-labels').addEventListener('change', (event) => {
  $('sheet-view').classList.toggle('labels-hidden', !event.target.checked);
});
$('convert').addEventListener('click', convert);
$('save-folder').addEventListener('click', saveIntoFolder);
workerReady.catch((error) => showStopped(error));
