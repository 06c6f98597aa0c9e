// The main window's title.
#pragma once

// The main window's title; the console program has no window, so these do
// nothing here.
void title_set_file(const char *path);
void title_refresh(int now);
