// Gives the form page its window.external: one method, GeneraArchivo, found
// whatever the letter case of its name, taking exactly four texts. Anything
// else fails in the page's own script and never reaches the program.
//
// The call is carried to the program by the engine's prompt box, which holds
// the page's script until the program has finished the request, dialogs and
// messages included. The program answers only a prompt that carries the key
// below, which exists nowhere but in this closure. The prompt and the means
// to call it are taken before any script of the page runs, so a page script
// that replaces them can neither see the key nor redirect the call.
//
// Every object made here has no prototype and is frozen: the proxy's handler
// included, so a trap that a page script puts on Object.prototype is never
// the handler's. A text longer than the program takes is not copied into the
// message at all; only its length goes, and the program refuses the call.
(function () {
  'use strict';
  var key = '@KEY@';
  var bounds = [@BOUND0@, @BOUND1@, @BOUND2@, @BOUND3@];
  var prompt = window.prompt;
  var apply = Reflect.apply;
  var create = Object.create;
  var freeze = Object.freeze;
  var setPrototypeOf = Object.setPrototypeOf;
  var ownNames = Object.keys;
  var defineProperty = Object.defineProperty;
  var toLowerCase = String.prototype.toLowerCase;
  var TypeErrorOf = TypeError;
  var StringOf = String;

  // A frozen object without a prototype holding the own properties of
  // `properties`: nothing inherited is ever visited, so a getter the page
  // puts on Object.prototype never sees the object being copied.
  function bare(properties) {
    var object = create(null);
    var names = ownNames(properties);
    for (var i = 0; i < names.length; ++i) object[names[i]] = properties[names[i]];
    return freeze(object);
  }
  // `bounds` becomes such an object before anything can look at it.
  bounds = bare(bounds);

  // The arguments of the prompt, as an array-like object of our own.
  function promptArguments(message) {
    return bare({0: key, 1: message, length: 2});
  }

  function asText(value, position) {
    switch (typeof value) {
      case 'string': return value;
      case 'number':
      case 'boolean':
      case 'bigint': return '' + value;
      default:
        throw new TypeErrorOf('GeneraArchivo: el argumento ' + position +
                              ' no puede convertirse en texto');
    }
  }

  // Each text as its length in UTF-16 units, a colon and the text itself; a
  // text over its bound as its length and "!" alone.
  function piece(text, position) {
    var length = text.length;
    return length > bounds[position] ? length + '!' : length + ':' + text;
  }

  function GeneraArchivo(a, b, c, d) {
    if (arguments.length !== 4)
      throw new TypeErrorOf('GeneraArchivo: se esperaban 4 argumentos y se recibieron ' +
                            arguments.length);
    var message = piece(asText(a, 1), 0) + piece(asText(b, 2), 1) +
                  piece(asText(c, 3), 2) + piece(asText(d, 4), 3);
    apply(prompt, window, promptArguments(message));
  }
  setPrototypeOf(GeneraArchivo, null);
  freeze(GeneraArchivo);

  function isOurName(name) {
    return typeof name === 'string' &&
           apply(toLowerCase, name, bare({length: 0})) === 'generaarchivo';
  }

  var handler = bare({
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      if (isOurName(name)) return GeneraArchivo;
      throw new TypeErrorOf('window.external no tiene el método "' + name + '"');
    },
    has: function (target, name) { return isOurName(name); },
    set: function (target, name) {
      throw new TypeErrorOf('window.external no admite la propiedad "' + StringOf(name) + '"');
    },
    defineProperty: function () { return false; },
    deleteProperty: function () { return false; },
    setPrototypeOf: function () { return false; },
    preventExtensions: function () { return false; }
  });
  var traps = ownNames(handler);
  for (var t = 0; t < traps.length; ++t) {
    setPrototypeOf(handler[traps[t]], null);
    freeze(handler[traps[t]]);
  }

  // The target stays extensible, as the "has" trap needs; no trap lets
  // anything be added to it.
  var external = new Proxy(create(null), handler);

  defineProperty(window, 'external', bare({
    value: external, writable: false, enumerable: true, configurable: false
  }));
})();
