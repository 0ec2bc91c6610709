// shell/config.h: the configuration file read at start-up.
#pragma once

// Applies "varnok.cfg" from the working directory or, when there is none to read, the user's own
// $XDG_CONFIG_HOME/varnok/varnok.cfg (~/.config/varnok/varnok.cfg without that variable); a
// missing file changes nothing.
void ReadConfig();
// Applies the named file, KEY=VALUE lines with "&" comments; false, changing nothing, when it is
// missing or no regular file.
bool ReadConfigFile(const char* path);
