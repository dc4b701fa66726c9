// Focuses the page's field called `names[0]`, with its text selected as Tab
// would leave it; without such a field, the first one (`focusEnd`, the
// focus-end script, is given as the second argument).
(function (names, focusEnd) {
  var e = names[0] ? document.getElementsByName(names[0])[0] : null;
  if (!e || e.disabled || e.type === 'hidden' || e.getClientRects().length === 0)
    return focusEnd(true);
  e.focus();
  if (e.type === 'text') e.select();
  return true;
})
