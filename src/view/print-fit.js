// Fits the form to the paper for printing: the form is laid out as wide as
// on a screen (formWidth, in CSS pixels), measured without a paint in
// between, and scaled down to the paper's printable area (pageWidth and
// pageHeight). The rules apply only to printing, sit in a style sheet of the
// document's own, and leave the root's style as it was. The focused field
// prints without its focus ring and its text cursor. Returns the zoom.
(function (formWidth, pageWidth, pageHeight) {
  // The page's rules for a narrow screen are off while the form is measured:
  // the paper gets the form's own layout.
  var narrow = [];
  Array.prototype.forEach.call(document.styleSheets, function (sheet) {
    var rules;
    try { rules = sheet.cssRules; } catch (e) { return; }
    Array.prototype.forEach.call(rules, function (rule) {
      if (rule instanceof CSSMediaRule && /width/.test(rule.media.mediaText)) {
        narrow.push([rule, rule.media.mediaText]);
        rule.media.mediaText = 'not all';
      }
    });
  });
  var root = document.documentElement;
  var styled = root.hasAttribute('style');
  var width = root.style.width;
  root.style.width = formWidth + 'px';
  var formHeight = Math.max(root.scrollHeight, 1);
  root.style.width = width;
  if (!styled) root.removeAttribute('style');
  narrow.forEach(function (kept) { kept[0].media.mediaText = kept[1]; });
  var zoom = Math.min(1, pageWidth / formWidth, pageHeight / formHeight);
  var rules = '@media print {' +
      ' html { zoom: ' + zoom + '; }' +
      ' :focus, :focus-visible { outline: none !important;' +
      ' caret-color: transparent !important; } }';
  var sheets = document.adoptedStyleSheets;
  var sheet = sheets.filter(function (s) { return s.zeqPrint; })[0];
  if (!sheet) {
    sheet = new CSSStyleSheet();
    sheet.zeqPrint = true;
    document.adoptedStyleSheets = sheets.concat([sheet]);
  }
  sheet.replaceSync(rules);
  return zoom;
})
