// Loading the same address again counts as a reload, which would bring back
// the old scroll position: New and Open start at the top of the form.
history.scrollRestoration = 'manual';
