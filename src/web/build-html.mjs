// Puts the browser edition together as one HTML file (UTF-8 here; the build
// then turns it into Windows-1252 with CRLF line ends, as the page itself):
// the edition's frame, its style, the core compiled to WebAssembly with the
// module inlined, and the host script carrying the form page as a text.
//
// Usage: node build-html.mjs <page.html> <edition.html> <host.css> <host.js> <core.js> <out.html>

import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

// The host script without its comment lines and indentation: its comments
// are for its readers, and the file is kept small. Only whole lines that are
// comments go, so no text inside a string is touched.
function compact(source) {
  return source.split('\n').map((line) => line.trim()).filter((line) => line && !line.startsWith('//')).join('\n');
}

// The module's loader tries fetch() on its inlined module first, which the
// file's policy refuses (and reports); without fetch it decodes the module
// itself.
function inCoreScope(core) {
  return `var ZeqCore = (function () {\n  var fetch;\n${core}\n  return ZeqCore;\n})();`;
}

function main(argv) {
  if (argv.length !== 6) {
    console.error('usage: node build-html.mjs <page.html> <edition.html> <host.css> <host.js> <core.js> <out.html>');
    return 2;
  }
  const [pagePath, editionPath, cssPath, hostPath, corePath, output] = argv;
  const read = (path) => readFileSync(path, 'utf8').replace(/^\ufeff/, '').replace(/\r\n?/g, '\n');
  // Inside a script element no text may close it or open a comment.
  const inScript = (source) => source.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
  const pageText = JSON.stringify(read(pagePath))
    .replace(/</g, '\\u003c')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
  const host = compact(read(hostPath)).replace('@PAGE_TEXT@', () => pageText);
  const core = read(corePath);
  if (/<\/script/i.test(core)) {
    console.error(`${corePath}: the module's text closes a script element`);
    return 1;
  }
  const html = read(editionPath)
    .replace('@HOST_CSS@', () => read(cssPath).trimEnd())
    .replace('@CORE@', () => inCoreScope(inScript(core).trimEnd()))
    .replace('@HOST_JS@', () => inScript(host).trimEnd());
  mkdirSync(dirname(output), { recursive: true });
  writeFileSync(`${output}.part`, html);
  renameSync(`${output}.part`, output);
  return 0;
}

process.exitCode = main(process.argv.slice(2));
