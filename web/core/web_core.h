// The page's door to the machine: picture bytes and their kind in, the 640 x 225 frame's levels out.
// Plain C, so that the WebAssembly build exports it as it stands; a native build of the same file
// lets the tests compare the two.
#pragma once

// C headers: the interface is C, whatever includes it.
#include <stddef.h>  // NOLINT(modernize-deprecated-headers)
#include <stdint.h>  // NOLINT(modernize-deprecated-headers)

#ifdef __cplusplus
extern "C" {
#endif

// One emulated machine: its video memory and the frame last read back from it. The page keeps one for
// the pictures it shows in turn (a short picture leaves the rows below it as they were, as on the
// Z-100's screen) and one cleared for each small picture of the sheet.
typedef struct pv_screen pv_screen;

enum { pv_kind_raw = 0, pv_kind_stream = 1, pv_kind_pgm = 2 };

// A machine at power-up: every plane 0. NULL when memory is short.
pv_screen* pv_screen_create(void);
void pv_screen_destroy(pv_screen* screen);
// Makes screen a machine at power-up again, in its place, its frame read back all 0.
void pv_screen_clear(pv_screen* screen);

// Draws the picture held in bytes[0 .. size - 1], read as kind, on screen rows 0 to 224 until its rows
// end, then reads the frame back. Returns the rows drawn: 225 for a whole picture, fewer for a short
// one (the program's "ERR found"), -1 when the bytes are no picture of that kind (pv_problem says why;
// nothing is drawn).
int pv_render(pv_screen* screen, int kind, const uint8_t* bytes, size_t size);
// Why the last pv_render returned -1; empty otherwise.
const char* pv_problem(void);

// How far into bytes[0 .. size - 1] the 225 rows of a picture read as kind go: the count of bytes
// that pv_render of them reads (at most size), so that those bytes alone draw the same picture; -1
// when the bytes end first (the file may go on; where it does not, the picture is short, or its header
// cut). Nothing is drawn.
int pv_bytes_needed(int kind, const uint8_t* bytes, size_t size);

// The frame read back by the last pv_render: width x height levels 0 to 7, row by row.
const uint8_t* pv_levels(const pv_screen* screen);
int pv_frame_width(void);
int pv_frame_height(void);
// How many times a host shows each row: the screen's pixels are that much taller than wide.
int pv_row_repeat(void);

// The eight colours of a palette (0 gray, 1 Z-100) as 24 bytes: red, green, blue of level 0 to 7.
const uint8_t* pv_palette(int palette);
// Pixel layouts: one gray byte (red of the colour), red-green-blue, red-green-blue-255.
enum { pv_gray8 = 0, pv_rgb8 = 1, pv_rgba8 = 2 };
// Turns a frame of levels (width x height, as pv_levels gives) into pixels of format in the colours of
// palette, each row row_repeat times (2: the screen's tall pixels), into out: width x height x
// row_repeat pixels.
void pv_pixels(const uint8_t* levels, int palette, int format, int row_repeat, uint8_t* out);

// A picture's small cell on a sheet of files, as the program's --sheet draws it: pv_cell_width() x
// pv_cell_height() pixels of red, green, blue and 255, each the rounded mean of a 4 x 2 block of the
// frame's colours in palette (the last row of blocks one row high), from levels (as pv_levels gives).
void pv_cell(const uint8_t* levels, int palette, uint8_t* out);
int pv_cell_width(void);
int pv_cell_height(void);

// How a file is read, as the program's --input: auto (by its name and first bytes), or one kind.
enum { pv_read_auto = 0, pv_read_raw = 1, pv_read_stream = 2, pv_read_pgm = 3 };

// The kind a file is read as under choice, from its name and its first bytes (size may be the whole
// file's); a photo's is raw (see pv_photo_format).
int pv_input_kind(int choice, const char* name, const uint8_t* bytes, size_t size);
// The photo format the file is under choice, known as the program knows it (auto: by its signature):
// "PNG", "JPEG" or "WebP", which the program reads, or "GIF", "TIFF", "BMP", which it refuses; empty
// for a picture of our kinds. The page has the browser decode its photos (valid until the next call).
const char* pv_photo_format(int choice, const char* name, const uint8_t* bytes, size_t size);
// 1 when auto reads the file as raw although it starts like a stream file (the program warns), else 0.
int pv_looks_like_stream(int choice, const char* name, const uint8_t* bytes, size_t size);

// A photo framed into a raw image of 256 x 225 samples by the render core's framing, fed row by row:
// width x height pixels of red, green, blue and alpha (not premultiplied; transparent is black).
typedef struct pv_photo pv_photo;
// NULL when a side is 0 or longer than 65535, or memory is short.
pv_photo* pv_photo_create(int width, int height);
void pv_photo_destroy(pv_photo* photo);
// The photo's next rows: rows x width x 4 bytes.
void pv_photo_add_rows(pv_photo* photo, const uint8_t* rgba, int rows);
// The raw image framed so far (rows not given yet are black): pv_raw_image_size() bytes.
const uint8_t* pv_photo_samples(const pv_photo* photo);
int pv_raw_image_size(void);

// The stream file that rawtovis writes for the raw image samples[0 .. size - 1], into out, which holds
// pv_stream_size(size) bytes at least. Returns the bytes written.
size_t pv_stream_size(size_t size);
size_t pv_encode_stream(const uint8_t* samples, size_t size, uint8_t* out);

// The name a snapshot of the file takes, without ".png", as planeview --save names it (valid until the
// next call).
const char* pv_snapshot_stem(const char* name);

#ifdef __cplusplus
}
#endif
