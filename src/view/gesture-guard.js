// A press sends its release and click to the page at once; when the press
// blurs a field whose check opens a box, the release and click wait in the
// page's input queue while the box holds the script, and arrive once it
// closes: on the button under the pointer. Nothing on the host side holds
// them, so the page drops them: from the end of a box until the next press
// of a key, a button or a finger, the events that finish a gesture are
// stopped before any of the page's handlers see them. A loss of focus that
// comes after a box while the window is not focused (the window manager
// taking the focus back from the closed box) opens no second box.
//
// The script runs before the page's own and keeps its own copies of what it
// calls, so nothing the page changes later alters what it does.
(function () {
  'use strict';
  var apply = Reflect.apply;
  var listen = EventTarget.prototype.addEventListener;
  var stop = Event.prototype.stopImmediatePropagation;
  var prevent = Event.prototype.preventDefault;
  var typeOf = Object.getOwnPropertyDescriptor(Event.prototype, 'type').get;
  var eventProp = Object.getOwnPropertyDescriptor(window, 'event') ||
                  Object.getOwnPropertyDescriptor(Window.prototype, 'event');
  var currentEvent = eventProp && eventProp.get;
  var hasFocus = Document.prototype.hasFocus;
  var showBox = window.alert;
  var afterBox = false;

  function lateBlur() {
    var e = currentEvent ? apply(currentEvent, window, []) : undefined;
    return !!e && e.isTrusted && apply(typeOf, e, []) === 'blur' &&
           !apply(hasFocus, document, []);
  }

  window.alert = function alert(message) {
    if (afterBox && lateBlur()) return;
    try {
      return arguments.length ? apply(showBox, window, [message]) : apply(showBox, window, []);
    } finally {
      afterBox = true;
    }
  };

  var starts = ['keydown', 'mousedown', 'pointerdown', 'touchstart'];
  var ends = ['keypress', 'keyup', 'mouseup', 'pointerup', 'touchend', 'click',
              'auxclick', 'dblclick', 'contextmenu'];
  starts.forEach(function (type) {
    apply(listen, window, [type, function (e) { if (e.isTrusted) afterBox = false; }, true]);
  });
  ends.forEach(function (type) {
    apply(listen, window, [type, function (e) {
      if (afterBox && e.isTrusted) {
        apply(stop, e, []);
        apply(prevent, e, []);
      }
    }, true]);
  });
})();
