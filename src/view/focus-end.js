// Focuses the page's first (or last) element that Tab reaches, as Tab would:
// a text field gets its text selected. The program calls this function with
// true for the first element, false for the last.
(function (first) {
  var all = Array.prototype.filter.call(
      document.querySelectorAll('input, button, select, textarea, a[href], [tabindex]'),
      function (e) {
        return !e.disabled && e.type !== 'hidden' && e.tabIndex >= 0 && e.getClientRects().length > 0;
      });
  var e = first ? all[0] : all[all.length - 1];
  if (!e) return false;
  e.focus();
  if (e.type === 'text') e.select();
  return true;
})
