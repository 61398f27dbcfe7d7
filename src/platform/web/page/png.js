// 16-colour palette PNGs, as the native snapshots are.

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function pngChunk(type, data) {
  const chunk = new Uint8Array(12 + data.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
  chunk.set(data, 8);
  let crc = 0xFFFFFFFF;
  for (let i = 4; i < 8 + data.length; ++i) crc = CRC_TABLE[(crc ^ chunk[i]) & 0xFF] ^ (crc >>> 8);
  view.setUint32(8 + data.length, (crc ^ 0xFFFFFFFF) >>> 0);
  return chunk;
}

// width x height pixels as 4-bit indices (two a byte, the left one high)
// into 16 RGB colours.
export async function palettePng({ width, height, indices, palette }) {
  const stride = width / 2;
  const rows = new Uint8Array((stride + 1) * height);  // each row: filter 0 (none), then its bytes
  for (let y = 0; y < height; ++y) rows.set(indices.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  const zlib = new Response(new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate')));
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([4, 3, 0, 0, 0], 8);  // 4 bits, palette, deflate, no filter choice, no interlace
  return new Blob([
    new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    pngChunk('IHDR', header), pngChunk('PLTE', palette),
    pngChunk('IDAT', new Uint8Array(await zlib.arrayBuffer())), pngChunk('IEND', new Uint8Array(0)),
  ], { type: 'image/png' });
}
