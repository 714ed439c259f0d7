// Draws the PC's picture: 320 x 200 palette indices and 256 RGB colours.
// With WebGL, the indices and the palette are two textures and the lookup is
// in the shader; uploads happen only for what changed. Filters:
//  - sharp: the window's sharp filter, pixel for pixel: nearest neighbour to
//    the largest whole multiple, then linear to the canvas size, with the
//    window's 1/256 weights and its truncating blends (columns, then rows);
//  - crt: the window's crt filter, pixel for pixel (up to the last bit of a
//    rounded exp): the monitor's 400 scan lines (each of the 200 rows twice),
//    a gaussian beam wider for brighter light and an 8% glow, sharp across
//    the lines; below 800 device pixels of height each row is one line down
//    to 400 pixels, and below that it is sharp.
// Without WebGL, or with WebGL only in software, a 2D canvas shows the picture
// at its own size, scaled by the browser without smoothing.

// The window's axis taps (frontend/window/frame_scaler.cpp, AxisTaps, sharp):
// per output pixel, source pixel a and the weight out of 256 of pixel a + 1.
function SharpTaps(source, output) {
  const taps = new Uint8Array(output * 4);
  const k = Math.max(1, Math.floor(output / source));
  const middle = source * k;
  for (let o = 0; o < output; ++o) {
    const pos = Math.floor(((2 * o + 1) * middle * 256) / (2 * output)) - 128;
    const i = pos >= 0 ? Math.floor(pos / 256) : -1;
    const a = Math.min(Math.max(i < 0 ? 0 : Math.floor(i / k), 0), source - 1);
    const b = Math.min(Math.max(Math.floor((i + 1) / k), 0), source - 1);
    const w = a === b ? 0 : pos - i * 256;
    taps[o * 4] = a & 0xff;
    taps[o * 4 + 1] = a >> 8;
    taps[o * 4 + 2] = w;
    taps[o * 4 + 3] = 255;
  }
  return taps;
}

const kVertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;

const kCommonShader = `
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D indices;
uniform sampler2D palette;
uniform vec2 outSize;
// The colour of source pixel (x, y), 0-255 per channel.
vec3 Pixel(float x, float y) {
  float index = floor(texture2D(indices, vec2((x + 0.5) / 320.0, (y + 0.5) / 200.0)).r * 255.0 + 0.5);
  return floor(texture2D(palette, vec2((index + 0.5) / 256.0, 0.5)).rgb * 255.0 + 0.5);
}
vec3 Blend(vec3 p, vec3 q, float w) { return floor((p * (256.0 - w) + q * w) / 256.0); }
`;

const kSharpShader = kCommonShader + `
uniform sampler2D columns;
uniform sampler2D rows;
void main() {
  vec2 o = vec2(floor(gl_FragCoord.x), outSize.y - 1.0 - floor(gl_FragCoord.y));
  vec3 cx = floor(texture2D(columns, vec2((o.x + 0.5) / outSize.x, 0.5)).rgb * 255.0 + 0.5);
  vec3 cy = floor(texture2D(rows, vec2((o.y + 0.5) / outSize.y, 0.5)).rgb * 255.0 + 0.5);
  float ax = cx.r + 256.0 * cx.g, bx = min(ax + 1.0, 319.0);
  float ay = cy.r + 256.0 * cy.g, by = min(ay + 1.0, 199.0);
  vec3 top = Blend(Pixel(ax, ay), Pixel(bx, ay), cx.b);
  vec3 bottom = cy.b > 0.0 ? Blend(Pixel(ax, by), Pixel(bx, by), cx.b) : top;
  gl_FragColor = vec4(Blend(top, bottom, cy.b) / 255.0, 1.0);
}`;

const kCrtShader = kCommonShader + `
uniform sampler2D columns;
uniform sampler2D crtRows;  // per output row: lines a and b (source rows), phase, flags
uniform sampler2D beam;     // light by channel value (x) and phase (y), in 1/16 steps
float Light(float phase, float c) {
  vec2 t = floor(texture2D(beam, vec2((c + 0.5) / 256.0, (phase + 0.5) / 34.0)).rg * 255.0 + 0.5);
  return t.r + 256.0 * t.g;
}
vec3 Lights(float phase, vec3 c) {
  return vec3(Light(phase, c.r), Light(phase, c.g), Light(phase, c.b));
}
// The glow of source pixel (x, y): [1 2 1] across rows, [1 4 6 4 1] along
// them, edges repeated; 8 % of that, in 1/16 steps.
vec3 Glow(float x, float y) {
  vec3 sum = vec3(0.0);
  for (int j = -1; j <= 1; ++j) {
    float yy = clamp(y + float(j), 0.0, 199.0);
    float wy = j == 0 ? 2.0 : 1.0;
    for (int i = -2; i <= 2; ++i) {
      float wx = i == 0 ? 6.0 : (i == 1 || i == -1) ? 4.0 : 1.0;
      sum += wx * wy * Pixel(clamp(x + float(i), 0.0, 319.0), yy);
    }
  }
  return floor(floor(sum / 64.0) * 1.28 + 0.5);
}
// The CRT colour of source column x on an output row.
vec3 Crt(float x, vec4 row) {
  float phase = row.z;
  bool noA = mod(row.w, 2.0) >= 1.0, noB = row.w >= 2.0;
  vec3 light = Lights(noA ? 33.0 : phase, Pixel(x, row.x)) + Lights(noB ? 33.0 : 32.0 - phase, Pixel(x, row.y));
  light += Glow(x, phase <= 16.0 && !noA ? row.x : row.y);
  return min(floor(light / 16.0), vec3(255.0));
}
void main() {
  vec2 o = vec2(floor(gl_FragCoord.x), outSize.y - 1.0 - floor(gl_FragCoord.y));
  vec3 t = floor(texture2D(columns, vec2((o.x + 0.5) / outSize.x, 0.5)).rgb * 255.0 + 0.5);
  vec4 row = floor(texture2D(crtRows, vec2((o.y + 0.5) / outSize.y, 0.5)) * 255.0 + 0.5);
  float ax = t.r + 256.0 * t.g;
  vec3 c = Crt(ax, row);
  if (t.b > 0.0) c = Blend(c, Crt(min(ax + 1.0, 319.0), row), t.b);
  gl_FragColor = vec4(c / 255.0, 1.0);
}`;

// The window's CRT filter (frontend/window/crt_beam.cpp): 400 scan lines
// from 800 rows on, 200 from 400, none below.
function CrtScanLines(height) {
  return height >= 800 ? 400 : height >= 400 ? 200 : 0;
}

// Per output row: the source rows of the two nearest lines, the phase of the
// first (0-32, in 1/32 of a line) and flags for lines outside the picture
// (1: none above, 2: none below).
function CrtRows(height) {
  const lines = CrtScanLines(height), perRow = lines / 200;
  const rows = new Uint8Array(height * 4);
  if (lines === 0) return rows;
  for (let y = 0; y < height; ++y) {
    const pos = Math.floor(((2 * y + 1) * lines * 32 + height) / (2 * height)) - 16;
    const n = pos >= 0 ? Math.floor(pos / 32) : -1;
    const clampLine = (v) => Math.min(Math.max(v, 0), lines - 1);
    rows[y * 4] = Math.floor(clampLine(n) / perRow);
    rows[y * 4 + 1] = Math.floor(clampLine(n + 1) / perRow);
    rows[y * 4 + 2] = pos - n * 32;
    rows[y * 4 + 3] = (n < 0 ? 1 : 0) | (n + 1 >= lines ? 2 : 0);
  }
  return rows;
}

// The beam: a channel value c at phase q (distance q/32 of a line) gives
// c * 1.05 * exp(-d^2 / (2 sigma^2)), sigma = 0.25 + 0.10 c / 255 but at
// least 0.6 output rows, in 1/16 steps, as 16-bit values (low byte, high
// byte). Phase 33 gives none.
function CrtBeam(height) {
  const lines = CrtScanLines(height);
  const table = new Uint8Array(256 * 34 * 4);
  if (lines === 0) return table;
  const minSigma = (0.6 * lines) / height;
  for (let q = 0; q <= 32; ++q) {
    const d = q / 32;
    for (let c = 0; c < 256; ++c) {
      const sigma = Math.max(0.25 + (0.10 * c) / 255, minSigma);
      const light = Math.round(c * 1.05 * Math.exp((-d * d) / (2 * sigma * sigma)) * 16);
      table[(q * 256 + c) * 4] = light & 0xff;
      table[(q * 256 + c) * 4 + 1] = light >> 8;
    }
  }
  return table;
}

class GlPresenter {
  constructor(canvas, gl) {
    this.canvas = canvas;
    this.gl = gl;
    this.filter = "sharp";
    this.width = 0;
    this.height = 0;
    this.ready = false;
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    this.indices = this.Texture(320, 200, gl.LUMINANCE, null);
    this.palette = this.Texture(256, 1, gl.RGB, null);
    this.columns = this.Texture(1, 1, gl.RGBA, new Uint8Array(4));
    this.rows = this.Texture(1, 1, gl.RGBA, new Uint8Array(4));
    this.crtRows = this.Texture(1, 1, gl.RGBA, new Uint8Array(4));
    this.beam = this.Texture(256, 34, gl.RGBA, null);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    this.programs = { sharp: this.Program(kSharpShader), crt: this.Program(kCrtShader) };
  }

  Texture(width, height, format, data) {
    const gl = this.gl;
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
    for (const p of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) gl.texParameteri(gl.TEXTURE_2D, p, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE,
      data || new Uint8Array(width * height * (format === gl.RGBA ? 4 : format === gl.RGB ? 3 : 1)));
    return texture;
  }

  Program(fragment) {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, kVertexShader], [gl.FRAGMENT_SHADER, fragment]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(program, shader);
    }
    gl.bindAttribLocation(program, 0, "corner");
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    const uniforms = {};
    for (const name of ["indices", "palette", "columns", "rows", "crtRows", "beam", "outSize"]) {
      uniforms[name] = gl.getUniformLocation(program, name);
    }
    return { program, uniforms };
  }

  // The canvas's size in device pixels.
  Resize(width, height) {
    if (width === this.width && height === this.height) return false;
    const gl = this.gl;
    this.width = this.canvas.width = width;
    this.height = this.canvas.height = height;
    gl.bindTexture(gl.TEXTURE_2D, this.columns);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, SharpTaps(320, width));
    gl.bindTexture(gl.TEXTURE_2D, this.rows);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, height, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, SharpTaps(200, height));
    gl.bindTexture(gl.TEXTURE_2D, this.crtRows);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, height, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, CrtRows(height));
    gl.bindTexture(gl.TEXTURE_2D, this.beam);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 34, gl.RGBA, gl.UNSIGNED_BYTE, CrtBeam(height));
    return true;
  }

  Upload(pixels, palette, pixelsChanged, paletteChanged) {
    const gl = this.gl;
    if (pixelsChanged) {
      gl.bindTexture(gl.TEXTURE_2D, this.indices);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 320, 200, gl.LUMINANCE, gl.UNSIGNED_BYTE, pixels);
    }
    if (paletteChanged) {
      gl.bindTexture(gl.TEXTURE_2D, this.palette);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGB, gl.UNSIGNED_BYTE, palette);
    }
    this.ready = true;
  }

  // Scan lines that fit this height, or 0 for none.
  CrtLines() {
    return CrtScanLines(this.height);
  }

  Draw() {
    if (!this.ready || this.width === 0) return;
    const gl = this.gl;
    const lines = this.filter === "crt" ? this.CrtLines() : 0;
    const { program, uniforms } = this.programs[lines ? "crt" : "sharp"];
    gl.viewport(0, 0, this.width, this.height);
    gl.useProgram(program);
    [this.indices, this.palette, this.columns, this.rows, this.crtRows, this.beam].forEach((texture, unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
    });
    gl.uniform1i(uniforms.indices, 0);
    gl.uniform1i(uniforms.palette, 1);
    gl.uniform1i(uniforms.columns, 2);
    if (uniforms.rows) gl.uniform1i(uniforms.rows, 3);
    if (uniforms.crtRows) gl.uniform1i(uniforms.crtRows, 4);
    if (uniforms.beam) gl.uniform1i(uniforms.beam, 5);
    gl.uniform2f(uniforms.outSize, this.width, this.height);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
}

function SoftwareGl(gl) {
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  return /SwiftShader|llvmpipe|softpipe|software/i.test(renderer);
}

// 64,000 palette indices to opaque RGBA words.
function ColourLoop(pixels, colours, words) {
  return () => {
    for (let i = 0; i < 64000; ++i) words[i] = colours[pixels[i]];
  };
}

class CanvasPresenter {
  constructor(canvas) {
    this.canvas = canvas;
    canvas.width = 320;
    canvas.height = 200;
    canvas.classList.add("plain");
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = this.context.createImageData(320, 200);
    this.words = new Uint32Array(this.image.data.buffer);
    this.colours = new Uint32Array(256);
    this.filter = "sharp";
    this.width = 320;
    this.height = 200;
  }

  Resize() { return false; }
  CrtLines() { return 0; }

  Upload(pixels, palette) {
    for (let i = 0; i < 256; ++i) {
      this.colours[i] = 0xff000000 | (palette[i * 3 + 2] << 16) | (palette[i * 3 + 1] << 8) | palette[i * 3];
    }
    // The pixels stay where they are from one picture to the next (the
    // module's memory), each time in a view of its own: the loop is made once
    // for where they are, over arrays it holds, which runs it twice as fast
    // as one that reads them from the presenter at every call.
    if (!this.expand || pixels.buffer !== this.source.buffer || pixels.byteOffset !== this.source.byteOffset) {
      this.source = pixels;
      this.expand = ColourLoop(pixels, this.colours, this.words);
    }
    this.expand();
    this.ready = true;
  }

  Draw() {
    if (this.ready) this.context.putImageData(this.image, 0, 0);
  }
}

// `kind`: "webgl" or "2d" to choose; otherwise WebGL unless the browser only
// has it in software, where it costs several cores for what a 2D canvas does
// for a fraction of one.
function CreatePresenter(canvas, kind) {
  if (kind === "2d") return new CanvasPresenter(canvas);
  const options = { alpha: false, antialias: false, depth: false, stencil: false,
    preserveDrawingBuffer: false, powerPreference: "low-power" };
  let gl = null;
  try {
    gl = canvas.getContext("webgl", options);
    if (gl && (kind === "webgl" || !SoftwareGl(gl))) return new GlPresenter(canvas, gl);
  } catch (error) {
    console.info("WebGL is not usable here, drawing with a 2D canvas:", error.message);
  }
  if (gl) {
    // A canvas keeps the first kind of context it gave.
    const fresh = canvas.cloneNode();
    canvas.replaceWith(fresh);
    canvas = fresh;
  }
  return new CanvasPresenter(canvas);
}
