// The build step that turns the UTF-8 page into Windows-1252 with CRLF ends.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const converter = fileURLToPath(new URL('../../src/page/to-windows-1252.mjs', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'zeq-page-'));
after(() => rmSync(dir, { recursive: true, force: true }));

function convert(text, name) {
  const source = join(dir, `${name}.html`);
  const output = join(dir, 'out', `${name}.htm`);
  writeFileSync(source, text);
  const run = spawnSync(process.execPath, [converter, source, output], { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, output };
}

test('encodes the Windows-1252 characters and ends every line with CRLF', () => {
  const { status, output } = convert('\ufeffañO “€”\r\nŠ—ÿ\nend\n', 'good');
  assert.equal(status, 0);
  assert.deepEqual([...readFileSync(output)], [
    0x61, 0xf1, 0x4f, 0x20, 0x93, 0x80, 0x94, 0x0d, 0x0a, 0x8a, 0x97, 0xff, 0x0d, 0x0a,
    0x65, 0x6e, 0x64, 0x0d, 0x0a]);
});

test('refuses a character that Windows-1252 lacks and writes nothing', () => {
  for (const [name, text] of [['polish', 'ok\nł\n'], ['control', 'a\u0081b'], ['emoji', '😀']]) {
    const { status, stderr, output } = convert(text, name);
    assert.equal(status, 1, name);
    assert.match(stderr, /Windows-1252 lacks/);
    assert.equal(existsSync(output), false, name);
  }
  assert.match(convert('ok\nł\n', 'line').stderr, /line 2: U\+0142/);
});
