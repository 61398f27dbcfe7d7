// The screen's box, and the program's frames drawn in it.
//
// One 4:3 box for both screen heights, as a monitor shows them: the plot
// fills it, the 640 x 400 text page is centred in it. Sizes are counted in
// device pixels, so that no line of the picture is lost: whole factors
// where they fit; on a dense screen (two or more device pixels to a CSS
// pixel) a box between one and two times is filled, each screen pixel one
// or two device pixels; below one device pixel per screen pixel the
// picture is averaged down (every line then still leaves its trace).
import { $ } from './dom.js';

const canvas = $('screen');
const context = canvas.getContext('2d');
const shrunk = $('shrunk');
const monitor = $('monitor');
const stage = $('stage');

let fit = { boxWidth: 640, boxHeight: 480, scale: 1, shrink: false, dpr: 1, step: 1 };
let shownFrame = null;   // the RGBA frame on the canvas
let weightCache = null;

// The browser paints a canvas at whole CSS pixels: it lies on whole device
// pixels only where the CSS pixel is a multiple of `step` (2 at 1.5 device
// pixels a CSS pixel, 4 at 1.25).
function alignmentStep(dpr) {
  for (let step = 1; step <= 20; ++step)
    if (Math.abs(step * dpr - Math.round(step * dpr)) < 1e-6) return step;
  return 1;
}
const aligned = (css, step) => Math.round(css / step) * step;

function fitScreen() {
  const dpr = window.devicePixelRatio || 1;
  const step = alignmentStep(dpr);
  const margin = 8;
  const room = stage.getBoundingClientRect();
  const roomWidth = Math.max(1, Math.floor((room.width - 2 * margin) * dpr));
  const roomHeight = Math.max(1, Math.floor((room.height - 2 * margin) * dpr));
  const most = Math.min(roomWidth / 640, roomHeight / 480);
  let scale = most;
  if (most >= 1 && (most >= 2 || dpr < 2)) scale = Math.floor(most);
  const boxWidth = Math.max(1, Math.floor(640 * scale));
  const boxHeight = Math.max(1, Math.floor(480 * scale));
  fit = { boxWidth, boxHeight, scale: boxWidth / 640, shrink: most < 1, dpr, step };
  // Centred, its corner on a whole device pixel of the window.
  const left = aligned(room.left + margin + (roomWidth - boxWidth) / 2 / dpr, step) - room.left;
  const top = aligned(room.top + margin + (roomHeight - boxHeight) / 2 / dpr, step) - room.top;
  Object.assign(monitor.style, {
    left: left + 'px', top: top + 'px', width: boxWidth / dpr + 'px', height: boxHeight / dpr + 'px',
  });
  monitor.classList.add('fitted');
  placePicture();
}

// The picture in the box: its own pixels, or averaged down; the text
// page in the middle (to the nearest whole device pixel that keeps it on
// whole device pixels).
function placePicture() {
  const { dpr, step } = fit;
  const pictureHeight = canvas.height === 480 ? fit.boxHeight : Math.round(canvas.height * fit.scale);
  const place = '0 ' + aligned((fit.boxHeight - pictureHeight) / 2 / dpr, step) + 'px';
  canvas.style.objectPosition = place;
  monitor.classList.toggle('shrunk', fit.shrink);
  shrunk.hidden = !fit.shrink;
  if (!fit.shrink) return;
  shrunk.style.objectPosition = place;
  if (shrunk.width !== fit.boxWidth || shrunk.height !== pictureHeight) {
    shrunk.width = fit.boxWidth;
    shrunk.height = pictureHeight;
  }
  if (shownFrame) drawShrunk();
}

// Each device pixel the average of the screen pixels it covers, weighted
// by how much of each it covers (a box filter, one axis after the other).
function areaWeights(from, to) {
  const ratio = from / to, weights = [];
  for (let d = 0; d < to; ++d) {
    const start = d * ratio, end = (d + 1) * ratio, row = [];
    for (let s = Math.floor(start); s < end && s < from; ++s) {
      const part = Math.min(end, s + 1) - Math.max(start, s);
      if (part > 0) row.push(s, part / ratio);
    }
    weights.push(row);
  }
  return weights;
}

function drawShrunk() {
  const { width, height, rgba } = shownFrame;
  const dw = shrunk.width, dh = shrunk.height;
  const key = [width, height, dw, dh].join();
  if (!weightCache || weightCache.key !== key)
    weightCache = { key, across: areaWeights(width, dw), down: areaWeights(height, dh) };
  const { across, down } = weightCache;
  const rows = new Float32Array(height * dw * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < dw; ++x) {
      const w = across[x];
      let r = 0, g = 0, b = 0;
      for (let k = 0; k < w.length; k += 2) {
        const i = 4 * (y * width + w[k]);
        r += rgba[i] * w[k + 1];
        g += rgba[i + 1] * w[k + 1];
        b += rgba[i + 2] * w[k + 1];
      }
      const o = 3 * (y * dw + x);
      rows[o] = r; rows[o + 1] = g; rows[o + 2] = b;
    }
  }
  const out = new ImageData(dw, dh);
  for (let y = 0; y < dh; ++y) {
    const w = down[y];
    for (let x = 0; x < dw; ++x) {
      let r = 0, g = 0, b = 0;
      for (let k = 0; k < w.length; k += 2) {
        const i = 3 * (w[k] * dw + x);
        r += rows[i] * w[k + 1];
        g += rows[i + 1] * w[k + 1];
        b += rows[i + 2] * w[k + 1];
      }
      const o = 4 * (y * dw + x);
      out.data[o] = Math.round(r); out.data[o + 1] = Math.round(g); out.data[o + 2] = Math.round(b);
      out.data[o + 3] = 255;
    }
  }
  shrunk.getContext('2d').putImageData(out, 0, 0);
}

// A frame of the program (RGBA bytes of width x height) on the screen.
export function drawFrame(shown, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    placePicture();
  }
  const rgba = new Uint8ClampedArray(shown);
  context.putImageData(new ImageData(rgba, width, height), 0, 0);
  shownFrame = { width, height, rgba };
  if (fit.shrink) drawShrunk();
}

// The box fitted now and whenever the room or the device pixels change.
export function keepScreenFitted() {
  fitScreen();
  new ResizeObserver(fitScreen).observe(stage);
  // A change of zoom or of screen changes the device pixels, not the stage.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      fitScreen();
      watchDensity();
    }, { once: true });
  })();
}
