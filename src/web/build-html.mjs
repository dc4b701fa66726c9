// Puts the browser edition together as one HTML file (UTF-8 here; the build
// then turns it into Windows-1252 with CRLF line ends, as the page itself).
// The file is the form page, its markup and scripts unchanged, with the
// edition's head put in right after the page's character set: the policy,
// the style and the bar's template, the host script, the core's loader, and
// two blocks of data the browser never runs: the core's module and the page
// as a fresh form is written anew ("Nuevo"), each gzipped and in base64.
//
// Usage: node build-html.mjs <page.html> <edition.html> <host.css> <host.js>
//                            <core.js> <core.wasm> <out.html>

import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { gzipSync } from 'node:zlib';

const read = (path) => readFileSync(path, 'utf8').replace(/^\ufeff/, '').replace(/\r\n?/g, '\n');

// Inside a script element no text may close it or open a comment.
const inScript = (source) => source.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');

// The host script without its comment lines and indentation: its comments
// are for its readers, and the file is kept small. Only whole lines that are
// comments go, so no text inside a string is touched.
function compact(source) {
  return source.split('\n').map((line) => line.trim()).filter((line) => line && !line.startsWith('//')).join('\n');
}

// The module's loader tries fetch() before it looks at the module it is
// given, which the file's policy refuses (and reports); without fetch it
// takes the given one at once.
function inCoreScope(core) {
  return `var ZeqCore = (function () {\nvar fetch;\n${core}\nreturn ZeqCore;\n})();`;
}

const packed = (bytes) => gzipSync(bytes, { level: 9 }).toString('base64');

// Bytes as characters of the file's own code page, one each, so that the
// module costs little more than its size and gzips as well as it does. The
// bytes the parser would change (NUL, CR), the one that could end the block
// ("<"), the escape itself ("~") and 0x80 to 0x9F, which the code page gives
// characters of their own, go as "~" and the byte with bit 6 flipped.
function asCharacters(bytes) {
  let text = '';
  for (const b of bytes) {
    const escaped = b === 0x00 || b === 0x0d || b === 0x3c || b === 0x7e || (b >= 0x80 && b <= 0x9f);
    text += escaped ? '~' + String.fromCharCode(b ^ 0x40) : String.fromCharCode(b);
  }
  return text;
}

function main(argv) {
  if (argv.length !== 7) {
    console.error('usage: node build-html.mjs <page.html> <edition.html> <host.css> <host.js> <core.js> <core.wasm> <out.html>');
    return 2;
  }
  const [pagePath, editionPath, cssPath, hostPath, corePath, wasmPath, output] = argv;
  const page = read(pagePath);
  const charset = page.match(/<meta [^>]*charset=[^>]*>\n/i);
  if (!charset) {
    console.error(`${pagePath}: no character set line to put the edition's head after`);
    return 1;
  }
  const at = charset.index + charset[0].length;
  const head = read(editionPath).replace('@HOST_CSS@', () => read(cssPath).trimEnd());
  const core = read(corePath);
  if (/<\/script/i.test(core)) {
    console.error(`${corePath}: the loader's text closes a script element`);
    return 1;
  }
  // A fresh form: the same head, with a call to the host that is already
  // there in place of the host itself.
  const renewed = page.slice(0, at) + head + '<script>window.zeqRenewed();</script>\n' + page.slice(at);
  // The data first, so that the host starts unpacking the module while the
  // browser goes on with the page.
  const first = head +
    `<script type="application/octet-stream" id="zeq-module">${asCharacters(readFileSync(wasmPath))}</script>\n` +
    `<script type="application/octet-stream" id="zeq-page">${packed(Buffer.from(renewed, 'utf8'))}</script>\n` +
    `<script>\n${inScript(inCoreScope(core.trimEnd()))}\n</script>\n` +
    `<script>\n${inScript(compact(read(hostPath)))}\n</script>\n`;
  const html = page.slice(0, at) + first + page.slice(at);
  mkdirSync(dirname(output), { recursive: true });
  writeFileSync(`${output}.part`, html);
  renameSync(`${output}.part`, output);
  return 0;
}

process.exitCode = main(process.argv.slice(2));
