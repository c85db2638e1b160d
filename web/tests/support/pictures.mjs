// Pictures as the tests compare them: RGBA bytes of a width and a height.
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';

// A headless dump (the 320x200 layer of palette indexes, then 256 six-bit RGB entries) as the
// screen shows it.
export function pictureOfDump(path) {
  const bytes = readFileSync(path);
  if (bytes.length !== 64000 + 768) throw new Error(`${path}: not a screen dump (${bytes.length} bytes)`);
  const expand = (v) => (v << 2) | (v >> 4);
  const rgba = Buffer.alloc(64000 * 4);
  for (let i = 0; i < 64000; ++i) {
    const entry = 64000 + bytes[i] * 3;
    rgba[i * 4] = expand(bytes[entry]);
    rgba[i * 4 + 1] = expand(bytes[entry + 1]);
    rgba[i * 4 + 2] = expand(bytes[entry + 2]);
    rgba[i * 4 + 3] = 255;
  }
  return { width: 320, height: 200, rgba };
}

export function pictureOfPng(bytes) {
  const png = PNG.sync.read(bytes);
  return { width: png.width, height: png.height, rgba: png.data };
}

// Where two pictures first differ, or null when they are the same.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  for (let i = 0; i < a.rgba.length; ++i) {
    if (a.rgba[i] !== b.rgba[i]) {
      const pixel = Math.floor(i / 4);
      const colour = (p) => [...p.rgba.subarray(pixel * 4, pixel * 4 + 3)].join(',');
      return `pixel (${pixel % a.width}, ${Math.floor(pixel / a.width)}): ${colour(a)} against ${colour(b)}`;
    }
  }
  return null;
}

// The share of pixels that are not black: a screen in the middle of a fade to black shows little.
export function litShare(picture) {
  let lit = 0;
  for (let i = 0; i < picture.rgba.length; i += 4) {
    if (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] > 60) lit += 1;
  }
  return lit / (picture.width * picture.height);
}
