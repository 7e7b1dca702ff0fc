// A sheet given without a cel name file: its frames shown as the scan found
// them, a field for each frame's name in scan order and one for the
// palette's, the names checked as the zip's are, and the cel name file the
// page writes from them.
import { highlightFrame, relabelFrame, showSheet } from './sheet.js';
import { text } from './texts.js';
import { zipNameKey, zipNameProblem } from './zipnames.js';

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();

// A line of a cel name file is read this many bytes at most, its line feed
// among them.
const kLineBytes = 79;

// The frames named on the page: each frame the scan cut a cel from, by its
// index among the frames the scan reported, with its field; and whether it
// has a partner.
let named = [];

// The name of the cel name file the page writes for the sheet `sheetName`:
// the sheet's, with .TXT, or with a number too when one of `taken` (the
// files given) has that name in any case.
export function listNameFor(sheetName, taken) {
  const dot = sheetName.lastIndexOf('.');
  const base = dot > 0 ? sheetName.slice(0, dot) : sheetName;
  const given = new Set(taken.map(zipNameKey));
  for (let n = 1; ; n++) {
    const name = n === 1 ? `${base}.TXT` : `${base}-${n}.TXT`;
    if (!given.has(zipNameKey(name))) return name;
  }
}

// `typed` with `ext` added when its file name has no extension, as kisscut
// adds it to a name of the list.
function withExtension(typed, ext) {
  const fileName = typed.slice(Math.max(typed.lastIndexOf('/'), typed.lastIndexOf('\\')) + 1);
  return fileName.includes('.') ? typed : `${typed}${ext}`;
}

// A partner's cel name: its first frame's, `_` before the extension.
function partnerName(celName) {
  const dot = celName.lastIndexOf('.');
  return `${dot < 0 ? celName : celName.slice(0, dot)}_.Cel`;
}

const bytesOf = (line) => encoder.encode(line).length;

// The name typed in `field`, or the one it stands in for when left blank.
const nameIn = (field) => field.value.trim() || field.placeholder;

// Why `line`, the list's line for a name, cannot stand, or null: a line
// that begins as a comment, a palette or a sheet would be read as one, and
// a line longer than kisscut reads at once as two names.
function lineProblem(line, isCel) {
  if (isCel && /^[#%<]/.test(line)) return 'listStart';
  if (bytesOf(line) + 1 > kLineBytes) return 'listLong';
  return null;
}

// Shows the frames of `scan` ({status, frames, sheet, unmarked}, null when
// it failed) found on `sheet` given alone, each with a field for its name;
// hides the naming when there is no sheet.
export async function showNaming(sheet, scan = null) {
  $('naming').hidden = !sheet;
  named = [];
  $('frame-names').replaceChildren();
  $('naming-problems').replaceChildren();
  if (!sheet) return;
  const picture = $('naming-picture');
  const frames = scan?.frames ?? [];
  const read = scan?.status === 0;
  $('no-frames').hidden = !read || frames.some((frame) => frame.cel);
  $('not-scanned').hidden = read;
  $('not-scanned').textContent = read ? '' : text('notScanned', scan?.status ?? '-');
  $('naming-view').hidden = !scan?.sheet;
  // Frames past those shown take the automatic names.
  $('naming-left-out').hidden = !scan?.unmarked;
  $('naming-left-out').textContent = scan?.unmarked ? text('unmarked', scan.unmarked.toLocaleString()) : '';
  if (scan?.sheet) await showSheet(picture, scan.sheet, frames);
  const fields = [];
  frames.forEach((frame, index) => {
    if (!frame.cel) return;
    const field = document.createElement('input');
    field.id = `frame-name-${fields.length}`;
    field.placeholder = frame.cel.name.replace(/\.Cel$/, '');
    field.autocomplete = 'off';
    field.spellcheck = false;
    const label = document.createElement('label');
    label.htmlFor = field.id;
    label.textContent = `${text('frameNumber', fields.length + 1)} ${text('frameAt', frame.x0, frame.y0)}`;
    const partner = document.createElement('span');
    partner.className = 'hint';
    const item = document.createElement('li');
    item.append(label, ' ', field, ' ', partner);
    const shown = () => {
      const cel = withExtension(nameIn(field), '.Cel');
      partner.textContent = frame.partner ? text('partnerTakes', partnerName(cel)) : '';
      relabelFrame(picture, index, cel, frame.partner ? partnerName(cel) : null);
    };
    shown();
    field.addEventListener('input', shown);
    field.addEventListener('focus', () => highlightFrame(picture, index));
    field.addEventListener('blur', () => highlightFrame(picture, null));
    named.push({ field, partnered: frame.partner !== null });
    fields.push(item);
  });
  $('frame-names').replaceChildren(...fields);
}

// The names as the run would write them, each with what it names, in the
// order written: the cels (each followed by its partner's), the palette.
function outputNames() {
  const names = [];
  named.forEach(({ field, partnered }, n) => {
    const what = text('frameNumber', n + 1);
    const typed = nameIn(field);
    const cel = withExtension(typed, '.Cel');
    names.push({ what, name: cel, line: typed, isCel: true });
    if (partnered) names.push({ what, name: partnerName(cel), line: null });
  });
  const palette = $('palette-name').value.trim();
  if (palette) names.push({ what: text('palette'), name: withExtension(palette, '.Kcf'), line: `%${palette}`, isCel: false });
  return names;
}

// Says why each name cannot stand; true when every one can. No name may be
// one no system of the zip's holds, nor the file of an earlier one or of
// the sheet or the list.
function checked(listName, sheetName) {
  const taken = new Map([[zipNameKey(sheetName), sheetName], [zipNameKey(listName), listName]]);
  const problems = [];
  for (const { what, name, line, isCel } of outputNames()) {
    let why = (line !== null && lineProblem(line, isCel)) || zipNameProblem(name, true);
    let like = '';
    if (!why && taken.has(zipNameKey(name))) {
      why = 'zipLike';
      like = taken.get(zipNameKey(name));
    }
    taken.set(zipNameKey(name), name);
    if (why) problems.push(text('nameProblem', what, name, text(why, like)));
  }
  $('naming-problems').replaceChildren(
    ...problems.map((problem) => {
      const item = document.createElement('li');
      item.textContent = problem;
      return item;
    }),
  );
  return problems.length === 0;
}

// The cel name file `listName` the page writes for `sheetName` from the
// names given ({name, bytes}, UTF-8): the palette's line, the sheet's, and
// a frame's name a line, in scan order; null, saying why, when a name
// cannot stand.
export function namesToConvert(listName, sheetName) {
  if (!checked(listName, sheetName)) {
    $('naming-problems').scrollIntoView({ block: 'nearest' });
    return null;
  }
  const palette = $('palette-name').value.trim();
  // The sheet's line lets the list alone name the sheet, as a list the
  // artist wrote would; a name kisscut would read otherwise is left out.
  const sheetLine = `<${sheetName}`;
  const namesSheet = !lineProblem(sheetLine, false) && withExtension(sheetName, '.DIB') === sheetName && sheetName.trim() === sheetName;
  const lines = [
    ...(palette ? [`%${palette}`] : []),
    ...(namesSheet ? [sheetLine] : []),
    ...named.map(({ field }) => nameIn(field)),
  ];
  return { name: listName, bytes: encoder.encode(lines.map((line) => `${line}\n`).join('')) };
}
