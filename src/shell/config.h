// shell/config.h: the configuration file read at start-up.
#pragma once

// Applies "varnok.cfg" from the working directory; a missing file changes nothing.
void ReadConfig();
// Applies the named file, KEY=VALUE lines with "&" comments; a missing file changes nothing.
void ReadConfigFile(const char* path);
