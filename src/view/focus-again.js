// Takes the focus off the page's focused field for a moment and puts it back
// with its selection, so that a screen reader hears the field again once the
// window is back. The page itself sees none of it: its focus and blur events
// are stopped before they reach the field, so no field's check runs. A key or
// a press of the mouse in that moment finds the field focused again first.
(function () {
  var e = document.activeElement;
  if (!e || e === document.body || typeof e.focus !== 'function') return false;
  var kinds = ['blur', 'focusout', 'focus', 'focusin'];
  var stop = function (event) { event.stopImmediatePropagation(); };
  var text = typeof e.setSelectionRange === 'function' && e.selectionStart !== null;
  var start = text ? e.selectionStart : 0, end = text ? e.selectionEnd : 0;
  var direction = text ? e.selectionDirection : 'none';
  var done = false;
  var finish = function () {
    if (done) return;
    done = true;
    window.zeqFocusBack = null;
    if (!document.activeElement || document.activeElement === document.body) {
      e.focus();
      if (text) e.setSelectionRange(start, end, direction);
    }
    kinds.forEach(function (kind) { window.removeEventListener(kind, stop, true); });
    ['keydown', 'mousedown'].forEach(function (kind) { window.removeEventListener(kind, finish, true); });
  };
  kinds.forEach(function (kind) { window.addEventListener(kind, stop, true); });
  ['keydown', 'mousedown'].forEach(function (kind) { window.addEventListener(kind, finish, true); });
  window.zeqFocusBack = e;
  e.blur();
  // A frame in between, so that the focus is seen to leave and come back.
  setTimeout(finish, 100);
  return true;
})()
