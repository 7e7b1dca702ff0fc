// What the page does around the conversion: it names a sheet the list names
// but was not given and asks for it, marks every frame on the sheet, draws
// the doll where the configuration places it, saves into a folder by the
// command line's rules, and is usable by keyboard and on a phone's screen.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, serve } from './browser.mjs';
import {
  closePage, convertInPage, drawn, exampleSet, filesAfter, flaggedFrame, give, openPage, outputCases, pageResult, runNative,
  screenshot, sheet, webFolder, withStrays,
} from './support.mjs';

// A frame marked m and its partner nine columns to the right, whose m spots
// take the pixels beneath them, and below them a flagged frame of its own
// holding d.
const pairAndAFrame = drawn('pair-and-a-frame');

let server;
let browser;
before(async () => {
  server = await serve(webFolder());
  browser = await launch('ja');
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// The page converts `given` as `kisscut args...` does.
async function assertConvertsAsNative(page, given, args, options = {}) {
  const shown = await convertInPage(page, options);
  const native = runNative(given, args);
  assert.equal(shown.messages, native.messages);
  assert.deepEqual(filesAfter(given, shown.zip), native.files);
}

const visible = (page, selector) => page.$eval(selector, (element) => !element.hidden);
const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

describe('a sheet that was not given', () => {
  test('is named, and converts once given', async () => {
    const page = await openPage(browser, server.url);
    const list = { 'SET.TXT': '<SHEET.BMP\nBODY\n' };
    await give(page, list);
    assert.ok(await visible(page, '#wanted'));
    assert.equal(await textOf(page, '#wanted-text'),
      'SET.TXT には絵 SHEET.BMP が書かれていますが、そのファイルがありません。ここで選んでください:');
    // Converted all the same, it says what the command line says.
    await assertConvertsAsNative(page, list, ['SET.TXT']);
    await screenshot(page, 'SheetNotGiven');
    const set = { ...list, 'SHEET.BMP': sheet(flaggedFrame) };
    await give(page, { 'SHEET.BMP': set['SHEET.BMP'] }, '#wanted-file');
    assert.ok(!(await visible(page, '#wanted')));
    assert.equal(await textOf(page, '#sheet-named'), 'SHEET.BMP (SET.TXT に書かれている絵)');
    await assertConvertsAsNative(page, set, ['SET.TXT']);
    await closePage(page);
  });

  // The list's `<SHEET` names SHEET.DIB; the file given in its place is the
  // sheet of the two-name form.
  test('may be given under another name', async () => {
    const page = await openPage(browser, server.url);
    await give(page, { 'SET.TXT': '<SHEET\nBODY\n' });
    assert.match(await textOf(page, '#wanted-text'), /SHEET\.DIB/);
    const bmp = sheet(flaggedFrame);
    await give(page, { 'SHEET.BMP': bmp }, '#wanted-file');
    await assertConvertsAsNative(page, { 'SET.TXT': '<SHEET\nBODY\n', 'SHEET.BMP': bmp }, ['SET.TXT', 'SHEET.BMP']);
    await closePage(page);
  });

  test('is asked for when the list names none', async () => {
    const page = await openPage(browser, server.url);
    await give(page, { 'SET.TXT': 'BODY\n' });
    assert.equal(await textOf(page, '#wanted-text'),
      'SET.TXT には絵の名前が書かれていません。絵のファイルをここで選んでください:');
    const bmp = sheet(flaggedFrame);
    await give(page, { 'PICTURE.BMP': bmp }, '#wanted-file');
    await assertConvertsAsNative(page, { 'SET.TXT': 'BODY\n', 'PICTURE.BMP': bmp }, ['SET.TXT', 'PICTURE.BMP']);
    await closePage(page);
  });
});

// Every frame outlined, and its label, as the page shows them.
const marks = (page) =>
  page.$$eval('#sheet-picture svg g', (groups) =>
    groups.map((group) => {
      const rect = group.querySelector('rect');
      return {
        kind: rect.getAttribute('class'),
        x: Math.round(Number(rect.getAttribute('x'))),
        label: group.querySelector('text')?.textContent ?? null,
      };
    }));

// The colour of every pixel of the picture in `selector`'s canvas, by "x,y".
const pixels = (page, selector) =>
  page.$eval(selector, (canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const colours = {};
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) colours[`${x},${y}`] = Array.from(data.subarray(4 * (y * canvas.width + x), 4 * (y * canvas.width + x) + 4)).join();
    }
    return colours;
  });

// One stray pixel on every other pixel of every other row: a message and an
// erased frame for each, more than the page shows.
function noise(width, height) {
  const row = (y) => Array.from({ length: width }, (_, x) => (x % 2 && y % 2 && x < width - 1 && y < height - 1 ? '5' : '.'));
  return Array.from({ length: height }, (_, y) => row(y).join('')).join('\n');
}

describe('what the page shows', () => {
  test('marks cels, partners, erased frames and cels not written on the sheet', async () => {
    // Each mark at its frame's corner column. The last frame's cel of the
    // first sheet would be named as the sheet: it is not written.
    const sheets = [
      ['SheetMarks', '<SHEET.BMP\nSHIRT\nSHEET.BMP\n', pairAndAFrame, [
        { kind: 'cel', x: 1, label: 'SHIRT.Cel' },
        { kind: 'partner', x: 10, label: 'SHIRT_.Cel' },
        { kind: 'not-written', x: 1, label: 'SHEET.BMP (書けません)' },
      ]],
      ['SheetMarksErased', '<SHEET.BMP\nA\n', withStrays, [
        { kind: 'cel', x: 1, label: 'A.Cel' },
        { kind: 'erased', x: 9, label: null },
        { kind: 'erased', x: 10, label: null },
      ]],
    ];
    for (const [name, list, art, expected] of sheets) {
      const page = await openPage(browser, server.url);
      await give(page, { 'SET.TXT': list, 'SHEET.BMP': sheet(art) });
      await convertInPage(page);
      await screenshot(page, name);
      assert.deepEqual(await marks(page), expected, name);
      await closePage(page);
    }
  });

  // Each cel lies where its drawing lay on the sheet, the flagged frame's
  // moved by its offsets, the partner's over the first frame, where the
  // pixels it took were drawn: the figure shows whole.
  test('draws the doll where the configuration places every cel, a figure split in two whole', async () => {
    const page = await openPage(browser, server.url);
    await give(page, { 'SET.TXT': '<SHEET.BMP\nSHIRT\nD\n', 'SHEET.BMP': sheet(pairAndAFrame) });
    await convertInPage(page, { cnf: true });
    const onSheet = await pixels(page, '#sheet-picture canvas');
    const doll = await pixels(page, '#doll-picture canvas');
    const background = onSheet['0,0'];
    const drawing = ['3,3', '4,3', '5,3', '3,4', '4,4', '5,4', '4,11'];
    for (const at of drawing) assert.equal(doll[at], onSheet[at], at);
    assert.deepEqual(Object.keys(doll).filter((at) => doll[at] !== background).sort(), [...drawing].sort());
    await closePage(page);
  });

  test('shows the start of what a noisy sheet gives, and says how much more there is', async () => {
    const english = await launch('en-US');
    try {
      const page = await openPage(english, server.url);
      const set = { 'SET.TXT': '', 'SHEET.BMP': sheet(noise(600, 300)) };
      await give(page, set);
      const shown = await convertInPage(page);
      await screenshot(page, 'NoisySheet');
      const native = runNative(set, ['SET.TXT', 'SHEET.BMP'], { english: true });
      assert.ok(native.messages.startsWith(shown.messages));
      assert.ok(shown.messages.length >= 1 << 20);
      const more = (selector) => page.$eval(selector, (element) => Number(element.textContent.replace(/[^0-9]/g, '')));
      assert.equal(await more('#messages-left-out'), native.messages.length - shown.messages.length);
      const erased = native.messages.split('\n').filter((line) => line.startsWith('Too small')).length;
      assert.equal((await marks(page)).length, 10000);
      assert.equal(await more('#frames-left-out'), erased - 10000);
      assert.deepEqual(filesAfter(set, shown.zip), native.files);
      await closePage(page);
    } finally {
      await english.close();
    }
  });
});

// English for a browser in any English language, its tag written in any
// case, as kisscut takes any English locale; Japanese for every other.
describe('the page\'s language', () => {
  for (const [language, english] of [['en', true], ['EN', true], ['en-GB', true], ['fr', false]]) {
    test(`is ${english ? 'English' : 'Japanese'} in a browser in ${language}`, async () => {
      const other = await launch(language);
      try {
        const page = await openPage(other, server.url);
        await give(page, { 'SET.TXT': '<SHEET.BMP\nBODY\n', 'SHEET.BMP': sheet(flaggedFrame) });
        const { messages } = await convertInPage(page);
        assert.equal(await page.evaluate(() => document.documentElement.lang), english ? 'en' : 'ja');
        assert.ok(messages.startsWith(english ? 'kisscut: makes' : 'kisscut : '), messages);
        await closePage(page);
      } finally {
        await other.close();
      }
    });
  }
});

describe('save into a folder', () => {
  // The page's folder, here the origin's private file system, holding the
  // inputs, an older configuration and an older cel.
  async function folderWith(page, files) {
    await page.evaluate(async (files) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry('set', { recursive: true }).catch(() => {});
      const folder = await root.getDirectoryHandle('set', { create: true });
      for (const [name, content] of Object.entries(files)) {
        if (content === null) {
          await folder.getDirectoryHandle(name, { create: true });
          continue;
        }
        const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
        await writable.write(content);
        await writable.close();
      }
      window.showDirectoryPicker = async () => folder;
    }, files);
  }

  const folderFiles = (page) =>
    page.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('set');
      const files = {};
      for await (const [name, handle] of folder.entries()) {
        files[name] = handle.kind === 'file' ? await (await handle.getFile()).text() : null;
      }
      return files;
    });

  test('writes what the zip holds, never over an input or a configuration there', async () => {
    const page = await openPage(browser, server.url);
    const set = exampleSet('SET.TXT');
    await give(page, set);
    const { zip } = await convertInPage(page, { cnf: true });
    await folderWith(page, { 'set.txt': 'the list', 'sheet.bmp': 'the sheet', 'set.cnf': 'older', 'BODY.Cel': 'older' });
    await page.click('#save-folder');
    await page.waitForSelector('#saved:not([hidden])');
    const expected = { 'set.txt': 'the list', 'sheet.bmp': 'the sheet', 'set.cnf': 'older' };
    for (const [name, bytes] of zip) if (name !== 'SET.CNF') expected[name] = bytes.toString('latin1');
    const saved = await folderFiles(page);
    for (const name of Object.keys(saved)) saved[name] = Buffer.from(saved[name] ?? '').toString('latin1');
    assert.deepEqual(Object.keys(saved).sort(), Object.keys(expected).sort());
    assert.equal(saved['BODY.Cel'], expected['BODY.Cel']);
    assert.match(await textOf(page, '#saved'), /SET\.CNF はすでにあるので、そのままにしました/);
    await closePage(page);
  });

  test('by the command line\'s rules', async () => {
    const page = await openPage(browser, server.url);
    await folderWith(page, { 'SET.TXT': 'list', 'sheet.bmp': 'sheet', 'SET.CNF': 'older', 'BODY.Cel': 'older', 'DIR.Cel': null });
    const results = await page.evaluate(async () => {
      const { saveInto } = await import('./folder.js');
      const folder = await window.showDirectoryPicker();
      const output = (name, keep = false) => ({ name, keep, bytes: new TextEncoder().encode(`new ${name}`) });
      const outputs = [output('BODY.Cel'), output('NEW.Cel'), output('set.txt'), output('SHEET.BMP'),
        output('set.cnf', true), output('NEW.CNF', true), output('DIR.Cel'), output('..'), output('in/NER.Cel')];
      return saveInto(folder, outputs, ['SET.TXT', 'C:\\sets\\sheet.bmp']);
    });
    assert.deepEqual(Object.fromEntries(results.map(({ name, result }) => [name, result])), {
      'BODY.Cel': 'written', 'NEW.Cel': 'written', 'set.txt': 'anInput', 'SHEET.BMP': 'anInput', 'set.cnf': 'exists',
      'NEW.CNF': 'written', 'DIR.Cel': 'notAFile', '..': 'notAFile', 'in/NER.Cel': 'noDirectory',
    });
    assert.deepEqual(await folderFiles(page), {
      'SET.TXT': 'list', 'sheet.bmp': 'sheet', 'SET.CNF': 'older', 'BODY.Cel': 'new BODY.Cel',
      'NEW.Cel': 'new NEW.Cel', 'NEW.CNF': 'new NEW.CNF', 'DIR.Cel': null,
    });
    await closePage(page);
  });
});

describe('save into a folder, case by case as every host', () => {
  for (const c of outputCases) {
    test(c.line, async () => {
      const page = await openPage(browser, server.url);
      const { results, entries } = await page.evaluate(async (c) => {
        const { saveInto } = await import('./folder.js');
        const root = await navigator.storage.getDirectory();
        await root.removeEntry('set', { recursive: true }).catch(() => {});
        const set = await root.getDirectoryHandle('set', { create: true });
        for (const [name, content] of [['SET.TXT', 'list'], ['sheet.bmp', 'sheet'], ['RO.Cel', 'ro'], ['old.cel', 'old']]) {
          const writable = await (await set.getFileHandle(name, { create: true })).createWritable();
          await writable.write(content);
          await writable.close();
        }
        for (const name of ['D.Cel', 'sub']) await set.getDirectoryHandle(name, { create: true });
        // RO.Cel as the File System Access API gives a file it may not write.
        const readOnly = (handle) => ({
          kind: 'file', name: handle.name, queryPermission: async () => 'denied',
          createWritable: async () => { throw new DOMException('read-only', 'NoModificationAllowedError'); },
        });
        const folder = {
          name: set.name,
          async *entries() {
            for await (const [name, handle] of set.entries()) yield [name, name === 'RO.Cel' ? readOnly(handle) : handle];
          },
          getDirectoryHandle: (name, options) => set.getDirectoryHandle(name, options),
          getFileHandle: async (name, options) => {
            const handle = await set.getFileHandle(name, options);
            return name === 'RO.Cel' ? readOnly(handle) : handle;
          },
        };
        const output = (name, text) => ({ name, keep: c.keep, bytes: new TextEncoder().encode(text) });
        const outputs = [...(c.earlier ? [output(c.earlier, 'first')] : []), output(c.name, 'new')];
        const results = (await saveInto(folder, outputs, ['SET.TXT', 'sheet.bmp'])).map(({ result }) => result);
        const entries = {};
        const list = async (directory, path) => {
          entries[path] = '/';
          for await (const [name, handle] of directory.entries()) {
            if (handle.kind === 'directory') await list(handle, `${path}/${name}`);
            else entries[`${path}/${name}`] = await (await handle.getFile()).text();
          }
        };
        await list(set, 'set');
        return { results, entries };
      }, c);
      assert.deepEqual(results, [...(c.earlier ? ['written'] : []), c.result]);
      const expected = {
        set: '/', 'set/SET.TXT': 'list', 'set/sheet.bmp': 'sheet', 'set/RO.Cel': 'ro', 'set/old.cel': 'old',
        'set/D.Cel': '/', 'set/sub': '/',
      };
      if (c.lands) expected[c.lands] = 'new';
      // The earlier output is there too, wherever it went.
      assert.deepEqual(Object.fromEntries(Object.entries(entries).filter(([, bytes]) => bytes !== 'first')), expected);
      await closePage(page);
    });
  }
});

describe('the page in use', () => {
  test('works by keyboard alone', async () => {
    const page = await openPage(browser, server.url);
    const set = exampleSet('SET.TXT');
    await give(page, set);
    const reached = [];
    for (let step = 0; step < 20 && !reached.includes('convert'); step++) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      reached.push(id);
      if (id === 'cnf') await page.keyboard.press('Space');
    }
    assert.deepEqual(reached.filter((id) => ['files', 'list', 'fixed', 'cnf', 'convert'].includes(id)),
      ['files', 'list', 'fixed', 'cnf', 'convert']);
    await page.keyboard.press('Enter');
    await page.waitForSelector('body[data-conversions="1"]');
    const native = runNative(set, ['--cnf', 'SET.TXT']);
    assert.deepEqual(filesAfter(set, (await pageResult(page)).zip), native.files);
    await closePage(page);
  });

  test('fits a phone\'s screen', async () => {
    const page = await openPage(browser, server.url, { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true });
    await give(page, exampleSet('SET.TXT'));
    await convertInPage(page, { cnf: true });
    await screenshot(page, 'Phone');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
    await closePage(page);
  });
});
