#pragma once

#include <string>

namespace shop::crash {

// A file system that loses what a power cut loses, for the process that installs it: every write
// stays in memory until the file is synced (now and then one block is written back early, in no
// particular order, as a page cache does), and a deleted or newly made journal keeps its old
// place in the folder until the folder is synced. Killing the process then leaves on disk exactly
// what a power cut at that moment could have left. Installed as the engine's default file system,
// so the shop's own connection code opens through it unchanged.
void InstallLossyVfs(unsigned seed);

// What the disk of `folder` holds after that process is gone: journals whose deletion was never
// made durable come back, journals made since the folder's last sync are gone.
void RecoverAfterPowerCut(const std::string& folder);

} // namespace shop::crash
