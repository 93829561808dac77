/* The resource id of the player stubs vorlenta-pack.exe carries, as RCDATA (see
   compress_stubs.py): shared by the resource script and the code that reads them. */
#pragma once

#define VORLENTA_EMBEDDED_STUBS 101
