// Screenshots and clips as the native program writes them: an 8-bit indexed
// PNG of the 320 x 200 picture with the DAC as its palette (as
// `--screenshot-format raw`), and an animated GIF of every second frame at
// 640 x 480 with a palette of its own per frame and the native delays (as
// `--record x.gif`, frontend/capture/gif_encoder.cpp).

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function Crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function PngChunk(type, body) {
  const chunk = new Uint8Array(12 + body.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, body.length);
  for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
  chunk.set(body, 8);
  view.setUint32(8 + body.length, Crc32(chunk.subarray(4, 8 + body.length)));
  return chunk;
}

async function Deflate(bytes) {
  // "deflate" is the zlib format, as PNG wants it.
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// IHDR, PLTE (256 colours), pHYs (the 5:6 pixel shape), IDAT, IEND.
async function IndexedPng(pixels, palette) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, 320);
  view.setUint32(4, 200);
  header.set([8, 3, 0, 0, 0], 8);
  const shape = new Uint8Array(9);
  new DataView(shape.buffer).setUint32(0, 6);
  new DataView(shape.buffer).setUint32(4, 5);
  const rows = new Uint8Array(200 * 321);
  for (let y = 0; y < 200; ++y) rows.set(pixels.subarray(y * 320, (y + 1) * 320), y * 321 + 1);
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), PngChunk("IHDR", header),
    PngChunk("PLTE", palette), PngChunk("pHYs", shape), PngChunk("IDAT", await Deflate(rows)),
    PngChunk("IEND", new Uint8Array(0))];
  return new Blob(parts, { type: "image/png" });
}

// The delay of GIF frame k (from 0) in hundredths: frame k starts at
// round(k * 2 refreshes * 359,200 / 25,175,000 s).
function GifDelay(k) {
  const start = (n) => Math.floor((n * 2 * 14368 + 5035) / (2 * 5035));
  return start(k + 1) - start(k);
}

// GIF's LZW, 8-bit pixels, codes up to 12 bits, a clear code when full.
class LzwWriter {
  constructor() {
    this.out = new Uint8Array(1 << 16);
    this.length = 0;
    // (prefix << 8 | byte) -> code, tagged with the table's generation.
    this.table = new Int32Array(1 << 20);
    this.generation = 0;
  }

  Put(byte) {
    if (this.length === this.out.length) {
      const bigger = new Uint8Array(this.out.length * 2);
      bigger.set(this.out);
      this.out = bigger;
    }
    this.out[this.length++] = byte;
  }

  Code(code) {
    this.bits |= code << this.count;
    this.count += this.size;
    while (this.count >= 8) {
      this.Put(this.bits & 0xff);
      this.bits >>>= 8;
      this.count -= 8;
    }
  }

  Reset() {
    this.next = 258;
    this.size = 9;
    this.generation += 1;
    if (this.generation >= 1 << 18) {
      this.table.fill(0);
      this.generation = 1;
    }
  }

  // The image data of `rows` (arrays of bytes): the code-size byte and the
  // sub-blocks, with the block terminator.
  Encode(rows) {
    this.length = 0;
    this.bits = 0;
    this.count = 0;
    this.Reset();
    this.Code(256);
    const tag = () => this.generation << 12;
    let prefix = -1;
    for (const row of rows) {
      for (let i = 0; i < row.length; ++i) {
        const byte = row[i];
        if (prefix < 0) {
          prefix = byte;
          continue;
        }
        const key = (prefix << 8) | byte;
        const entry = this.table[key];
        if (entry >>> 12 === this.generation && entry !== 0) {
          prefix = entry & 0xfff;
          continue;
        }
        this.Code(prefix);
        if (this.next < 4096) {
          this.table[key] = tag() | this.next;
          if (this.next === 1 << this.size) this.size += 1;
          this.next += 1;
        } else {
          this.Code(256);
          this.Reset();
        }
        prefix = byte;
      }
    }
    this.Code(prefix);
    this.Code(257);
    if (this.count > 0) this.Put(this.bits & 0xff);
    const data = this.out.subarray(0, this.length);
    const blocks = new Uint8Array(1 + data.length + Math.ceil(data.length / 255) + 1);
    let at = 0;
    blocks[at++] = 8;
    for (let i = 0; i < data.length; i += 255) {
      const n = Math.min(255, data.length - i);
      blocks[at++] = n;
      blocks.set(data.subarray(i, i + n), at);
      at += n;
    }
    blocks[at++] = 0;
    return blocks.subarray(0, at);
  }
}

class GifClip {
  constructor() {
    this.parts = [];
    this.frames = 0;
    this.lzw = new LzwWriter();
    this.line = new Uint8Array(640);
    const head = new Uint8Array(13 + 19);
    head.set([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 640 & 0xff, 640 >> 8, 480 & 0xff, 480 >> 8,
      0x70, 0, 0]);
    // NETSCAPE2.0: loop forever.
    head.set([0x21, 0xff, 11, ...Array.from("NETSCAPE2.0", (c) => c.charCodeAt(0)), 3, 1, 0, 0, 0], 13);
    this.parts.push(head);
  }

  // One frame as the capture takes it: 320 x 200 indices and 768 palette bytes.
  Add(pixels, palette) {
    const delay = GifDelay(this.frames);
    const control = new Uint8Array([0x21, 0xf9, 4, 0x04, delay & 0xff, delay >> 8, 0, 0]);
    const descriptor = new Uint8Array([0x2c, 0, 0, 0, 0, 640 & 0xff, 640 >> 8, 480 & 0xff, 480 >> 8, 0x87]);
    this.parts.push(control, descriptor, palette.slice(0, 768));
    // 2 x 2.4: each pixel twice, rows 2, 3, 2, 3, 2 times.
    const rows = [];
    for (let y = 0; y < 200; ++y) {
      const line = new Uint8Array(640);
      for (let x = 0; x < 320; ++x) line[2 * x] = line[2 * x + 1] = pixels[y * 320 + x];
      const copies = [2, 3, 2, 3, 2][y % 5];
      for (let r = 0; r < copies; ++r) rows.push(line);
    }
    this.parts.push(this.lzw.Encode(rows).slice());
    this.frames += 1;
  }

  Finish() {
    this.parts.push(new Uint8Array([0x3b]));
    return new Blob(this.parts, { type: "image/gif" });
  }
}

// The next free number for a download, as the native names count: kept by
// the browser per kind where it may keep anything.
function DownloadName(extension) {
  const key = "vorlund-next-" + extension;
  let n = 1;
  try {
    n = Math.max(1, Number.parseInt(localStorage.getItem(key) || "1", 10) || 1);
    localStorage.setItem(key, String(n + 1));
  } catch {
    n = (DownloadName.counts[extension] = (DownloadName.counts[extension] || 0) + 1);
  }
  return `vorlund-${String(n).padStart(4, "0")}.${extension}`;
}
DownloadName.counts = {};

function Download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
