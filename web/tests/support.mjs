// Helpers of the page's tests: the example set and the pictures both test
// files use, sheets drawn from art, the program of the native build run on a
// set, and the same set converted in the page, each giving its status, its
// messages as a reader sees them and every file it leaves; the playfield
// driven as a mouse drives it, and the configuration it offers read; the
// page served and a browser for each file's tests.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { unzipSync } from 'fflate';
import { launch, serve } from './browser.mjs';

function setting(name) {
  if (!process.env[name]) throw new Error(`${name} is not set: run the page's tests with make check-web`);
  return process.env[name];
}

export const webFolder = () => setting('KISSCUT_WEB');
const nativeBuild = () => setting('KISSCUT_NATIVE');
const screens = () => setting('KISSCUT_SCREENS');

// ---------------------------------------------------------------- files

// A fresh directory, removed with what it holds by `remove`.
function tempDir() {
  const path = mkdtempSync(join(tmpdir(), 'kisscut-web-'));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

// A file of the bundled example set.
const example = (name) => readFileSync(new URL(`../../examples/doll/${name}`, import.meta.url));
// The example set with its list under the name `list`.
export const exampleSet = (list) => ({ [list]: example(list), 'SHEET.BMP': example('SHEET.BMP') });

// A sheet the C++ tests draw too, by its name in tests/sheets/ (README.md
// there says what each holds).
export const drawn = (name) => readFileSync(new URL(`../../tests/sheets/${name}.txt`, import.meta.url), 'utf8');

// One frame, its flag pixel set, holding a above b.
export const flaggedFrame = drawn('flagged-frame');

// The cases of what becomes of an output that every host's tests read
// (tests/hosts/outputs.txt says what each field means).
export const outputCases = readFileSync(new URL('../../tests/hosts/outputs.txt', import.meta.url), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((line) => {
    const [name, existing, result, lands, earlier] = line.trim().split(/\s+/);
    return { line, name, keep: existing === 'keep', result, lands: lands === '-' ? null : lands, earlier };
  });

// A frame, a frame too small to be one, and a stray pixel.
export const withStrays = `
..............
.######.......
.#....#..###..
.#..a.#..#.#..
.#....#..###..
.#....#.......
.######...5...
..............
`;

// `rows` rows of `columns` frames, each the smallest a cel is cut from (6
// pixels a side) with a spot of colour a in it, one column and one row apart.
export function gridOfFrames(columns, rows) {
  const frame = ['######', '#....#', '#.a..#', '#....#', '#....#', '######'];
  const lines = [];
  for (let row = 0; row < rows; row++) {
    lines.push('.'.repeat(7 * columns + 1));
    for (const line of frame) lines.push(`.${`${line}.`.repeat(columns)}`);
  }
  lines.push('.'.repeat(7 * columns + 1));
  return lines.join('\n');
}

// The bytes of a BMP file of the picture drawn in `art` (one character per
// colour index: '.' is 0, '#' is 1, '0'-'9', 'a'-'z' 10-35, 'A'-'Z' 36-61),
// with the drawsheet options given (--set=height=601, --cut=14, ...).
export function sheet(art, ...options) {
  const dir = tempDir();
  try {
    const file = join(dir.path, 'SHEET.BMP');
    execFileSync(join(nativeBuild(), 'drawsheet'), [file, ...options], { input: art });
    return readFileSync(file);
  } finally {
    dir.remove();
  }
}

function writeFiles(dir, files) {
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
}

const utf8 = new TextDecoder('utf-8', { fatal: true });
const shiftJis = new TextDecoder('shift_jis');

// A file name on disk as text: UTF-8 when it is, else Shift-JIS, the bytes
// a Shift-JIS list's names are written as.
function nameText(bytes) {
  try {
    return utf8.decode(bytes);
  } catch {
    return shiftJis.decode(bytes);
  }
}

// Every file of `dir` by name, as text, with its bytes.
function filesOf(dir) {
  const files = new Map();
  for (const entry of readdirSync(dir, { encoding: 'buffer', withFileTypes: true })) {
    if (entry.isFile()) files.set(nameText(entry.name), readFileSync(Buffer.concat([Buffer.from(`${dir}/`), entry.name])));
  }
  return files;
}

// ---------------------------------------------------------------- the program

// What a run of the native program gives for `files` and `args` (after the
// program's name): its status, its messages as a reader sees them, and
// every file of the set's directory afterwards. A reader sees the messages
// in a UTF-8 terminal; names of a Shift-JIS list as Shift-JIS. `folders`
// are the names of directories in the set (their bytes), where no file can
// be written.
export function runNative(files, args, { english = false, shiftJisNames = false, folders = [] } = {}) {
  const dir = tempDir();
  try {
    writeFiles(dir.path, files);
    for (const name of folders) mkdirSync(Buffer.concat([Buffer.from(`${dir.path}/`), name]));
    const locale = english ? 'en_US.UTF-8' : shiftJisNames ? 'C' : 'C.UTF-8';
    const env = { ...process.env, LC_ALL: locale, LANG: locale, LANGUAGE: '' };
    const run = spawnSync(join(nativeBuild(), 'kisscut'), args, { cwd: dir.path, env, argv0: 'kisscut', maxBuffer: 1 << 30 });
    if (run.error) throw run.error;
    const messages = new TextDecoder(shiftJisNames ? 'shift_jis' : 'utf-8').decode(run.stderr);
    return { status: run.status, messages, files: filesOf(dir.path) };
  } finally {
    dir.remove();
  }
}

// ---------------------------------------------------------------- the page

// The built page served and a browser speaking `language`, started before
// the tests of the file (or suite) that asks and stopped after them:
// `session.server` and `session.browser` once started.
export function pageSession(language = 'ja') {
  const session = { server: null, browser: null };
  before(async () => {
    session.server = await serve(webFolder());
    session.browser = await launch(language);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  return session;
}

// A new page of `browser` on the built page at `url`, its worker ready.
export async function openPage(browser, url, viewport = { width: 900, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.problems = problems;
  page.dirs = [];
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('kisscut-ready').length > 0);
  return page;
}

// Closes `page` and removes the files it was given.
export async function closePage(page) {
  await page.close();
  for (const dir of page.dirs) dir.remove();
}

// Gives the page `files` through the file input `input`, by way of files on
// disk, which stay until the page is closed: the page reads them when it
// converts. Waits until the page has looked at them.
export async function give(page, files, input = '#files') {
  const dir = tempDir();
  page.dirs.push(dir);
  writeFiles(dir.path, files);
  const handle = await page.$(input);
  await handle.uploadFile(...Object.keys(files).map((name) => join(dir.path, name)));
  await page.waitForSelector('#convert:not([disabled])');
}

async function setBox(page, selector, checked) {
  if ((await page.$eval(selector, (box) => box.checked)) !== checked) await page.click(selector);
}

// Converts what the page was given with the options given, and returns
// what the page then shows: its status line, its messages, the zip's name
// and the files in it.
export async function convertInPage(page, { fixed = false, cnf = false } = {}) {
  await setBox(page, '#fixed', fixed);
  await setBox(page, '#cnf', cnf);
  const done = Number(await page.$eval('body', (body) => body.dataset.conversions)) + 1;
  await page.click('#convert');
  await page.waitForSelector(`body[data-conversions="${done}"]`);
  return pageResult(page);
}

export async function pageResult(page) {
  const { status, messages, zipName, zipBase64 } = await page.evaluate(async () => {
    const link = document.getElementById('zip');
    let zipBase64 = null;
    if (!link.hidden && link.href) {
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let binary = '';
      for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      zipBase64 = btoa(binary);
    }
    return {
      status: document.getElementById('status').textContent,
      messages: document.getElementById('messages').textContent,
      zipName: link.hidden ? null : link.download,
      zipBase64,
    };
  });
  const zip = new Map();
  if (zipBase64) {
    for (const [name, bytes] of Object.entries(unzipSync(Buffer.from(zipBase64, 'base64')))) zip.set(name, Buffer.from(bytes));
  }
  return { status, messages, zipName, zip };
}

// The set's directory as the page leaves it: the files given, with every
// output of the zip written over them.
export function filesAfter(given, zip) {
  const files = new Map(Object.entries(given).map(([name, bytes]) => [name, Buffer.from(bytes)]));
  for (const [name, bytes] of zip) files.set(name, bytes);
  return files;
}

// Keeps a picture of the page, or of the element `selector` picks, in the
// build tree.
export async function screenshot(page, name, selector = null) {
  mkdirSync(screens(), { recursive: true });
  const path = join(screens(), `${name}.png`);
  if (selector) await (await page.$(selector)).screenshot({ path });
  else await page.screenshot({ path, fullPage: true });
}

// ---------------------------------------------------------------- the playfield

// The configuration `#cnf-file` offers, as text.
export const offered = (page) => page.evaluate(async () => (await fetch(document.getElementById('cnf-file').href)).text());

// Each object's position on each set, from the configuration's `$` lines
// (a line beginning with a blank goes on from the one before).
export function setsOf(cnf) {
  const lines = cnf.split(/\r?\n/).reduce((joined, line) => {
    if (line.startsWith('$')) joined.push(line.slice(2));
    else if (line.startsWith(' ') && joined.length) joined[joined.length - 1] += line;
    return joined;
  }, []);
  return lines.map((line) => line.trim().split(/\s+/).map((at) => (at === '*' ? null : at.split(',').map(Number))));
}

// The moves the page counts as finished (<body data-moves>).
export const moves = (page) => page.$eval('body', (body) => Number(body.dataset.moves));

// Does `act` and waits until the page offers the `count` moves it makes.
export async function moving(page, act, count = 1) {
  const done = (await moves(page)) + count;
  await act();
  await page.waitForSelector(`body[data-moves="${done}"]`);
}

// The point of the screen at the middle of playfield pixel (x, y).
export async function screenAt(page, x, y) {
  const { left, top, width, height, w, h } = await page.$eval('#doll', (doll) => {
    doll.scrollIntoView({ block: 'nearest' });
    const box = doll.getBoundingClientRect();
    const canvas = doll.querySelector('canvas');
    return { left: box.left, top: box.top, width: box.width, height: box.height, w: canvas.width, h: canvas.height };
  });
  return { x: left + ((x + 0.5) * width) / w, y: top + ((y + 0.5) * height) / h };
}

// Drags with the mouse from playfield pixel `from` by `by` pixels, in steps.
export async function drag(page, from, by) {
  const start = await screenAt(page, ...from);
  const end = await screenAt(page, from[0] + by[0], from[1] + by[1]);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 4 });
  await page.mouse.up();
}

// What the playfield says of the object selected.
export const status = (page) => page.$eval('#doll-status', (element) => element.textContent);
