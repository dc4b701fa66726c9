// Keeps the form page to its own bytes: whatever runs in it reads no file and
// reaches no network of any kind.
#pragma once

#include <QWebEngineScript>

class QWebEngineProfile;

// Switches for the engine's processes; must run before QApplication exists.
// Peer-to-peer connections may use no network that does not go through a
// proxy, and there is none: they find no address and send nothing. The GPU
// keeps no shader cache on disk.
void AddEngineSwitches();

// Sets up `profile` so that its pages load nothing but the embedded form page
// and open no connection: every other request is refused and local files are
// out of reach.
void LockPageProfile(QWebEngineProfile& profile);

// The script, for the page's own world in every frame before the page's
// scripts, after which peer-to-peer connections do not exist in the page.
QWebEngineScript NoPeerConnectionsScript();
