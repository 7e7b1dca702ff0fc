// Saving a conversion's outputs into a folder the user picks, by the command
// line's rules: never over an input, never outside that folder, a
// configuration never over a file already there, and every other output
// replacing the file of its name whole or not at all.

export const canSaveIntoFolder = typeof globalThis.showDirectoryPicker === 'function';

// The name of the file a name of the run comes to in one folder: what
// follows its last `\` or `/`, or its drive.
export function fileNameOf(name) {
  return name.replace(/^[A-Za-z]:/, '').replace(/^.*[\\/]/, '');
}

// A name with its ASCII letters in lower case and every other character as
// it is: two names are one when these agree, by the rule of every host
// (README, "Names and case").
export const foldAsciiCase = (name) => name.replace(/[A-Z]/g, (letter) => String.fromCharCode(letter.charCodeAt(0) + 32));

// File systems of Windows and macOS ignore case: two names that differ only
// in case are taken as one file.
const sameFile = foldAsciiCase;

// Writes `outputs` ({name, keep, bytes}, keep for one that never replaces a
// file already there) into `folder`, a directory handle, never over one of
// the files named `inputs`. Returns what became of each: "saved", "kept",
// "anInput", or why it could not be saved.
export async function saveInto(folder, outputs, inputs) {
  const there = new Set();
  for await (const name of folder.keys()) there.add(sameFile(name));
  const inputNames = new Set(inputs.map((name) => sameFile(fileNameOf(name))));
  const results = [];
  for (const output of outputs) {
    results.push({ name: output.name, result: await save(folder, output, inputNames, there) });
  }
  return results;
}

async function save(folder, { name, keep, bytes }, inputNames, there) {
  if (inputNames.has(sameFile(name))) return 'anInput';
  if (keep && there.has(sameFile(name))) return 'kept';
  if (name !== fileNameOf(name) || name === '.' || name === '..') return 'not a file name in this folder';
  let writable;
  try {
    const handle = await folder.getFileHandle(name, { create: true });
    // What is written goes into a file of its own, which takes the name at close.
    writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
  } catch (error) {
    await writable?.abort().catch(() => {});
    return error.message || String(error);
  }
  there.add(sameFile(name));
  return 'saved';
}
