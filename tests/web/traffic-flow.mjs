// Runs the edition's whole flow in Chromium and Firefox while listening for
// any traffic; traffic.test.mjs starts it in a network namespace of its own
// where every address is this machine's, so whatever a browser sends to any
// address on the ports below reaches a listener here. Prints what was heard
// as JSON and exits 1 when anything was.

import dgram from 'node:dgram';
import net from 'node:net';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  MOMENT, RANDOM, TEXTS, fileUrl, fixClock, formIsReady, launchChromium, launchFirefox, messageClosed,
  messageShown, serveEdition, tempFolder, waitFor,
} from './harness.mjs';

// The name a DNS query asks for, to say who sent it.
function dnsName(message) {
  const labels = [];
  for (let at = 12; at < message.length && message[at] !== 0; at += message[at] + 1) {
    labels.push(message.subarray(at + 1, at + 1 + message[at]).toString('latin1'));
  }
  return labels.join('.');
}

const TCP_PORTS = [80, 443, 8080, 8443];
const UDP_PORTS = [53, 123, 443, 1900, 3478, 5353];
const heard = [];
const listeners = [];

for (const port of TCP_PORTS) {
  const server = net.createServer((socket) => {
    heard.push({ tcp: port, from: socket.remoteAddress, to: socket.localAddress });
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(port, '0.0.0.0', resolve));
  listeners.push(server);
}
for (const port of UDP_PORTS) {
  const socket = dgram.createSocket({ type: 'udp4', reuseAddr: true });
  socket.on('message', (message, from) => heard.push({ udp: port, from: from.address, bytes: message.length,
    ...(port === 53 ? { asks: dnsName(message) } : {}) }));
  await new Promise((resolve) => socket.bind(port, '0.0.0.0', resolve));
  listeners.push(socket);
}

async function closeMessage(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(messageClosed);
}

// Chromium, served from 127.0.0.1 with a folder of its private file system
// for the picker: generate, Save, reopen, About, print, New.
async function chromiumFlow() {
  const server = await serveEdition();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.addInitScript(fixClock, [MOMENT, RANDOM]);
    await page.addInitScript(() => {
      window.showDirectoryPicker = async () =>
        (await navigator.storage.getDirectory()).getDirectoryHandle('elegida', { create: true });
      window.print = () => {};
    });
    await page.goto(server.url);
    const form = () => page.mainFrame();
    await page.waitForFunction(formIsReady);
    await form().fill('[name=c2]', '140');
    await form().fill('[name=c3]', 'Señora Ñuñoa');
    await form().fill('[name=c10]', '19');
    await form().click('[name=validar]');
    await messageShown(page);
    await closeMessage(page);
    await page.click('#zeq-save');
    await waitFor(() => page.textContent('#zeq-status'), 'the status line');
    const folder = tempFolder('traffic');
    const { sealed } = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const dir = await (await (await root.getDirectoryHandle('elegida')).getDirectoryHandle('140')).getDirectoryHandle('57');
      for await (const [name, handle] of dir.entries()) {
        if (!name.endsWith('.htm')) return { sealed: [name, Array.from(new Uint8Array(await (await handle.getFile()).arrayBuffer()))] };
      }
      return {};
    });
    writeFileSync(join(folder, sealed[0]), Buffer.from(sealed[1]));
    await page.setInputFiles('#zeq-file', join(folder, sealed[0]));
    await page.waitForFunction((n) => document.title.startsWith(n), sealed[0]);
    await page.click('#zeq-about');
    await messageShown(page);
    await closeMessage(page);
    await page.click('#zeq-print');
    await page.click('#zeq-new');
    // The fresh form is there: every request its loading made has been made.
    await page.waitForFunction((n) => !document.title.startsWith(n) &&
      document.querySelector('[name=c2]')?.value === '', sealed[0]);
    if (server.requests.some((u) => u !== '/zadevadizi57.html')) heard.push({ http: server.requests });
  } finally {
    await browser.close();
    await server.close();
  }
}

// Firefox from file://: generate to the downloads, then reopen.
async function firefoxFlow() {
  const downloads = tempFolder('traffic-downloads');
  const browser = await launchFirefox(downloads);
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(fixClock, [MOMENT, RANDOM]);
    await page.goto(fileUrl());
    await page.waitForFunction(formIsReady);
    const form = page.mainFrame();
    await form.evaluate((t) => window.external.GeneraArchivo(...t), TEXTS);
    await messageShown(page);
    await closeMessage(page);
    const name = `ZEQ-${TEXTS[1]}`;
    await waitFor(async () => {
      const { existsSync } = await import('node:fs');
      return existsSync(join(downloads, name)) && existsSync(join(downloads, `${name}.htm`));
    }, 'the downloads');
    const input = await page.$('#zeq-file');
    await input.uploadFile(join(downloads, name));
    await page.waitForFunction((n) => document.title.startsWith(n), {}, name);
  } finally {
    await browser.close();
  }
}

let failure = null;
try {
  await chromiumFlow();
  await firefoxFlow();
  // Late traffic: what a browser sends as it closes, or a retry.
  await new Promise((resolve) => setTimeout(resolve, 1000));
} catch (error) {
  failure = String(error && error.stack || error);
}
for (const listener of listeners) listener.close();
// Firefox looks up its settings service at start whatever its preferences
// say; no answer comes, so nothing follows. Such a look-up of the browser's
// own vendor is its own, never the edition's, which names no host at all.
const BROWSERS_OWN = /(^|\.)(mozilla\.(com|net|org)|firefox\.com)$/;
const ownLookUps = heard.filter((h) => h.asks && BROWSERS_OWN.test(h.asks));
heard.splice(0, heard.length, ...heard.filter((h) => !ownLookUps.includes(h)));
console.log(JSON.stringify({ heard, failure, browsersOwn: [...new Set(ownLookUps.map((h) => h.asks))] }));
process.exitCode = heard.length > 0 || failure ? 1 : 0;
