// Saving a conversion's outputs into a folder the user picks, the set's, by
// the rules of the command line (tests/hosts/outputs.txt holds the cases
// every host meets): never over an input, never outside that folder, never
// over a directory or a file the browser may not write, never twice, a
// configuration never over a file already there but the one it was
// continued from, and every other output replacing the file of its name
// whole or not at all.

export const canSaveIntoFolder = typeof globalThis.showDirectoryPicker === 'function';

// The name of the file a name of the run comes to in one folder: what
// follows its last `\` or `/`, or its drive.
export function fileNameOf(name) {
  return name.replace(/^[A-Za-z]:/, '').replace(/^.*[\\/]/, '');
}

// A name with its ASCII letters in lower case and every other character as
// it is: two names are one when these agree, by the rule of every host
// (docs/guide.md, "Names and case").
export const foldAsciiCase = (name) => name.replace(/[A-Z]/g, (letter) => String.fromCharCode(letter.charCodeAt(0) + 32));

// File systems of Windows and macOS ignore case: two names that differ only
// in case are taken as one file.
const sameFile = foldAsciiCase;

// The parts of the output's name as every host reads it: `\` or `/` between
// them, a drive dropped, the trailing spaces and dots of the last one
// dropped (a last `.` or `..` kept), and `..` taking away the part written
// before it. Null when it names no file or begins at a root.
function partsOf(name) {
  const path = name.replace(/^[A-Za-z]:/, '');
  if (/^[\\/]/.test(path)) return null;
  const written = path.split(/[\\/]/);
  const last = written.pop();
  const leaf = last === '.' || last === '..' ? last : last.replace(/[ .]+$/, '');
  if (leaf === '') return null;
  const parts = [];
  for (const part of written) {
    if (part === '' || part === '.') continue;
    if (part === '..' && parts.length > 0 && parts.at(-1) !== '..') parts.pop();
    else parts.push(part);
  }
  return [...parts, leaf];
}

// Writes `outputs` ({name, keep, bytes, given}, keep for one that never
// replaces a file already there, unless the file holds exactly the bytes
// `given`: the configuration given, which it continues) into `folder`, a directory handle, never over one of
// the files named `inputs`, which lie in it. Returns what became of each,
// by the names of tests/hosts/outputs.txt: "written", "exists", "anInput",
// "writtenBefore", "readOnly", "notAFile", "outsideSet", "noDirectory",
// "noFileName", or the browser's reason when it could not be written.
export async function saveInto(folder, outputs, inputs) {
  const run = { folder, inputs: new Set(inputs.map((name) => sameFile(fileNameOf(name)))), written: new Set(), listed: new Map() };
  const results = [];
  for (const output of outputs) results.push({ name: output.name, result: await save(run, output) });
  return results;
}

// The parts of the directories an output's name leads through from the
// folder, or null when they lead out of it: a `..` left in front does,
// unless it comes straight back into the folder by its name.
function inFolder(folder, parts) {
  const back = parts[0] === '..' && parts[1] === folder.name ? parts.slice(2) : parts;
  return back.includes('..') ? null : back;
}

// The directory that `parts` lead to from the folder, or why there is none.
async function directoryOf(folder, parts) {
  let directory = folder;
  for (const part of parts) {
    try {
      directory = await directory.getDirectoryHandle(part);
    } catch {
      return 'noDirectory';
    }
  }
  return directory;
}

// The entries of the directory at `key`, by the name as names are compared,
// each the first that came: listed once, and kept up as outputs are written.
async function entriesOf(run, key, directory) {
  if (!run.listed.has(key)) {
    const entries = new Map();
    for await (const [name, handle] of directory.entries()) if (!entries.has(sameFile(name))) entries.set(sameFile(name), handle);
    run.listed.set(key, entries);
  }
  return run.listed.get(key);
}

// True when `there`, an entry of a directory, is a file of exactly `bytes`.
async function holds(there, bytes) {
  if (there.kind !== 'file') return false;
  try {
    const file = await there.getFile();
    if (file.size !== bytes.length) return false;
    const held = new Uint8Array(await file.arrayBuffer());
    return held.every((byte, i) => byte === bytes[i]);
  } catch {
    return false;  // a file the browser may not read is not taken for it
  }
}

async function save(run, { name, keep, bytes, given = null }) {
  const parts = partsOf(name);
  if (!parts) return 'noFileName';
  const leaf = parts.pop();
  if (leaf === '.' || leaf === '..') return 'notAFile';
  const through = inFolder(run.folder, parts);
  if (!through) return 'outsideSet';
  const directory = await directoryOf(run.folder, through);
  if (typeof directory === 'string') return directory;
  const key = [...through, sameFile(leaf)].join('/');
  if (run.inputs.has(key)) return 'anInput';
  if (run.written.has(key)) return 'writtenBefore';
  const entries = await entriesOf(run, through.join('/'), directory);
  const there = entries.get(sameFile(leaf));
  if (keep && there && !(given && (await holds(there, given)))) return 'exists';
  if (there?.kind === 'directory') return 'notAFile';
  if (there && (await there.queryPermission?.({ mode: 'readwrite' })) === 'denied') return 'readOnly';
  let writable;
  try {
    const handle = await directory.getFileHandle(leaf, { create: true });
    // What is written goes into a file of its own, which takes the name at close.
    writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
    entries.set(sameFile(leaf), entries.get(sameFile(leaf)) ?? handle);
  } catch (error) {
    await writable?.abort().catch(() => {});
    if (error?.name === 'NoModificationAllowedError') return 'readOnly';
    if (error?.name === 'TypeMismatchError') return 'notAFile';
    return error.message || String(error);
  }
  run.written.add(key);
  return 'written';
}
