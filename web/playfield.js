// The playfield: the doll as the configuration arranges it on the set
// shown, as in a KiSS viewer. An object is picked by a visible pixel of its
// cels (the cel listed first on top) shown on the set, dragged with a mouse, pen or finger
// in whole playfield pixels, kept inside the playfield, moved by the arrow
// keys, and shown at 1× to 4×. Every cel is drawn from the atlas the worker
// decoded once; while an object is dragged, the cels above and below it
// stand composed in layers, so that a pointer move redraws only where the
// object was and is, from a few layers whatever the number of cels.
import { text } from './texts.js';

export const kSets = 10;
export const kZooms = [1, 2, 3, 4];

// Shows `field` ({width, height, background, bitmap, alpha, places, names,
// order, sets, positions}, as the worker gives it) in `element`, with
// `selection` outlining the object selected and `status` naming it.
// `moved(object, x, y)` is told of each move finished.
export function showPlayfield(element, selection, status, field, moved) {
  const { width, height, bitmap, alpha, places } = field;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const background = `rgb(${field.background.join(',')})`;
  element.replaceChildren(canvas, selection);
  let order = field.order;          // [object, atlas place] for each cel, the first listed on top
  let sets = field.sets;            // the sets each cel shows on, bit k for set k
  let positions = field.positions;  // [x, y] for each set and object, -1 for none
  let objects = positions.length / 2 / kSets;
  let celsOf = [];                  // each object's cels' atlas places
  let set = 0;
  let zoom = 1;
  let selected = -1;
  let drag = null;

  const at = (object, onSet = set) => 2 * (onSet * objects + object);
  const position = (object) => ({ x: positions[at(object)], y: positions[at(object) + 1] });
  // Whether the cel listed at `i` of `order` is drawn on the set shown.
  const drawn = (i) => order[i + 1] >= 0 && positions[at(order[i])] >= 0 && ((sets[i / 2] >> set) & 1) === 1;
  const shown = (object) => order.some((value, i) => i % 2 === 0 && value === object && drawn(i));

  function group() {
    celsOf = Array.from({ length: objects }, () => []);
    for (let i = 0; i < order.length; i += 2) if (order[i + 1] >= 0) celsOf[order[i]].push(order[i + 1]);
  }

  // The box `object`'s cels take, from its position.
  function extent(object) {
    const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
    for (const cel of celsOf[object]) {
      const [, , w, h, xOffset, yOffset] = places.subarray(6 * cel, 6 * cel + 6);
      if (w === 0) continue;
      box.left = Math.min(box.left, xOffset);
      box.top = Math.min(box.top, yOffset);
      box.right = Math.max(box.right, xOffset + w);
      box.bottom = Math.max(box.bottom, yOffset + h);
    }
    return box;
  }

  function boxOf(object) {
    const { x, y } = position(object);
    const box = extent(object);
    return { left: x + box.left, top: y + box.top, right: x + box.right, bottom: y + box.bottom };
  }

  // Draws a cel at its object's position on `into`.
  function drawCel(into, object, cel) {
    const [sx, sy, w, h, xOffset, yOffset] = places.subarray(6 * cel, 6 * cel + 6);
    const { x, y } = position(object);
    if (w > 0 && x >= 0) into.drawImage(bitmap, sx, sy, w, h, x + xOffset, y + yOffset, w, h);
  }

  // Draws the cels listed from `first` to before `last`, the lowest first.
  function drawCels(into, first, last) {
    for (let i = last - 2; i >= first; i -= 2) if (drawn(i)) drawCel(into, order[i], order[i + 1]);
  }

  function drawAll() {
    context.fillStyle = background;
    context.fillRect(0, 0, width, height);
    drawCels(context, 0, order.length);
  }

  // While `object` is dragged: the others' cels composed in layers between
  // its own, the lowest first; each of its cels stands between two.
  function layersAround(object) {
    const stack = [];
    let end = order.length;
    const layer = (first, last) => {
      if (first >= last) return;
      const composed = new OffscreenCanvas(width, height);
      drawCels(composed.getContext('2d'), first, last);
      stack.push(composed);
    };
    for (let i = order.length - 2; i >= 0; i -= 2) {
      if (order[i] !== object || !drawn(i)) continue;
      layer(i + 2, end);
      stack.push(order[i + 1]);
      end = i;
    }
    layer(0, end);
    return stack;
  }

  // Redraws the part of the playfield in `box` from the drag's layers.
  function redraw(box) {
    const left = Math.max(0, box.left);
    const top = Math.max(0, box.top);
    const w = Math.min(width, box.right) - left;
    const h = Math.min(height, box.bottom) - top;
    if (w <= 0 || h <= 0) return;
    context.fillStyle = background;
    context.fillRect(left, top, w, h);
    for (const part of drag.layers) {
      if (typeof part === 'number') drawCel(context, drag.object, part);
      else context.drawImage(part, left, top, w, h, left, top, w, h);
    }
  }

  const union = (a, b) => ({
    left: Math.min(a.left, b.left),
    top: Math.min(a.top, b.top),
    right: Math.max(a.right, b.right),
    bottom: Math.max(a.bottom, b.bottom),
  });

  // Puts `object` at (x, y) on the set shown, kept inside the playfield as
  // viewers keep objects: its box within it, its position never below 0.
  // Returns whether it moved.
  function place(object, x, y) {
    const box = extent(object);
    const to = {
      x: Math.max(0, Math.min(x, width - box.right)),
      y: Math.max(0, Math.min(y, height - box.bottom)),
    };
    const from = position(object);
    if (to.x === from.x && to.y === from.y) return false;
    positions[at(object)] = to.x;
    positions[at(object) + 1] = to.y;
    return true;
  }

  // The topmost object with a visible pixel at playfield pixel (x, y).
  function pick(x, y) {
    for (let i = 0; i < order.length; i += 2) {
      const [object, cel] = [order[i], order[i + 1]];
      if (!drawn(i)) continue;
      const [sx, sy, w, h, xOffset, yOffset] = places.subarray(6 * cel, 6 * cel + 6);
      const cx = x - position(object).x - xOffset;
      const cy = y - position(object).y - yOffset;
      if (cx >= 0 && cy >= 0 && cx < w && cy < h && alpha[4 * ((sy + cy) * bitmap.width + sx + cx) + 3] > 0) return object;
    }
    return -1;
  }

  const nameOf = (object) => celsOf[object].map((cel) => field.names[cel]).join(', ');

  function showSelection() {
    selection.hidden = selected < 0 || !shown(selected);
    if (selection.hidden) {
      status.textContent = '';
      element.removeAttribute('aria-describedby');
      return;
    }
    const box = boxOf(selected);
    Object.assign(selection.style, {
      left: `${box.left * zoom}px`, top: `${box.top * zoom}px`,
      width: `${(box.right - box.left) * zoom}px`, height: `${(box.bottom - box.top) * zoom}px`,
    });
    const { x, y } = position(selected);
    status.textContent = text('objectAt', nameOf(selected), x, y);
    element.setAttribute('aria-describedby', status.id);
  }

  function select(object) {
    selected = object;
    showSelection();
  }

  // The playfield pixel under a pointer event.
  function pixelOf(event) {
    const box = element.getBoundingClientRect();
    return {
      x: Math.floor(((event.clientX - box.left) / box.width) * width),
      y: Math.floor(((event.clientY - box.top) / box.height) * height),
    };
  }

  element.onpointerdown = (event) => {
    if (drag || event.button !== 0) return;
    const { x, y } = pixelOf(event);
    const object = pick(x, y);
    select(object);
    if (object < 0) return;
    event.preventDefault();
    element.focus({ preventScroll: true });
    element.setPointerCapture(event.pointerId);
    const from = position(object);
    drag = { object, pointer: event.pointerId, start: { x, y }, from, layers: layersAround(object) };
  };
  element.onpointermove = (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const { x, y } = pixelOf(event);
    const before = boxOf(drag.object);
    if (!place(drag.object, drag.from.x + x - drag.start.x, drag.from.y + y - drag.start.y)) return;
    const start = performance.now();
    redraw(union(before, boxOf(drag.object)));
    performance.measure('kisscut-redraw', { start, end: performance.now() });
    showSelection();
  };
  const endDrag = (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    const { object, from } = drag;
    drag = null;
    const to = position(object);
    if (to.x !== from.x || to.y !== from.y) moved(object, to.x, to.y);
  };
  element.onpointerup = endDrag;
  element.onpointercancel = endDrag;

  // Moves the object selected by (dx, dy) pixels.
  function nudge(dx, dy) {
    if (selected < 0 || drag) return;
    const { x, y } = position(selected);
    if (!place(selected, x + dx, y + dy)) return;
    drawAll();
    showSelection();
    moved(selected, position(selected).x, position(selected).y);
  }

  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  element.onkeydown = (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const stepBy = steps[event.key];
    if (stepBy) {
      const size = event.shiftKey ? 8 : 1;
      nudge(stepBy[0] * size, stepBy[1] * size);
    } else if (event.key === '[' || event.key === ']') {
      selectNext(event.key === ']' ? 1 : -1);
    } else {
      return;
    }
    event.preventDefault();
  };
  // Tab reaching the playfield selects the topmost object, for the keys.
  element.onfocus = () => {
    if (selected < 0) selectNext(1);
  };

  // Selects the object after (1) or before (-1) the one selected, in the
  // order of their topmost cels, among those shown on the set.
  function selectNext(direction) {
    const shownObjects = new Set();
    for (let i = 0; i < order.length; i += 2) {
      if (drawn(i)) shownObjects.add(order[i]);
    }
    const listed = [...shownObjects];
    if (listed.length === 0) return;
    const now = listed.indexOf(selected);
    select(listed[(now + direction + listed.length) % listed.length] ?? listed[0]);
  }

  function zoomTo(scale) {
    zoom = scale;
    element.style.width = `${width * zoom}px`;
    element.style.height = `${height * zoom}px`;
    showSelection();
  }

  // The arrangement as the worker now has it.
  function update(arranged) {
    if (drag) return;
    order = arranged.order;
    sets = arranged.sets;
    positions = arranged.positions;
    objects = positions.length / 2 / kSets;
    group();
    if (selected >= objects) selected = -1;
    drawAll();
    showSelection();
  }

  // The positions as first shown, and the sets opened since.
  const first = positions.slice();
  const opened = new Set([set]);
  const same = (a, setA, b, setB) => a.subarray(at(0, setA), at(0, setA + 1)).every((value, i) => value === b[at(0, setB) + i]);

  // Shows set `k`. A set never arranged (as first shown, it repeated set 0,
  // and it is as it was) starts, when first opened, as a copy of the
  // positions shown; returns whether it did.
  function showSet(k) {
    const neverArranged = !opened.has(k) && same(first, k, first, 0) && same(positions, k, first, k);
    const copied = neverArranged && !same(positions, k, positions, set);
    opened.add(k);
    if (copied) positions.copyWithin(at(0, k), at(0, set), at(0, set + 1));
    set = k;
    if (selected >= 0 && !shown(selected)) selected = -1;
    drawAll();
    showSelection();
    return copied;
  }

  group();
  drawAll();
  return {
    update, showSet, zoomTo,
    get set() { return set; },
    get selected() { return selected; },
  };
}

// The zoom that shows a playfield `width` pixels wide whole in `room`
// screen pixels, 1× at the least.
export function fittingZoom(width, room) {
  return Math.max(kZooms[0], Math.min(kZooms.at(-1), Math.floor(room / width)));
}
