// Nothing leaves the computer: the whole flow runs in Chromium and Firefox in
// a network namespace of its own, in which every IPv4 and IPv6 address is
// the machine's own, while listeners on the usual TCP and UDP ports (web,
// DNS, QUIC, time, discovery, STUN) hear everything sent to any address.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

const flow = fileURLToPath(new URL('./traffic-flow.mjs', import.meta.url));

test('the edition sends nothing anywhere while a declaration is generated, saved, reopened and printed', () => {
  const setup = 'ip link set lo up && ip route add local 0.0.0.0/0 dev lo && ' +
    'ip -6 route add local ::/0 dev lo && exec "$0" "$@"';
  const run = spawnSync('unshare', ['--net', 'sh', '-c', setup, process.execPath, flow], {
    encoding: 'utf8',
    timeout: 180000,
  });
  const line = run.stdout.trim().split('\n').pop() || '{}';
  let report;
  try {
    report = JSON.parse(line);
  } catch {
    assert.fail(`the flow ended without a report (status ${run.status}):\n${run.stdout}\n${run.stderr}`);
  }
  assert.equal(report.failure, null, `the flow failed:\n${report.failure}`);
  assert.deepEqual(report.heard, [], 'traffic was heard');
  assert.equal(run.status, 0);
});
