// The focused field's name, or "": a field being focused again counts as
// focused.
((window.zeqFocusBack || document.activeElement || {}).name) || ''
