// Puts texts into the form's fields as values, never as markup or script.
// A value set by script is not held to the field's maxlength, so the text is
// cut here. It runs in a world of its own: the page's scripts can neither
// see nor change it, and share only the fields with it. The program calls
// this function with the texts as a JSON object, which is a script literal.
(function (values) {
  'use strict';
  function fill() {
    Object.keys(values).forEach(function (name) {
      var field = document.getElementById(name);
      if (!field || field.tagName !== 'INPUT') return;
      var text = String(values[name]);
      if (field.maxLength >= 0 && text.length > field.maxLength)
        text = text.substring(0, field.maxLength);
      field.value = text;
    });
  }
  // The page's onload sets the default dates; the texts come after it.
  if (document.readyState === 'complete') fill();
  else window.addEventListener('load', fill, { once: true });
})
