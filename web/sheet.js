// The sheet as the browser shows it, with every frame kisscut met outlined
// and labelled with its cel's name: partners, frames erased as too small and
// cels that could not be written each marked in a way of their own.
import { text } from './texts.js';

const svgNamespace = 'http://www.w3.org/2000/svg';
// Labels stand this many screen pixels high, whatever the scale; outlines
// run this many screen pixels outside the frame's own pixels, so that both
// show.
const labelPixels = 12;
const outlineGap = 2;

// How many screen pixels a pixel of `canvas` takes in `picture`: as many as
// let it fit the width of the figure it is in, within its box's borders, 1
// to 8.
function scaleFor(picture, canvas) {
  const box = getComputedStyle(picture.closest('.scroll'));
  const borders = parseFloat(box.borderLeftWidth) + parseFloat(box.borderRightWidth);
  const room = picture.closest('figure').clientWidth - borders;
  return Math.max(1, Math.min(8, Math.floor(room / canvas.width)));
}

// Shows `bitmap` in `picture` as a canvas as many screen pixels a pixel as
// let it fit (scaleFor), and returns that scale. The canvas takes the
// bitmap as it is, never drawing it again.
export function showPicture(picture, bitmap) {
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext('bitmaprenderer').transferFromImageBitmap(bitmap);
  const scale = scaleFor(picture, canvas);
  picture.style.width = `${canvas.width * scale}px`;
  picture.style.height = `${canvas.height * scale}px`;
  picture.replaceChildren(canvas);
  return scale;
}

function svgElement(name, attributes, content) {
  const element = document.createElementNS(svgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (content !== undefined) element.textContent = content;
  return element;
}

// One frame's outline from (x0, y0) to (x1, y1), its label, and what a
// pointer resting on it shows.
function mark(into, scale, { x0, y0, x1, y1 }, kind, label, title) {
  const group = svgElement('g', {});
  group.append(svgElement('title', {}, title));
  const gap = outlineGap / scale;
  const outline = { x: x0 - gap, y: y0 - gap, width: x1 - x0 + 1 + 2 * gap, height: y1 - y0 + 1 + 2 * gap };
  group.append(svgElement('rect', { class: kind, ...outline }));
  if (label) {
    const size = labelPixels / scale;
    // Above the frame, or inside it where there is no room above.
    const y = y0 >= size + 2 * gap ? y0 - 2 * gap : y0 + 1 + size;
    const halo = 3 / scale;
    group.append(svgElement('text', { class: kind, x: x0, y, 'font-size': size, 'stroke-width': halo }, label));
  }
  into.append(group);
}

function celKind(cel, kind) {
  return cel.written ? kind : 'not-written';
}

function celLabel(cel) {
  const notes = [cel.written ? '' : text('notWritten'), cel.bounds.right < cel.bounds.left ? text('empty') : '']
    .filter(Boolean)
    .join(', ');
  return notes ? `${cel.name} (${notes})` : cel.name;
}

function markFrame(into, scale, frame) {
  if (frame.tooSmall) {
    const title = `${text('erased')} (${frame.x0},${frame.y0})–(${frame.x1},${frame.y1})`;
    mark(into, scale, frame, 'erased', '', title);
    return;
  }
  mark(into, scale, frame, celKind(frame.cel, 'cel'), celLabel(frame.cel), celLabel(frame.cel));
  if (frame.partner) {
    const offset = frame.partnerOffset;
    const partner = { x0: frame.x0 + offset, y0: frame.y0, x1: frame.x1 + offset, y1: frame.y1 };
    mark(into, scale, partner, celKind(frame.partner, 'partner'), celLabel(frame.partner), celLabel(frame.partner));
  }
}

// The marks are made this many frames at a time, the page answering the
// user between them.
const framesAtATime = 500;

// Shows the sheet `bitmap` in `picture` with `frames` marked on it.
export async function showSheet(picture, bitmap, frames) {
  const { width, height } = bitmap;
  const scale = showPicture(picture, bitmap);
  const svg = svgElement('svg', { viewBox: `0 0 ${width} ${height}`, preserveAspectRatio: 'none' });
  picture.append(svg);
  for (let at = 0; at < frames.length; at += framesAtATime) {
    if (at > 0) await new Promise((resolve) => setTimeout(resolve));
    const marks = document.createDocumentFragment();
    for (const frame of frames.slice(at, at + framesAtATime)) markFrame(marks, scale, frame);
    svg.append(marks);
  }
}
