#pragma once

#include "assets/ResourceStream.h"

// The five file callbacks the sound system reads the music module through. They serve one
// file, handle 1, from the one music stream over the program's assets; any other handle is
// answered with 0 and leaves the stream alone.

// The stream the music module is read from; lives for the whole program.
extern ResourceStream musicStream;

// Opens musicStream on the named asset (mode "rb") and returns 1 whatever the outcome. After a
// failed open the stream serves no bytes until the next successful open.
unsigned int musicOpen(const char* name);
// Does nothing: the stream keeps its asset.
void musicClose(unsigned int handle);
// Reads up to size bytes; returns the number of bytes copied.
int musicRead(void* buffer, int size, unsigned int handle);
// Mode 0 from the start, 1 from the current position, 2 from the end; returns 0.
int musicSeek(unsigned int handle, int offset, signed char mode);
// The current byte position.
int musicTell(unsigned int handle);
