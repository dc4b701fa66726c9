// Gives the form page its window.external: one method, GeneraArchivo, found
// whatever the letter case of its name, taking exactly four texts. Anything
// else fails in the page's own script and never reaches the program. Calls
// made before the channel to the program is open wait in a queue.
(function () {
  'use strict';
  var host = null;
  var waiting = [];

  function asText(value, position) {
    switch (typeof value) {
      case 'string': return value;
      case 'number':
      case 'boolean':
      case 'bigint': return String(value);
      default:
        throw new TypeError('GeneraArchivo: el argumento ' + position +
                            ' no puede convertirse en texto');
    }
  }

  function send(args) {
    if (host) host.GeneraArchivo(args[0], args[1], args[2], args[3]);
    else waiting.push(args);
  }

  function GeneraArchivo() {
    if (arguments.length !== 4)
      throw new TypeError('GeneraArchivo: se esperaban 4 argumentos y se recibieron ' +
                          arguments.length);
    var args = [];
    for (var i = 0; i < 4; ++i) args.push(asText(arguments[i], i + 1));
    send(args);
  }

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 0);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.zeqHost;
      while (waiting.length) send(waiting.shift());
    });
  }

  var external = new Proxy(Object.create(null), {
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      if (name.toLowerCase() === 'generaarchivo') return GeneraArchivo;
      throw new TypeError('window.external no tiene el método "' + name + '"');
    },
    has: function (target, name) {
      return typeof name === 'string' && name.toLowerCase() === 'generaarchivo';
    },
    set: function (target, name) {
      throw new TypeError('window.external no admite la propiedad "' + String(name) + '"');
    },
    defineProperty: function () { return false; },
    deleteProperty: function () { return false; }
  });

  Object.defineProperty(window, 'external', {
    value: external, writable: false, enumerable: true, configurable: false
  });
  connect();
})();
