// The entry fields ask for Arial, the engine's face for form controls on
// Linux. Arial stands for Liberation Sans, which has Arial's measures and which
// the program's package brings, whatever faces fontconfig would pick for the
// name: a taller face (DejaVu Sans, Nimbus Sans) clips the accents of capitals
// and the tilde of Ñ in the fields' boxes. The rules sit in a style sheet
// of the document's own, outside the page's markup.
(function () {
  'use strict';
  function face(weight, style, names) {
    return '@font-face { font-family: Arial; font-weight: ' + weight + '; font-style: ' + style +
        '; src: ' + names.map(function (n) { return 'local("' + n + '")'; }).join(', ') + '; }';
  }
  var sheet = new CSSStyleSheet();
  sheet.replaceSync([
    face('normal', 'normal', ['Liberation Sans', 'LiberationSans']),
    face('bold', 'normal', ['Liberation Sans Bold', 'LiberationSans-Bold']),
    face('normal', 'italic', ['Liberation Sans Italic', 'LiberationSans-Italic']),
    face('bold', 'italic', ['Liberation Sans Bold Italic', 'LiberationSans-BoldItalic'])
  ].join('\n'));
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
})();
