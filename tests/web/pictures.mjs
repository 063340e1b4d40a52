// Pictures read back for the browser tests: the GIFs of replays, frame by frame as a viewer
// shows them (omggif, a decoder that is none of the encoders'), and the 8-bit RGB PNGs the
// native program's --screenshot writes.
import fs from 'node:fs';
import zlib from 'node:zlib';
import omggif from 'omggif';

// Two retraces are 200,000 / 70,086 hundredths: the start of held frame k, rounded.
export function hundredthsBefore(k) {
  return Math.floor((k * 200000 + 35043) / 70086);
}

// The frames of a GIF as they show: {retrace, delay, rgb} each, the retrace told by the time
// it starts at and the first frame's retrace, which the file's comment names.
export function gifFrames(bytes) {
  const reader = new omggif.GifReader(bytes);
  const comment = /giftrelay retrace (\d+)/.exec(Buffer.from(bytes).toString('latin1'));
  const origin = comment ? Number(comment[1]) : 0;
  const rgba = new Uint8Array(reader.width * reader.height * 4);
  const frames = [];
  let hundredths = 0, k = 0;
  for (let i = 0; i < reader.numFrames(); i++) {
    const info = reader.frameInfo(i);
    reader.decodeAndBlitFrameRGBA(i, rgba);
    while (hundredthsBefore(k) < hundredths) k++;
    const rgb = Buffer.alloc(reader.width * reader.height * 3);
    for (let p = 0, q = 0; p < rgba.length; p += 4, q += 3) {
      rgb[q] = rgba[p];
      rgb[q + 1] = rgba[p + 1];
      rgb[q + 2] = rgba[p + 2];
    }
    frames.push({ retrace: origin + 2 * k, start: hundredths, delay: info.delay, disposal: info.disposal,
      paletteSize: info.palette_size, rgb });
    hundredths += info.delay;
  }
  return { width: reader.width, height: reader.height, loops: reader.loopCount(), origin, hundredths, frames };
}

// An 8-bit RGB PNG's pixels, row by row.
export function pngRgb(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not an 8-bit RGB PNG`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, rgb: out };
}
