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
(function () {
  'use strict';
  var key = '@KEY@';
  var prompt = window.prompt;
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var TypeErrorOf = TypeError;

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

  // Each text as its length in UTF-16 units, a colon and the text itself.
  function GeneraArchivo(a, b, c, d) {
    if (arguments.length !== 4)
      throw new TypeErrorOf('GeneraArchivo: se esperaban 4 argumentos y se recibieron ' +
                            arguments.length);
    var texts = [asText(a, 1), asText(b, 2), asText(c, 3), asText(d, 4)];
    var message = '';
    for (var i = 0; i < 4; ++i) message += texts[i].length + ':' + texts[i];
    apply(prompt, window, [key, message]);
  }

  function isOurName(name) {
    return typeof name === 'string' && name.toLowerCase() === 'generaarchivo';
  }

  var external = new Proxy(Object.create(null), {
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      if (isOurName(name)) return GeneraArchivo;
      throw new TypeErrorOf('window.external no tiene el método "' + name + '"');
    },
    has: function (target, name) { return isOurName(name); },
    set: function (target, name) {
      throw new TypeErrorOf('window.external no admite la propiedad "' + String(name) + '"');
    },
    defineProperty: function () { return false; },
    deleteProperty: function () { return false; },
    setPrototypeOf: function () { return false; }
  });

  defineProperty(window, 'external', {
    value: external, writable: false, enumerable: true, configurable: false
  });
})();
