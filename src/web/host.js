// The browser edition's host, run before any script of the form page: the
// page's window.external.GeneraArchivo, the commands around the form, the
// message box and the files. What the program decides (checks, messages,
// names, the files' bytes) comes from the core compiled to WebAssembly; this
// script only shows and writes. The bar and the box stand beside the page's
// body, never in it, so the page's snapshot of its body is the desktop's.
(function () {
  'use strict';

  // ---- The core ----------------------------------------------------------
  var core = null;
  var encoder = new TextEncoder();
  var decoder = new TextDecoder();
  var hasWasm = typeof WebAssembly === 'object' && WebAssembly !== null &&
    typeof WebAssembly.instantiate === 'function';
  // Taken before any script of the page could replace it.
  var pickFolder = typeof window.showDirectoryPicker === 'function' ? window.showDirectoryPicker : null;

  // The module's bytes, one character each; "~" and the byte with bit 6
  // flipped stands for a byte the file cannot carry as it is.
  function moduleBytes() {
    var chars = document.getElementById('zeq-module').textContent;
    var bytes = new Uint8Array(chars.length);
    var n = 0;
    for (var i = 0; i < chars.length; i++) {
      var c = chars.charCodeAt(i);
      bytes[n++] = c === 0x7e ? chars.charCodeAt(++i) ^ 0x40 : c;
    }
    return bytes.subarray(0, n);
  }
  // A block of gzipped bytes in base64, unpacked when the browser has time.
  function unpack(id) {
    var binary = atob(document.getElementById(id).textContent);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }

  // The module and the fresh form ("Nuevo") stand before this script: the
  // module is compiled while the page loads, the fresh form's text is
  // unpacked after it.
  var freshPage = '';
  var ready = (hasWasm ? ZeqCore({ wasmBinary: moduleBytes() })
                       : Promise.reject(new Error('WebAssembly'))).then(function (module) { core = module; });
  var fresh = ready.then(function () { return unpack('zeq-page'); }).then(function (page) {
    freshPage = decoder.decode(page);
  });
  fresh.catch(function () {});

  // Calls a core function with texts (UTF-8) and numbers; gives its result
  // and its answer as byte arrays. A text the memory cannot take gives null.
  function call(name, texts, numbers) {
    var args = [];
    var taken = [];
    for (var i = 0; i < texts.length; i++) {
      var bytes = typeof texts[i] === 'string' ? encoder.encode(texts[i]) : texts[i];
      var at = core._malloc(Math.max(bytes.length, 1));
      if (!at) {
        taken.forEach(function (p) { core._free(p); });
        return null;
      }
      taken.push(at);
      core.HEAPU8.set(bytes, at);
      args.push(at, bytes.length);
    }
    var result = core['_' + name].apply(null, args.concat(numbers || []));
    taken.forEach(function (p) { core._free(p); });
    var out = [];
    for (var k = 0, n = core._zeq_out_count(); k < n; k++) {
      var data = core._zeq_out_data(k);
      out.push(core.HEAPU8.slice(data, data + core._zeq_out_size(k)));
    }
    return { ok: result, out: out };
  }
  function text(bytes) { return decoder.decode(bytes); }
  function coreText(name) { return text(call('zeq_text', [name]).out[0]); }

  // ---- The bar and the box, in every document the form is written into ----
  var $ = function (id) { return document.getElementById(id); };
  var header = null;
  var dialog = null;
  var programName = '';
  var documentName = '';
  var documentTitle = '';

  function setTitle(name) {
    documentTitle = name;
    if (programName) document.title = name + ' - ' + programName;
  }

  var commands = {};
  function attach() {
    var ui = $('zeq-ui').content.cloneNode(true);
    header = ui.getElementById('zeq-header');
    dialog = ui.getElementById('zeq-dialog');
    var root = document.documentElement;
    root.insertBefore(header, document.body);
    root.appendChild(dialog);
    if (!hasWasm) {
      $('zeq-bar').hidden = true;
      $('zeq-nowasm').hidden = false;
      document.body.hidden = true;
      return;
    }
    Object.keys(commands).forEach(function (id) {
      var button = $(id);
      // A click leaves the keyboard in the form, as a toolbar does.
      button.addEventListener('mousedown', function (event) { event.preventDefault(); });
      button.addEventListener('click', commands[id]);
    });
    $('zeq-file').addEventListener('change', onFileChosen);
    $('zeq-dialog-ok').addEventListener('click', function () { closeDialog(); });
    dialog.addEventListener('cancel', closeDialog);
    dialog.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === 'Escape') closeDialog(event);
    });
    document.addEventListener('keydown', onKey, true);
    if (documentTitle) setTitle(documentTitle);
  }
  document.addEventListener('DOMContentLoaded', attach, { once: true });

  // ---- Messages ---------------------------------------------------------
  // A modal box with the program's caption and text; resolves when closed.
  // It is closed here, never left to the browser, so that what follows runs
  // as soon as it is gone. Every box is shown within exclusive(), which gives
  // the keyboard back to where it was.
  var dialogQueue = Promise.resolve();
  var dialogDone = null;
  function showMessage(caption, body) {
    dialogQueue = dialogQueue.then(function () {
      return new Promise(function (resolve) {
        $('zeq-dialog-caption').textContent = caption;
        $('zeq-dialog-text').textContent = body;
        dialogDone = function () {
          dialogDone = null;
          dialog.close();
          resolve();
        };
        dialog.showModal();
        $('zeq-dialog-ok').focus();
      });
    });
    return dialogQueue;
  }
  function closeDialog(event) {
    if (event) event.preventDefault();
    if (dialogDone) dialogDone();
  }
  // Shows the messages of an answer (caption and text pairs), one by one.
  function showAnswer(answer) {
    var shown = Promise.resolve();
    for (var i = 0; i + 1 < answer.out.length; i += 2) {
      shown = showMessage(text(answer.out[i]), text(answer.out[i + 1]));
    }
    return shown;
  }

  // ---- One thing at a time ----------------------------------------------
  var busy = false;
  // Runs `work` with the form and the commands locked; the keyboard's place
  // is kept and given back at the end.
  function exclusive(work) {
    if (busy) return Promise.resolve();
    busy = true;
    var where = document.activeElement;
    var body = document.body;
    body.inert = true;
    header.inert = true;
    body.setAttribute('aria-busy', 'true');
    return ready.then(work).catch(function (error) { console.error(error); }).then(function () {
      busy = false;
      if (document.body !== body) return;  // a fresh form took its place
      body.inert = false;
      header.inert = false;
      body.removeAttribute('aria-busy');
      if (where && where !== body && document.contains(where)) where.focus();
    });
  }

  // ---- The form ----------------------------------------------------------
  // A fresh form is written into this same document, so that what the last
  // request recorded (what Save writes, the folder) stays with the page.
  var pendingFill = null;
  function loadForm(fill) {
    pendingFill = fill || null;
    document.open();
    document.write(freshPage);
    document.close();
  }
  Object.defineProperty(window, 'zeqRenewed', {
    value: function () {
      document.addEventListener('DOMContentLoaded', attach, { once: true });
      // The page's own onload (the default dates) runs first; the texts come after it.
      window.addEventListener('load', function () { setTimeout(fillFields, 0); }, { once: true });
    }
  });
  function fillFields() {
    var fill = pendingFill;
    pendingFill = null;
    if (!fill) return;
    // As texts, never markup; a field's own length limit still holds.
    fill.forEach(function (pair) {
      var field = document.getElementById(pair[0]);
      if (!field || field.tagName !== 'INPUT') return;
      var value = pair[1];
      if (field.maxLength >= 0 && value.length > field.maxLength) value = value.substring(0, field.maxLength);
      field.value = value;
    });
  }
  window.addEventListener('load', function () {
    // The moment the form can be used, for whoever measures it.
    ready.then(function () { performance.mark('zeq-form-ready'); });
  }, { once: true });

  // window.external for the page: one method, GeneraArchivo, found whatever
  // the letter case of its name, taking exactly four texts.
  function asText(value, position) {
    switch (typeof value) {
      case 'string': return value;
      case 'number': case 'boolean': case 'bigint': return '' + value;
      default: throw new TypeError('GeneraArchivo: el argumento ' + position + ' no puede convertirse en texto');
    }
  }
  function GeneraArchivo(a, b, c, d) {
    if (arguments.length !== 4)
      throw new TypeError('GeneraArchivo: se esperaban 4 argumentos y se recibieron ' + arguments.length);
    var texts = [asText(a, 1), asText(b, 2), asText(c, 3), asText(d, 4)];
    exclusive(function () { return generate(texts); });
  }
  Object.freeze(GeneraArchivo);
  var isOurName = function (name) { return typeof name === 'string' && name.toLowerCase() === 'generaarchivo'; };
  Object.defineProperty(window, 'external', {
    value: new Proxy(Object.freeze(Object.create(null)), Object.freeze({
      get: function (target, name) { return isOurName(name) ? GeneraArchivo : undefined; },
      has: function (target, name) { return isOurName(name); }
    })),
    configurable: false,
    writable: false
  });

  // ---- Generar -----------------------------------------------------------
  function now() {
    var t = new Date();
    return [t.getFullYear(), t.getMonth() + 1, t.getDate(), t.getHours(), t.getMinutes(),
            t.getSeconds(), t.getMilliseconds()];
  }

  var lastFolder = null;  // the 57 folder of the last request, when picked

  function generate(texts) {
    for (var i = 0; i < 4; i++) {
      if (texts[i].length > core._zeq_bound(i)) return showAnswer(call('zeq_refuse_oversized', [], [i]));
    }
    var begun = call('zeq_begin', texts);
    if (!begun) return showAnswer(call('zeq_refuse_oversized', [], [0]));
    if (!begun.ok) return showAnswer(begun);
    if (!pickFolder) return toDownloads();
    return pickFolder.call(window, { id: 'zeq57', mode: 'readwrite' }).then(function (folder) {
      return toFolder(folder);
    }, function (error) {
      // A cancelled picker ends the request without a word; a browser that
      // refuses the picker here gets the files as downloads.
      if (error && error.name === 'AbortError') return undefined;
      return toDownloads();
    });
  }

  function plan(downloads, folderName) {
    var answer = call('zeq_plan', [folderName], [downloads ? 1 : 0].concat(now()));
    if (!answer) return null;
    if (!answer.ok) return { refusal: answer };
    var o = answer.out;
    return { sealedName: text(o[0]), sealed: o[1], writeCopy: text(o[2]) === '1', copyName: text(o[3]),
             copy: o[4], folders: o.slice(5).map(text) };
  }

  // How the sealed file and the copy went: 0 written, 1 not created, 2 not written.
  function finish(sealed, copy) { return showAnswer(call('zeq_finish', [], [sealed, copy])); }

  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function toDownloads() {
    var p = plan(true, '');
    if (!p) return showAnswer(call('zeq_refuse_oversized', [], [0]));
    if (p.refusal) return showAnswer(p.refusal);
    download(p.sealedName, p.sealed);
    if (p.writeCopy) download(p.copyName, p.copy);
    lastFolder = null;
    return finish(0, p.writeCopy ? 0 : 1);
  }

  function exists(get) { return get.then(function () { return true; }, function () { return false; }); }

  // Writes a whole file through the browser's own replace: the earlier file
  // stays whole until the new one is complete. 0 written, 1 not created,
  // 2 not written; a file this call made is removed again on failure.
  function writeFile(folder, name, bytes) {
    return exists(folder.getFileHandle(name)).then(function (existed) {
      function drop(code) {
        var gone = existed ? Promise.resolve() : folder.removeEntry(name).catch(function () {});
        return gone.then(function () { return code; });
      }
      return folder.getFileHandle(name, { create: true })
        .then(function (handle) { return handle.createWritable(); })
        .then(function (writable) {
          return writable.write(bytes).then(function () { return writable.close(); }).then(function () { return 0; },
            function () { return writable.abort().catch(function () {}).then(function () { return drop(2); }); });
        }, function () { return drop(1); });
    });
  }

  function toFolder(picked) {
    var p = plan(false, picked.name);
    if (!p) return showAnswer(call('zeq_refuse_oversized', [], [0]));
    if (p.refusal) return showAnswer(p.refusal);
    var made = [];
    var folder = picked;
    var chain = Promise.resolve(true);
    p.folders.forEach(function (name) {
      chain = chain.then(function (ok) {
        if (!ok) return false;
        var parent = folder;
        return exists(parent.getDirectoryHandle(name)).then(function (was) {
          return parent.getDirectoryHandle(name, { create: true }).then(function (handle) {
            if (!was) made.unshift([parent, name]);
            folder = handle;
            return true;
          }, function () { return false; });
        });
      });
    });
    // Folders this request made go again when the sealed file is not written.
    function removeMade() {
      return made.reduce(function (c, step) {
        return c.then(function () { return step[0].removeEntry(step[1]).catch(function () {}); });
      }, Promise.resolve());
    }
    return chain.then(function (ok) {
      if (!ok) return removeMade().then(function () { return finish(1, 1); });
      return writeFile(folder, p.sealedName, p.sealed).then(function (code) {
        if (code !== 0) return removeMade().then(function () { return finish(code, 1); });
        lastFolder = folder;
        var copied = p.writeCopy ? writeFile(folder, p.copyName, p.copy) : Promise.resolve(1);
        return copied.then(function (copyCode) {
          if (copyCode === 0) return finish(0, 0);
          // A copy of an earlier generation would contradict the new file.
          return folder.removeEntry(p.copyName).catch(function () {}).then(function () {
            return finish(0, copyCode);
          });
        });
      });
    });
  }

  // ---- The commands -------------------------------------------------------
  commands['zeq-new'] = function () {
    if (busy) return;
    fresh.then(function () {
      setTitle(documentName);
      loadForm(null);
    });
  };

  commands['zeq-save'] = function () {
    exclusive(function () {
      var answer = call('zeq_save', []);
      var n = answer.out.length;
      var before = showAnswer({ out: answer.out.slice(0, answer.ok ? n - 2 : n) });
      if (!answer.ok) return before;
      var name = text(answer.out[n - 2]);
      var bytes = answer.out[n - 1];
      return before.then(function () {
        if (!lastFolder) {
          download(name, bytes);
          return true;
        }
        return writeFile(lastFolder, name, bytes).then(function (code) { return code === 0; });
      }).then(function (ok) {
        var done = call('zeq_save_done', [], [ok ? 1 : 0]);
        if (done.ok) {
          $('zeq-status').textContent = text(done.out[1]);
          return undefined;
        }
        return showAnswer(done);
      });
    });
  };

  // The form laid out at a common screen width and scaled to fit one sheet,
  // Letter or A4, with the browser's default margins.
  commands['zeq-print'] = function () {
    if (busy) return;
    var root = document.documentElement;
    var width = root.style.width;
    root.style.width = '1024px';
    var height = Math.max(document.body.scrollHeight, 1);
    root.style.width = width;
    if (!root.getAttribute('style')) root.removeAttribute('style');
    var zoom = Math.min(1, 705 / 1024, 940 / height);
    var sheet = new CSSStyleSheet();
    sheet.replaceSync('@media print { body { zoom: ' + zoom + '; } :focus { outline: none !important; } }');
    document.adoptedStyleSheets = [sheet];
    window.print();
  };

  commands['zeq-about'] = function () {
    exclusive(function () {
      return showMessage(coreText('about.caption'), coreText('about.name') + '\n' + coreText('about.second'));
    });
  };

  commands['zeq-open'] = function () {
    if (busy) return;
    $('zeq-file').value = '';
    $('zeq-file').click();
  };
  function onFileChosen() {
    var input = $('zeq-file');
    var file = input.files && input.files[0];
    if (!file) return;
    exclusive(function () {
      // Past the largest declaration one byte more says as much as the rest.
      var part = file.slice(0, core._zeq_reopen_limit() + 1);
      return part.arrayBuffer().then(function (buffer) { return reopen(file.name, new Uint8Array(buffer)); },
        function () { return reopen(file.name, new Uint8Array(0)); });
    });
  }

  // A declaration read back: the core checks the file and reads its fields.
  function reopen(name, bytes) {
    var answer = call('zeq_reopen', [name, bytes]);
    if (!answer) return showAnswer(call('zeq_refuse_oversized', [], [0]));
    if (!answer.ok) return showAnswer(answer);
    var fields = [];
    for (var i = 0; i + 1 < answer.out.length; i += 2) fields.push([text(answer.out[i]), text(answer.out[i + 1])]);
    setTitle(name);
    return fresh.then(function () { loadForm(fields); });
  }

  // Keys: Ctrl+S saves and Ctrl+P prints, as in the desktop program; New and
  // Open have access keys, since browsers keep Ctrl+N and Ctrl+O.
  function onKey(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
    var key = event.key.toLowerCase();
    if (key === 's') { event.preventDefault(); commands['zeq-save'](); }
    else if (key === 'p') { event.preventDefault(); commands['zeq-print'](); }
  }

  ready.then(function () {
    programName = coreText('program');
    documentName = coreText('document');
    setTitle(documentName);
  }, function () {});  // without WebAssembly the sentence says it all
})();
