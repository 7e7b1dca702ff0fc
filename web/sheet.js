// The sheet as the browser shows it, with every frame kisscut met outlined
// and labelled with its cel's name: partners, frames erased as too small and
// cels that could not be written each marked in a way of their own; what the
// run said of a frame written beside it; a frame highlighted while it is
// being named.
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
// pointer resting on it shows; `part` is the frame's index and whether this
// is its partner.
function mark(into, scale, { x0, y0, x1, y1 }, kind, label, title, part) {
  const group = svgElement('g', { 'data-frame': part.index, 'data-part': part.name });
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

function markFrame(into, scale, frame, index) {
  if (frame.tooSmall) {
    const title = `${text('erased')} (${frame.x0},${frame.y0})–(${frame.x1},${frame.y1})`;
    mark(into, scale, frame, 'erased', '', title, { index, name: 'cel' });
    return;
  }
  mark(into, scale, frame, celKind(frame.cel, 'cel'), celLabel(frame.cel), celLabel(frame.cel), { index, name: 'cel' });
  if (frame.partner) {
    const offset = frame.partnerOffset;
    const partner = { x0: frame.x0 + offset, y0: frame.y0, x1: frame.x1 + offset, y1: frame.y1 };
    mark(into, scale, partner, celKind(frame.partner, 'partner'), celLabel(frame.partner), celLabel(frame.partner),
      { index, name: 'partner' });
  }
}

// What the run said of `frame` (its notes), beside it: below its corner, in
// the page's own type, wrapping.
function noteFrame(into, { width, height }, frame, index) {
  if (!frame.notes?.length) return;
  const note = document.createElement('p');
  note.className = 'note';
  note.dataset.frame = index;
  note.style.left = `${(100 * frame.x0) / width}%`;
  note.style.top = `${(100 * (frame.y1 + 1)) / height}%`;
  note.textContent = frame.notes.join('\n');
  into.append(note);
}

// The marks are made this many frames at a time, the page answering the
// user between them.
const framesAtATime = 500;

// Shows the sheet `bitmap` in `picture` with `frames` marked on it.
export async function showSheet(picture, bitmap, frames) {
  const { width, height } = bitmap;
  const scale = showPicture(picture, bitmap);
  const svg = svgElement('svg', { viewBox: `0 0 ${width} ${height}`, preserveAspectRatio: 'none' });
  const notes = document.createElement('div');
  notes.className = 'notes';
  picture.append(svg, notes);
  for (let at = 0; at < frames.length; at += framesAtATime) {
    if (at > 0) await new Promise((resolve) => setTimeout(resolve));
    const marks = document.createDocumentFragment();
    const noted = document.createDocumentFragment();
    frames.slice(at, at + framesAtATime).forEach((frame, n) => {
      markFrame(marks, scale, frame, at + n);
      noteFrame(noted, bitmap, frame, at + n);
    });
    svg.append(marks);
    notes.append(noted);
  }
}

// Scrolls the box of `picture` so that `element` shows in it, leaving the
// page where it is: the field being typed in stays in view.
function scrollToShow(picture, element) {
  const box = picture.closest('.scroll');
  const inBox = box.getBoundingClientRect();
  const shown = element.getBoundingClientRect();
  if (shown.left < inBox.left || shown.right > inBox.right) box.scrollLeft += shown.left - inBox.left - box.clientWidth / 4;
  if (shown.top < inBox.top || shown.bottom > inBox.bottom) box.scrollTop += shown.top - inBox.top - box.clientHeight / 4;
}

// Highlights the frame `index` of the sheet in `picture` (none when null),
// and scrolls it into view.
export function highlightFrame(picture, index) {
  for (const group of picture.querySelectorAll('g.focused')) group.classList.remove('focused');
  if (index === null) return;
  const groups = picture.querySelectorAll(`g[data-frame="${index}"]`);
  for (const group of groups) group.classList.add('focused');
  if (groups.length) scrollToShow(picture, groups[0]);
}

// Labels the frame `index` in `picture` with `name`, and its partner, if
// any, with `partnerName`.
export function relabelFrame(picture, index, name, partnerName) {
  for (const group of picture.querySelectorAll(`g[data-frame="${index}"]`)) {
    const label = group.dataset.part === 'partner' ? partnerName : name;
    const shown = group.querySelector('text');
    if (shown) shown.textContent = label;
    group.querySelector('title').textContent = label;
  }
}
