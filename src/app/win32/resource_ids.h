#pragma once

// Shared by the resource script and the code; plain macros because windres reads this file too.
#define IDI_VORLENTA 1
#define IDR_THIRD_PARTY_NOTICES 2

// Each bitmap is there twice: at the design's size, and under IDB_DOUBLED(id) at twice it, for a
// screen of 200 % and more.
#define IDB_DOUBLED(id) ((id) + 1000)

#define IDB_BACKDROP 100
#define IDB_BAR 101
#define IDB_PLAY_UP 110
#define IDB_PLAY_DOWN 111
#define IDB_PLAY_HOT 112
#define IDB_PLAY_DISABLED 113
#define IDB_FULLSIZE_UP 120
#define IDB_FULLSIZE_DOWN 121
#define IDB_FULLSIZE_HOT 122
#define IDB_FULLSIZE_DISABLED 123
#define IDB_STOP_UP 130
#define IDB_STOP_DOWN 131
#define IDB_STOP_HOT 132
#define IDB_STOP_DISABLED 133

#define IDC_PLAY 200
#define IDC_FULLSIZE 201
#define IDC_STOP 202
