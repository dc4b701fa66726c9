// Turns the readable UTF-8 page into the bytes the program embeds: Windows-1252
// text with CRLF line ends. A character that Windows-1252 cannot hold fails the
// build, so the page never reaches the program with a silently changed text.
//
// Usage: node to-windows-1252.mjs <source.html> <output.htm>

import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

// Bytes 0x80 to 0x9F of Windows-1252 and the characters they stand for; 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D are undefined. Bytes 0xA0 to 0xFF are the same
// code points as in Latin-1. (Node's own decoder treats the label as Latin-1,
// so the table is written out here.)
const HIGH_CONTROL_RANGE = {
  0x80: 0x20ac, 0x82: 0x201a, 0x83: 0x0192, 0x84: 0x201e, 0x85: 0x2026, 0x86: 0x2020,
  0x87: 0x2021, 0x88: 0x02c6, 0x89: 0x2030, 0x8a: 0x0160, 0x8b: 0x2039, 0x8c: 0x0152,
  0x8e: 0x017d, 0x91: 0x2018, 0x92: 0x2019, 0x93: 0x201c, 0x94: 0x201d, 0x95: 0x2022,
  0x96: 0x2013, 0x97: 0x2014, 0x98: 0x02dc, 0x99: 0x2122, 0x9a: 0x0161, 0x9b: 0x203a,
  0x9c: 0x0153, 0x9e: 0x017e, 0x9f: 0x0178,
};

// Code point -> byte for the upper half.
function upperHalf() {
  const table = new Map();
  for (const [byte, cp] of Object.entries(HIGH_CONTROL_RANGE)) table.set(cp, Number(byte));
  for (let byte = 0xa0; byte <= 0xff; byte++) table.set(byte, byte);
  return table;
}

function encodeWindows1252(text) {
  const table = upperHalf();
  const bytes = [];
  const bad = [];
  let line = 1;
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    if (cp === 0x0a) line++;
    if (cp < 0x80) bytes.push(cp);
    else if (table.has(cp)) bytes.push(table.get(cp));
    else bad.push(`line ${line}: U+${cp.toString(16).toUpperCase().padStart(4, '0')} '${ch}'`);
  }
  return { bytes: Uint8Array.from(bytes), bad };
}

function main(argv) {
  if (argv.length !== 2) {
    console.error('usage: node to-windows-1252.mjs <source.html> <output.htm>');
    return 2;
  }
  const [source, output] = argv;
  let text = readFileSync(source, 'utf8');
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  if (text.includes('\ufffd')) {
    console.error(`${source}: not valid UTF-8`);
    return 1;
  }
  text = text.replace(/\r\n?/g, '\n').replace(/\n/g, '\r\n');
  const { bytes, bad } = encodeWindows1252(text);
  if (bad.length > 0) {
    console.error(`${source}: characters that Windows-1252 lacks:\n  ${bad.join('\n  ')}`);
    return 1;
  }
  // Write beside the target and rename, so a failed run never leaves half a page.
  mkdirSync(dirname(output), { recursive: true });
  const partial = `${output}.part`;
  writeFileSync(partial, bytes);
  renameSync(partial, output);
  return 0;
}

process.exitCode = main(process.argv.slice(2));
