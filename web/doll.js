// The doll as the starter configuration places it, drawn from the cel and
// palette files the run wrote: each cel that shows a drawing at its
// object's position plus the cel's own offsets, in the palette's colours
// (a 32-bit cel in its own, alpha blended as viewers blend it), over the
// playfield in the palette's colour 0; objects in order, so that
// each cut later lies over those cut before, as the first listed in the
// configuration is drawn on top. Drawn in the worker: a set may hold
// hundreds of thousands of cels.

const kHeaderSize = 32;

const signature = [...'KiSS'].map((c) => c.charCodeAt(0));

function isKiss(bytes, kind) {
  return bytes.length >= kHeaderSize && signature.every((byte, i) => bytes[i] === byte) && bytes[4] === kind;
}

function word(bytes, at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// The palette's colours as [red, green, blue], or nothing when no palette
// was written.
function readPalette(outputs) {
  const palette = outputs.find((output) => isKiss(output.bytes, 0x10));
  if (!palette || palette.bytes.length < kHeaderSize + 3 * 256) return null;
  return Array.from({ length: 256 }, (_, i) => palette.bytes.subarray(kHeaderSize + 3 * i, kHeaderSize + 3 * i + 3));
}

// An 8- or 32-bit cel file's size, offsets, depth and pixels, or nothing.
function readCel(bytes) {
  const depth = bytes[5];
  if (!isKiss(bytes, 0x20) || (depth !== 8 && depth !== 32)) return null;
  const width = word(bytes, 8);
  const height = word(bytes, 10);
  if (bytes.length < kHeaderSize + (width * height * depth) / 8) return null;
  return { width, height, depth, xOffset: word(bytes, 12), yOffset: word(bytes, 14), pixels: bytes.subarray(kHeaderSize) };
}

// The pixel `under` (as ImageData holds it) with blue, green and red at
// straight alpha over it.
function blend(under, blue, green, red, alpha) {
  const mix = (value, shift) => Math.round((value * alpha + ((under >>> shift) & 255) * (255 - alpha)) / 255);
  return (255 << 24) | (mix(blue, 16) << 16) | (mix(green, 8) << 8) | mix(red, 0);
}

// Draws a 32-bit cel's pixels: blue, green, red and alpha, 0 showing nothing.
function drawFullColour(cel, pixels, width) {
  for (let y = 0; y < cel.height; y++) {
    const row = (cel.y + y) * width + cel.x;
    for (let x = 0; x < cel.width; x++) {
      const at = 4 * (y * cel.width + x);
      const alpha = cel.pixels[at + 3];
      if (alpha !== 0) pixels[row + x] = blend(pixels[row + x], cel.pixels[at], cel.pixels[at + 1], cel.pixels[at + 2], alpha);
    }
  }
}

// Every cel the configuration places, in object order, with where its
// top-left pixel goes.
function placedCels(outputs, frames) {
  const cels = [];
  for (const frame of frames) {
    for (const report of [frame.cel, frame.partner]) {
      if (!report?.placed || report.output < 0) continue;
      const cel = readCel(outputs[report.output].bytes);
      if (cel) cels.push({ ...cel, x: report.placed.x + cel.xOffset, y: report.placed.y + cel.yOffset });
    }
  }
  return cels;
}

// The doll on a playfield of `size`, the sheet's, when it is known, else
// just large enough, as an ImageData; null when there is nothing to draw.
export function drawDoll(outputs, frames, size) {
  const palette = readPalette(outputs);
  const cels = placedCels(outputs, frames);
  if (!palette || cels.length === 0) return null;
  let width = size?.width ?? 0;
  let height = size?.height ?? 0;
  for (const cel of cels) {
    width = Math.max(width, cel.x + cel.width);
    height = Math.max(height, cel.y + cel.height);
  }
  const image = new ImageData(width, height);
  const rgba = new Uint32Array(palette.map(([red, green, blue]) => (255 << 24) | (blue << 16) | (green << 8) | red));
  const pixels = new Uint32Array(image.data.buffer);
  pixels.fill(rgba[0]);
  for (const cel of cels) {
    if (cel.depth === 32) {
      drawFullColour(cel, pixels, width);
      continue;
    }
    for (let y = 0; y < cel.height; y++) {
      const row = (cel.y + y) * width + cel.x;
      for (let x = 0; x < cel.width; x++) {
        const index = cel.pixels[y * cel.width + x];
        if (index !== 0) pixels[row + x] = rgba[index];
      }
    }
  }
  return image;
}

// The widest row of cels side by side in an atlas, unless a cel is wider.
const kAtlasWidth = 2048;

// The cel files `outputs[indices[i]]` (-1 for none) decoded once, side by
// side in rows of one picture, so that the playfield draws each cel from it
// as often as it is moved, never decoding it again: 8-bit cels in the
// palette's colours, colour 0 transparent; 32-bit ones in their own, at
// straight alpha. Returns the picture (null when no cel could be decoded),
// each cel's place in it and offsets (`places`, six numbers a cel: x, y,
// width, height, x and y offsets; width 0 for a cel not drawn) and the
// playfield's colour, the palette's colour 0.
export function celAtlas(outputs, indices) {
  const palette = readPalette(outputs);
  const cels = indices.map((index) => {
    const cel = index < 0 ? null : readCel(outputs[index].bytes);
    return cel && (cel.depth === 32 || palette) ? cel : null;
  });
  const places = new Int32Array(6 * cels.length);
  const width = cels.reduce((widest, cel) => Math.max(widest, cel?.width ?? 0), kAtlasWidth);
  let x = 0;
  let y = 0;
  let rowHeight = 0;
  cels.forEach((cel, i) => {
    if (!cel) return;
    if (x + cel.width > width) [x, y, rowHeight] = [0, y + rowHeight, 0];
    places.set([x, y, cel.width, cel.height, cel.xOffset, cel.yOffset], 6 * i);
    x += cel.width;
    rowHeight = Math.max(rowHeight, cel.height);
  });
  const height = y + rowHeight;
  const rgba = palette && new Uint32Array(palette.map(([red, green, blue]) => (255 << 24) | (blue << 16) | (green << 8) | red));
  const background = palette ? Array.from(palette[0]) : [255, 255, 255];
  if (height === 0) return { image: null, places, background };
  const image = new ImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  cels.forEach((cel, i) => {
    if (!cel) return;
    const [left, top] = places.subarray(6 * i, 6 * i + 2);
    for (let row = 0; row < cel.height; row++) {
      const into = (top + row) * width + left;
      for (let column = 0; column < cel.width; column++) {
        const at = row * cel.width + column;
        if (cel.depth === 8) {
          const index = cel.pixels[at];
          pixels[into + column] = index === 0 ? 0 : rgba[index];
        } else {
          const [blue, green, red, alpha] = cel.pixels.subarray(4 * at, 4 * at + 4);
          pixels[into + column] = (alpha << 24) | (blue << 16) | (green << 8) | red;
        }
      }
    }
  });
  return { image, places, background };
}
