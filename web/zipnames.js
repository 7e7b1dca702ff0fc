// The names the page's zip holds: only names that Windows, macOS and exFAT
// can all unpack, each the name of one file on all of them. A run's output
// whose name one of them refuses, or takes for an earlier output's, is not
// written, as kisscut.exe would not write it.

// The names Windows keeps for its devices, with any extension: NUL.Cel is
// the device NUL.
const devices = /^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)$/i;
// Control characters (C0, DEL, C1), and the characters Windows and exFAT
// forbid in a name (macOS's Finder shows `:` as `/`).
const controls = /[\u0000-\u001f\u007f-\u009f]/u;
const forbidden = /[<>:"/\\|?*]/;
// The most bytes a name may take: exFAT and Windows hold 255 UTF-16 units,
// macOS's APFS 255 bytes of UTF-8 in the form it keeps them in.
const longest = 255;
const encoder = new TextEncoder();
const isAscii = (text) => /^[\x00-\x7f]*$/.test(text);

// Why no host's file system would hold a file named `text`, or null. `text`
// is the name as its bytes read; `exact` is false when they do not all
// stand for characters in their encoding (Windows cannot convert them).
export function zipNameProblem(text, exact) {
  if (!exact) return 'zipNotText';
  if (controls.test(text)) return 'zipControl';
  if (forbidden.test(text)) return 'zipForbidden';
  if (text === '' || /[ .]$/.test(text)) return 'zipEnd';
  if (devices.test(text.split('.')[0].trimEnd())) return 'zipDevice';
  if ((isAscii(text) ? text.length : encoder.encode(text.normalize('NFD')).length) > longest) return 'zipLong';
  return null;
}

// What two names that one of the file systems takes for one file share:
// their characters in one case, composed alike (macOS keeps names
// decomposed, and compares them so). ASCII has one form.
export function zipNameKey(text) {
  if (isAscii(text)) return text.toLowerCase();
  return text.normalize('NFD').toUpperCase().toLowerCase().normalize('NFD');
}

// The outputs of a run, in the order written ({name, exact}), that the zip
// may not hold, by their index: {problem, like}, `like` the index of the
// earlier output whose file the name would be.
export function zipRefusals(outputs) {
  const refusals = new Map();
  const taken = new Map();
  outputs.forEach(({ name, exact }, index) => {
    const problem = zipNameProblem(name, exact);
    if (problem) {
      refusals.set(index, { problem, like: -1 });
      return;
    }
    const key = zipNameKey(name);
    if (taken.has(key)) {
      refusals.set(index, { problem: 'zipLike', like: taken.get(key) });
      return;
    }
    taken.set(key, index);
  });
  return refusals;
}
