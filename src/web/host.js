// The browser edition's host: the commands around the form, the form page in
// a frame of its own, its window.external.GeneraArchivo, and the files. What
// the program decides (checks, messages, names, the files' bytes) comes from
// the core compiled to WebAssembly; this script only shows and writes.
(function () {
  'use strict';

  // The form page, as the desktop program carries it.
  var PAGE = @PAGE_TEXT@;

  var $ = function (id) { return document.getElementById(id); };
  var bar = $('zeq-bar');
  var frame = $('zeq-form');
  var dialog = $('zeq-dialog');
  var statusLine = $('zeq-status');
  var fileInput = $('zeq-file');
  // Taken before anything else can replace it.
  var pickFolder = typeof window.showDirectoryPicker === 'function' ? window.showDirectoryPicker : null;

  if (typeof WebAssembly !== 'object' || !WebAssembly || typeof WebAssembly.instantiate !== 'function') {
    $('zeq-nowasm').hidden = false;
    bar.hidden = true;
    frame.hidden = true;
    return;
  }

  // ---- The core ----------------------------------------------------------
  var core = null;
  var encoder = new TextEncoder();
  var decoder = new TextDecoder();
  // The module's script follows this one, so that the form starts loading
  // while the module is read and compiled; it is there once the document
  // has been parsed.
  var coreLoaded;
  var ready = new Promise(function (resolve) { coreLoaded = resolve; }).then(function () {
    return ZeqCore();
  }).then(function (module) { core = module; });
  document.addEventListener('DOMContentLoaded', function () { coreLoaded(); });

  // Calls a core function with texts (UTF-8) and numbers; gives its result
  // and its answer as byte arrays. A text the memory cannot take is an
  // answer of its own: null.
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

  // ---- Messages ---------------------------------------------------------
  var dialogCaption = $('zeq-dialog-caption');
  var dialogText = $('zeq-dialog-text');
  var dialogOk = $('zeq-dialog-ok');
  var dialogQueue = Promise.resolve();

  // Where the keyboard was, in this document and in the form's.
  function focusNow() {
    var inner = null;
    try { inner = frame.contentDocument && frame.contentDocument.activeElement; } catch (e) { inner = null; }
    return { outer: document.activeElement, inner: inner };
  }
  function focusBack(where) {
    if (where.outer === frame && where.inner && where.inner.focus) {
      frame.focus();
      where.inner.focus();
    } else if (where.outer && where.outer.focus && where.outer !== document.body) {
      where.outer.focus();
    }
  }

  // A modal box with the program's caption and text; resolves when closed.
  // It is closed here, never left to the browser, so that what follows runs
  // as soon as it is gone. Every box is shown within exclusive(), which gives
  // the keyboard back to where it was.
  var dialogDone = null;
  function showMessage(caption, body) {
    dialogQueue = dialogQueue.then(function () {
      return new Promise(function (resolve) {
        dialogCaption.textContent = caption;
        dialogText.textContent = body;
        dialogDone = function () {
          dialogDone = null;
          dialog.close();
          resolve();
        };
        dialog.showModal();
        dialogOk.focus();
      });
    });
    return dialogQueue;
  }
  function closeDialog(event) {
    if (event) event.preventDefault();
    if (dialogDone) dialogDone();
  }
  dialogOk.addEventListener('click', function () { closeDialog(); });
  dialog.addEventListener('cancel', closeDialog);
  dialog.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' || event.key === 'Escape') closeDialog(event);
  });
  // Shows the messages of an answer (caption and text pairs from `from`
  // on), one after another.
  function showAnswer(answer, from) {
    var shown = Promise.resolve();
    for (var i = from || 0; i + 1 < answer.out.length; i += 2) {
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
    var where = focusNow();
    frame.inert = true;
    bar.inert = true;
    frame.setAttribute('aria-busy', 'true');
    return ready.then(work).catch(function (error) { console.error(error); }).then(function () {
      frame.inert = false;
      bar.inert = false;
      frame.removeAttribute('aria-busy');
      busy = false;
      focusBack(where);
    });
  }

  // ---- The form ----------------------------------------------------------
  var documentTitle = '';
  function setTitle(name) {
    documentTitle = name;
    document.title = name + ' - ' + programName;
  }
  // Both names come from the core once it is ready; until then the title is
  // the file's own.
  var programName = '';

  // The page with one script put first in its head: it takes the host's
  // window.external before any script of the page runs.
  var bridge = '<script>parent.zeqBridge(window);<\/script>';
  var framed = PAGE.replace(/(<meta [^>]*charset=[^>]*>)/i, function (meta) { return meta + bridge; });

  var afterLoad = null;
  function loadForm(fill) {
    afterLoad = fill || null;
    frame.srcdoc = framed;
  }
  frame.addEventListener('load', function () {
    var doc = frame.contentDocument;
    if (!doc) return;
    doc.addEventListener('keydown', onKey, true);
    var fill = afterLoad;
    afterLoad = null;
    // The moment the form can be used, for whoever measures it.
    ready.then(function () { performance.mark('zeq-form-ready'); });
    if (fill) {
      // As texts, never markup; a field's own length limit still holds.
      fill.forEach(function (pair) {
        var field = doc.getElementById(pair[0]);
        if (!field || field.tagName !== 'INPUT') return;
        var value = pair[1];
        if (field.maxLength >= 0 && value.length > field.maxLength) value = value.substring(0, field.maxLength);
        field.value = value;
      });
    }
  });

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
  var external = new Proxy(Object.freeze(Object.create(null)), Object.freeze({
    get: function (target, name) {
      return typeof name === 'string' && name.toLowerCase() === 'generaarchivo' ? GeneraArchivo : undefined;
    },
    has: function (target, name) {
      return typeof name === 'string' && name.toLowerCase() === 'generaarchivo';
    }
  }));
  Object.defineProperty(window, 'zeqBridge', {
    value: function (win) {
      if (win !== frame.contentWindow) return;
      Object.defineProperty(win, 'external', { value: external, configurable: false, writable: false });
    }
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
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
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
      var writable = null;
      function drop(code) {
        var gone = existed ? Promise.resolve() : folder.removeEntry(name).catch(function () {});
        return gone.then(function () { return code; });
      }
      return folder.getFileHandle(name, { create: true })
        .then(function (handle) { return handle.createWritable(); })
        .then(function (w) {
          writable = w;
          return w.write(bytes).then(function () { return w.close(); }).then(function () { return 0; },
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
  function commandNew() {
    if (busy) return;
    setTitle(documentName);
    loadForm(null);
  }

  function commandSave() {
    exclusive(function () {
      var answer = call('zeq_save', []);
      var n = answer.out.length;
      var before = showAnswer({ out: answer.out.slice(0, answer.ok ? n - 2 : n) });
      if (!answer.ok) return before;
      var name = text(answer.out[n - 2]);
      var bytes = answer.out[n - 1];
      var written = lastFolder ? writeFile(lastFolder, name, bytes).then(function (code) { return code === 0; })
                               : Promise.resolve((download(name, bytes), true));
      return before.then(function () { return written; }).then(function (ok) {
        var done = call('zeq_save_done', [], [ok ? 1 : 0]);
        if (done.ok) {
          statusLine.textContent = text(done.out[1]);
          return undefined;
        }
        return showAnswer(done);
      });
    });
  }

  // The form laid out at a common screen width and scaled to fit one sheet,
  // Letter or A4, with the browser's default margins.
  function commandPrint() {
    if (busy) return;
    var win = frame.contentWindow;
    var doc = frame.contentDocument;
    if (!win || !doc) return;
    var root = doc.documentElement;
    var width = root.style.width;
    root.style.width = '1024px';
    var height = Math.max(root.scrollHeight, 1);
    root.style.width = width;
    if (!root.getAttribute('style')) root.removeAttribute('style');
    var zoom = Math.min(1, 705 / 1024, 940 / height);
    var sheet = new win.CSSStyleSheet();
    sheet.replaceSync('@media print { html { zoom: ' + zoom + '; } :focus { outline: none !important; } }');
    doc.adoptedStyleSheets = [sheet];
    win.focus();
    win.print();
  }

  function commandAbout() {
    exclusive(function () {
      return showMessage(coreText('about.caption'), coreText('about.name') + '\n' + coreText('about.second'));
    });
  }

  function commandOpen() {
    if (busy) return;
    fileInput.value = '';
    fileInput.click();
  }
  fileInput.addEventListener('change', function () {
    var file = fileInput.files && fileInput.files[0];
    if (!file) return;
    exclusive(function () {
      // Past the largest declaration one byte more says as much as the rest.
      var part = file.slice(0, core._zeq_reopen_limit() + 1);
      return part.arrayBuffer().then(function (buffer) { return reopen(file.name, new Uint8Array(buffer)); },
        function () { return reopen(file.name, new Uint8Array(0)); });
    });
  });

  // A declaration read back: the core checks the file and reads its fields.
  function reopen(name, bytes) {
    var answer = call('zeq_reopen', [name, bytes]);
    if (!answer) return showAnswer(call('zeq_refuse_oversized', [], [0]));
    if (!answer.ok) return showAnswer(answer);
    var fields = [];
    for (var i = 0; i + 1 < answer.out.length; i += 2) fields.push([text(answer.out[i]), text(answer.out[i + 1])]);
    setTitle(name);
    loadForm(fields);
    return undefined;
  }

  function coreText(name) { return text(call('zeq_text', [name]).out[0]); }

  // Keys: Ctrl+S saves and Ctrl+P prints, as in the desktop program; New and
  // Open have access keys, since browsers keep Ctrl+N and Ctrl+O.
  function onKey(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
    var key = event.key.toLowerCase();
    if (key === 's') { event.preventDefault(); commandSave(); }
    else if (key === 'p') { event.preventDefault(); commandPrint(); }
  }
  document.addEventListener('keydown', onKey, true);

  var commands = { 'zeq-new': commandNew, 'zeq-open': commandOpen, 'zeq-save': commandSave,
                   'zeq-print': commandPrint, 'zeq-about': commandAbout };
  Object.keys(commands).forEach(function (id) {
    var button = $(id);
    // A click leaves the keyboard in the form, as a toolbar does.
    button.addEventListener('mousedown', function (event) { event.preventDefault(); });
    button.addEventListener('click', commands[id]);
  });

  var documentName = '';
  ready.then(function () {
    programName = coreText('program');
    documentName = coreText('document');
    setTitle(documentName);
  });
  loadForm(null);
})();
